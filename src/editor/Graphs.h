#pragma once

#include "device/Layout.h"
#include "editor/EditorView.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace halyard::editor {

class EditorHost;
class Painter;

// One envelope or LFO of the zone in view, drawn from its members' values.
struct Graph {
    enum class Kind : std::uint8_t { Envelope, Lfo };
    static constexpr std::size_t kNone = device::Layout::kNone;

    Kind kind = Kind::Envelope;
    std::string_view title;
    // Envelope: attack, decay, sustain, release. LFO: waveform, rate, offset, delay, depth.
    // kNone where the host has no such parameter.
    std::array<std::size_t, 5> parameters{};
    std::array<float, 5> shown{}; // the values drawn last
};

// One period of an LFO wave at phase 0..1, in -1..1; `cycle` counts the periods drawn.
using WaveShape = float (*)(float phase, int cycle) noexcept;
// The shape of the wave the waveform's display calls `name`; null for a wave the editor does
// not know, which it draws flat.
[[nodiscard]] WaveShape waveNamed(std::string_view name) noexcept;

// The graphs of block `kind` in `zone` (none unless the envelopes or LFOs are in view), from the
// layout's groups: into `graphs`, without growing it past its capacity.
void collectGraphs(const EditorHost& host, device::BlockKind kind, int zone,
                   std::vector<Graph>& graphs) noexcept;

// True when a member's value differs from the one drawn.
[[nodiscard]] bool graphMoved(const EditorHost& host, const Graph& graph) noexcept;

// Draws the graph whole into `area` (logical) and remembers the values drawn.
void drawGraph(const Painter& paint, const EditorHost& host, Graph& graph,
               const Rect& area) noexcept;

} // namespace halyard::editor
