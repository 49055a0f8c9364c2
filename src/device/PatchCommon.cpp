#include "device/Builders.h"

namespace halyard::device {

params::ParameterList buildPchCom(const RolandVSynthXT& /*device*/) {
    return {};
}

params::ParameterList buildPchMFX(const RolandVSynthXT& /*device*/) {
    return {};
}

params::ParameterList buildPchCho(const RolandVSynthXT& /*device*/) {
    return {};
}

params::ParameterList buildPchRev(const RolandVSynthXT& /*device*/) {
    return {};
}

} // namespace halyard::device
