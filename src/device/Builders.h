#pragma once

#include "device/Catalogue.h"
#include "params/ParameterDevice.h"

#include <cstdint>
#include <string_view>

namespace halyard::device {

class RolandVSynthXT;

// One builder per parameter block. Each reads only the device's display catalogue and answers
// its block's new parameters in table order, with status 0xF0 and flags 0 (the patch assembly
// marks the patch blocks afterwards). Zone builders take the zone from 0 to 15.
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

// "SysCom", "SysCtl1" and "SysCtl2", joined in that order.
params::ParameterList assembleSystem(const RolandVSynthXT& device);
// Every patch block in the list's order, each marked patch-relative.
params::ParameterList assemblePatch(const RolandVSynthXT& device);

} // namespace halyard::device
