#pragma once

#include "device/DisplaySlot.h"
#include "params/ParameterDisplay.h"

#include <array>
#include <memory>

namespace halyard::device {

using DisplayCatalogue = std::array<std::unique_ptr<const params::ParameterDisplay>, kDisplayCount>;

// Builds the 72 value displays into their slots, in the catalogue's build order.
void buildCatalogue(DisplayCatalogue& displays);

} // namespace halyard::device
