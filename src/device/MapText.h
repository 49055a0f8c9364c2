#pragma once

#include "device/RolandVSynthXT.h"

#include <string>
#include <vector>

namespace halyard::device {

// The whole parameter map as text: one line per parameter ("index,describe(),status,flags") and
// one per display ("slot,describe()"). Saved projects and automation lanes depend on this order
// and these names, so the lines are kept as golden files and any change shows as a diff.
std::vector<std::string> parameterLines(const RolandVSynthXT& device);
std::vector<std::string> displayLines(const RolandVSynthXT& device);

} // namespace halyard::device
