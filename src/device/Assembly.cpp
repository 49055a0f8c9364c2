#include "device/Builders.h"
#include "device/Layout.h"

#include <iterator>

namespace halyard::device {

namespace {

// The builders with the zone parameter the assembly table takes; the blocks without zones get 0.
template <params::ParameterList (*Build)(const RolandVSynthXT&)>
params::ParameterList once(const RolandVSynthXT& device, int /*zone*/) {
    return Build(device);
}

params::ParameterList cosm1(const RolandVSynthXT& device, int zone) {
    return buildPchCOSM(device, zone, "PchCOSM1", 0x5000);
}

params::ParameterList cosm2(const RolandVSynthXT& device, int zone) {
    return buildPchCOSM(device, zone, "PchCOSM2", 0x6000);
}

// The whole list in order: the plug-in's first controls, setup, system, the patch blocks, and
// the controls appended after the map. The order is a promise to every saved project.
// block | builder
constexpr BlockSource kSources[] = {
    {BlockKind::Plugin, once<buildControls>},
    {BlockKind::Setup, once<buildSetup>},
    {BlockKind::SystemCommon, once<buildSysCom>},
    {BlockKind::SystemControllers, once<buildSysCtl1>},
    {BlockKind::SystemControllers, once<buildSysCtl2>},
    {BlockKind::PatchCommon, once<buildPchCom>},
    {BlockKind::Mfx, once<buildPchMFX>},
    {BlockKind::Chorus, once<buildPchCho>},
    {BlockKind::Reverb, once<buildPchRev>},
    {BlockKind::Controllers, once<buildPchCtl1>},
    {BlockKind::Controllers, once<buildPchCtl2>},
    {BlockKind::SoundModify, once<buildPchSMod>}, // after the two controller blocks
    {BlockKind::Oscillator, buildPchOsc},
    {BlockKind::Envelope, buildPchEnv},
    {BlockKind::Lfo, buildPchLFO},
    {BlockKind::Cosm1, cosm1},
    {BlockKind::Cosm2, cosm2},
    {BlockKind::Arpeggio, buildPchArp},
    {BlockKind::Plugin, once<buildAppendedControls>},
};
static_assert(std::size(kSources) == 19);

} // namespace

std::span<const BlockSource> blockSources() noexcept {
    return kSources;
}

} // namespace halyard::device
