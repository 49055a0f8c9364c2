#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halyard::platform {

// The few file operations the librarian needs (its cache, the patch files), on paths in UTF-8:
// on Windows they go through the wide-character calls, so that every folder name is reached.
// None throws; none may run on the audio thread.

// The separator of folder names in a path: '\' on Windows, '/' elsewhere.
#if defined(_WIN32)
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// `folder` and `name` joined by the separator.
[[nodiscard]] std::string joinPath(std::string_view folder, std::string_view name);

// The whole file, when it can be read and holds at most `limit` bytes; nothing otherwise.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> readFileBytes(const std::string& path,
                                                                     std::size_t limit) noexcept;
// Writes `bytes` as the file at `path`: into a file beside it first, which then replaces it, so
// that a write that fails half-way (a full disk) leaves what was there. False when it failed.
bool writeFileBytes(const std::string& path, std::span<const std::uint8_t> bytes) noexcept;
// Whether something (a file or a folder) is at `path`.
[[nodiscard]] bool pathExists(const std::string& path) noexcept;
// Makes the folder `path` and the folders above it that are missing; true when it is there.
bool makeFolders(const std::string& path) noexcept;
// The names of the files in `folder` whose names end in `extension` (in any case), sorted
// without regard to case; empty when there are none or the folder cannot be read.
[[nodiscard]] std::vector<std::string> listFiles(const std::string& folder,
                                                 std::string_view extension) noexcept;

} // namespace halyard::platform
