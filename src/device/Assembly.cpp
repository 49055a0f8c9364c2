#include "device/Builders.h"
#include "device/Indices.h"
#include "device/RolandVSynthXT.h"

namespace halyard::device {

namespace {

constexpr int kZoneCount = 16;

void join(params::ParameterList& into, params::ParameterList&& block) {
    for (auto& parameter : block) {
        into.push_back(std::move(parameter));
    }
}

} // namespace

params::ParameterList assembleSystem(const RolandVSynthXT& device) {
    params::ParameterList list = buildSysCom(device);
    join(list, buildSysCtl1(device));
    join(list, buildSysCtl2(device));
    return list;
}

params::ParameterList assemblePatch(const RolandVSynthXT& device) {
    params::ParameterList list;
    list.reserve(kParameterCount - kFirstPatchParameter);
    join(list, buildPchCom(device));
    join(list, buildPchMFX(device));
    join(list, buildPchCho(device));
    join(list, buildPchRev(device));
    join(list, buildPchCtl1(device));
    join(list, buildPchCtl2(device));
    join(list, buildPchSMod(device)); // after the two controller blocks
    // All 16 copies of a zone block come before the first copy of the next block.
    for (int zone = 0; zone < kZoneCount; ++zone) {
        join(list, buildPchOsc(device, zone));
    }
    for (int zone = 0; zone < kZoneCount; ++zone) {
        join(list, buildPchEnv(device, zone));
    }
    for (int zone = 0; zone < kZoneCount; ++zone) {
        join(list, buildPchLFO(device, zone));
    }
    for (int zone = 0; zone < kZoneCount; ++zone) {
        join(list, buildPchCOSM(device, zone, "PchCOSM1", 0x5000));
    }
    for (int zone = 0; zone < kZoneCount; ++zone) {
        join(list, buildPchCOSM(device, zone, "PchCOSM2", 0x6000));
    }
    for (int zone = 0; zone < kZoneCount; ++zone) {
        join(list, buildPchArp(device, zone));
    }
    for (auto& parameter : list) {
        parameter->addFlags(params::kPatchRelative);
    }
    return list;
}

} // namespace halyard::device
