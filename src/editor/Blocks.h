#pragma once

#include "editor/EditorHost.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace halyard::editor {

// The groups the editor lists, derived from the parameter names: a block prefix before ": "
// ("PchEnv Z[3]: Env1 ..."), with " Z[n]" naming the zone of the blocks stamped once per zone.
enum class BlockKind : std::uint8_t {
    Plugin,
    Setup,
    SystemCommon,
    SystemControllers,
    PatchCommon,
    Mfx,
    Chorus,
    Reverb,
    Controllers,
    SoundModify,
    Oscillator,
    Envelope,
    Lfo,
    Cosm1,
    Cosm2,
    Arpeggio,
};
inline constexpr std::size_t kBlockKindCount = 16;
inline constexpr int kZoneCount = 16;

[[nodiscard]] std::string_view blockTitle(BlockKind kind) noexcept;
[[nodiscard]] bool isZoned(BlockKind kind) noexcept;

// The text after the block prefix ("Env1 (Osc1 Pitch) Attack Time"); the whole name when it has
// no prefix.
[[nodiscard]] std::string_view rowLabel(std::string_view name) noexcept;

// True when every space-separated word of `query` occurs in `name`, ignoring ASCII case; an
// empty query matches nothing.
[[nodiscard]] bool matchesAllWords(std::string_view name, std::string_view query) noexcept;

// Every parameter of the host sorted into its block (and zone), in list order, built once when
// the editor opens. Parameters the editor shows in its header are in no block.
class Blocks {
public:
    Blocks(const EditorHost& host, std::span<const std::size_t> headerParameters);

    // The parameters of a block; `zone` (1..16) counts only for zoned kinds.
    [[nodiscard]] std::span<const std::uint32_t> rows(BlockKind kind, int zone) const noexcept;
    [[nodiscard]] std::size_t bytes() const noexcept { return indices_.capacity() * 4U; }

private:
    static constexpr std::size_t kSlots = kBlockKindCount * (kZoneCount + 1);
    [[nodiscard]] static std::size_t slot(BlockKind kind, int zone) noexcept;

    std::vector<std::uint32_t> indices_; // grouped by slot
    std::array<std::uint32_t, kSlots + 1> starts_{};
};

} // namespace halyard::editor
