#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace halyard::ports {

// The port among `names` that `wanted` names, compared without regard to (ASCII) case: a port
// whose whole name matches wins; otherwise the first whose name contains `wanted`. An empty or
// all-blank `wanted` names no port, so an unset name never opens whatever comes first.
std::optional<std::size_t> findPort(std::span<const std::string> names, std::string_view wanted);

} // namespace halyard::ports
