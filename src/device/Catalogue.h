#pragma once

#include "device/DisplaySlot.h"
#include "params/ParameterDisplay.h"

#include <array>
#include <cstddef>
#include <memory>

namespace halyard::device {

using DisplayCatalogue = std::array<std::unique_ptr<const params::ParameterDisplay>, kDisplayCount>;
// The displays of the control parameters appended after the map, in their order.
inline constexpr std::size_t kAppendedDisplayCount = 4;
using AppendedDisplays = std::array<std::unique_ptr<const params::ParameterDisplay>, kAppendedDisplayCount>;

// Builds the 72 value displays into their slots, in the catalogue's build order.
void buildCatalogue(DisplayCatalogue& displays);

} // namespace halyard::device
