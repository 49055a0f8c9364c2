#include "device/Builders.h"

namespace halyard::device {

params::ParameterList buildSysCom(const RolandVSynthXT& /*device*/) {
    return {};
}

params::ParameterList buildSysCtl1(const RolandVSynthXT& /*device*/) {
    return {};
}

params::ParameterList buildSysCtl2(const RolandVSynthXT& /*device*/) {
    return {};
}

} // namespace halyard::device
