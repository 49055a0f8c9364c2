#include "device/Builders.h"

namespace halyard::device {

params::ParameterList buildPchEnv(const RolandVSynthXT& /*device*/, int /*zone*/) {
    return {};
}

params::ParameterList buildPchLFO(const RolandVSynthXT& /*device*/, int /*zone*/) {
    return {};
}

params::ParameterList buildPchCOSM(const RolandVSynthXT& /*device*/, int /*zone*/, std::string_view /*block*/,
                                   std::uint32_t /*blockOffset*/) {
    return {};
}

} // namespace halyard::device
