#include "device/Builders.h"

namespace halyard::device {

params::ParameterList buildSetup(const RolandVSynthXT& /*device*/) {
    return {};
}

} // namespace halyard::device
