#include "device/Builders.h"

namespace halyard::device {

params::ParameterList buildPchOsc(const RolandVSynthXT& /*device*/, int /*zone*/) {
    return {};
}

} // namespace halyard::device
