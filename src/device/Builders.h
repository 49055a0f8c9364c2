#pragma once

#include "device/Catalogue.h"
#include "device/DisplaySlot.h"
#include "device/Layout.h"
#include "params/ParameterDevice.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace halyard::device {

class RolandVSynthXT;

// One builder per parameter block. Each reads only the device's display catalogue and answers
// its block's new parameters in table order, with status 0xF0 and flags 0 (the device marks the
// patch blocks afterwards). Zone builders take the zone from 0 to 15.
params::ParameterList buildControls(const RolandVSynthXT& device);
// The control parameters appended after the map, and the displays only they use (outside the
// catalogue, which describes the instrument's own values).
void buildAppendedDisplays(AppendedDisplays& displays);
params::ParameterList buildAppendedControls(const RolandVSynthXT& device);
params::ParameterList buildSetup(const RolandVSynthXT& device);
params::ParameterList buildSysCom(const RolandVSynthXT& device);
params::ParameterList buildSysCtl1(const RolandVSynthXT& device);
params::ParameterList buildSysCtl2(const RolandVSynthXT& device);
params::ParameterList buildPchCom(const RolandVSynthXT& device);
params::ParameterList buildPchMFX(const RolandVSynthXT& device);
params::ParameterList buildPchCho(const RolandVSynthXT& device);
params::ParameterList buildPchRev(const RolandVSynthXT& device);
params::ParameterList buildPchCtl1(const RolandVSynthXT& device);
params::ParameterList buildPchCtl2(const RolandVSynthXT& device);
params::ParameterList buildPchSMod(const RolandVSynthXT& device);
params::ParameterList buildPchOsc(const RolandVSynthXT& device, int zone);
params::ParameterList buildPchEnv(const RolandVSynthXT& device, int zone);
params::ParameterList buildPchLFO(const RolandVSynthXT& device, int zone);
// Both COSM blocks share one table: `block` is "PchCOSM1" or "PchCOSM2", `blockOffset` 0x5000 or
// 0x6000.
params::ParameterList buildPchCOSM(const RolandVSynthXT& device, int zone, std::string_view block,
                                   std::uint32_t blockOffset);
params::ParameterList buildPchArp(const RolandVSynthXT& device, int zone);

// One step of building the list: a builder and the block its parameters belong to. A zone
// block's builder runs once per zone, zone 0 to 15; the others get zone 0.
struct BlockSource {
    BlockKind kind;
    params::ParameterList (*build)(const RolandVSynthXT& device, int zone);
};
// Every step in list order; all 16 zones of a zone block come before the next block.
std::span<const BlockSource> blockSources() noexcept;

// Where the rows the layout names lie, counted from the first row of their block. The tables
// that hold the rows answer them, so the layout follows any change of a table.

// The patch name, one character per row, in the patch common block.
struct TextRows {
    std::string_view title;
    std::size_t first, length;
    std::uint32_t lowest, highest;
};
TextRows patchNameRows() noexcept;

// The envelopes or LFOs of a zone block: one group per target, each `stride` rows after the
// previous one, each member `roles[r]` rows after its group's first row.
struct GroupRows {
    std::string_view kind; // "Env", "LFO": the group's title reads "<kind><number> (<target>)"
    std::span<const std::string_view> targets;
    std::size_t stride;
    std::array<std::size_t, 4> roles;
};
GroupRows envelopeRows() noexcept; // attack, decay, sustain, release
GroupRows lfoRows() noexcept;      // waveform, rate, offset, delay
DisplaySlot lfoWaveformDisplay() noexcept;

// The setting of the zone's oscillator block that sets an LFO's depth; one per LFO, in LFO order.
enum class LfoDepth : std::uint8_t { None, Osc1Pitch, Osc2Pitch, TvaLevel };
std::span<const LfoDepth> lfoDepths() noexcept;
// Where `depth` lies in the oscillator block, counted from its first row; Layout::kNone for None.
std::size_t oscillatorRowOf(LfoDepth depth) noexcept;

// "Env3 (Osc1 Fr/Fat)": the title of group `group` (counted from 0), the text every member's
// name continues with. Answers a view of `buffer`.
std::string_view groupTitle(std::span<char> buffer, std::string_view kind, std::size_t group, std::string_view target);

} // namespace halyard::device
