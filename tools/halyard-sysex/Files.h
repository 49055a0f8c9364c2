#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace halyard::sysex {

// The whole file, or nothing when it cannot be opened or read (a folder, no permission).
std::optional<std::vector<std::uint8_t>> readFile(const char* path);

// Writes `messages` one after another into the file at `path`, replacing it; false when the
// file cannot be written.
bool writeFile(const std::string& path, const std::vector<std::vector<std::uint8_t>>& messages);

} // namespace halyard::sysex
