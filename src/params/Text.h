#pragma once

#include <cstddef>
#include <string_view>

namespace halyard::params {

// The two ways text enters a caller's buffer. Both take (capacity, buffer, ...), write at most
// `capacity` bytes including the terminating zero, always terminate inside the buffer when
// capacity > 0, and answer the number of characters written, or a negative number when the text
// had to be cut (or nothing could be written at all). Neither allocates.

int copyText(std::size_t capacity, char* buffer, std::string_view text) noexcept;

#if defined(__GNUC__)
__attribute__((format(printf, 3, 4)))
#endif
int formatText(std::size_t capacity, char* buffer, const char* format, ...) noexcept;

} // namespace halyard::params
