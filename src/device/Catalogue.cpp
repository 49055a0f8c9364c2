#include "device/Catalogue.h"

namespace halyard::device {

void buildCatalogue(DisplayCatalogue& /*displays*/) {}

} // namespace halyard::device
