#include "device/Builders.h"

namespace halyard::device {

params::ParameterList buildPchCtl1(const RolandVSynthXT& /*device*/) {
    return {};
}

params::ParameterList buildPchCtl2(const RolandVSynthXT& /*device*/) {
    return {};
}

params::ParameterList buildPchSMod(const RolandVSynthXT& /*device*/) {
    return {};
}

params::ParameterList buildPchArp(const RolandVSynthXT& /*device*/, int /*zone*/) {
    return {};
}

} // namespace halyard::device
