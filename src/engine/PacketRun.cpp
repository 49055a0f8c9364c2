/*
 * Tells whether two neighbouring parameters can share a bulk packet, the test gatherRun repeats
 * while it widens a run.
 */
#include "engine/PacketRun.h"

#include "device/Address.h"

namespace halyard::engine {

bool followsOn(const device::RolandVSynthXT& device, std::size_t index) noexcept {
    if (index + 1 >= device.parameterCount()) {
        return false;
    }
    const params::ParameterValue& here = device.parameter(index);
    const params::ParameterValue& next = device.parameter(index + 1);
    // The flags must agree because a patch-relative address and an absolute one cannot be
    // compared.
    return here.status() == params::kStatusSysEx && next.status() == params::kStatusSysEx &&
           here.hasFlag(params::kPatchRelative) == next.hasFlag(params::kPatchRelative) &&
           device::linear7(here.address()) + here.size() == device::linear7(next.address());
}

} // namespace halyard::engine
