#pragma once

#include <cstddef>
#include <string_view>

namespace halyard::params {

// The two ways text enters a caller's buffer. Both take (capacity, buffer, ...), write at most
// `capacity` bytes including the terminating zero, always terminate inside the buffer when
// capacity > 0, and answer the number of characters written, or a negative number when the text
// had to be cut (or nothing could be written at all). Neither allocates.

int copyText(std::size_t capacity, char* buffer, std::string_view text) noexcept;

#if defined(__MINGW32__)
// MinGW's C++ library formats through its own C99 printf, not the Microsoft runtime's, so the
// arguments are checked against the C99 rules ("%zu", "%lld") there too.
__attribute__((format(gnu_printf, 3, 4)))
#elif defined(__GNUC__)
__attribute__((format(printf, 3, 4)))
#endif
int formatText(std::size_t capacity, char* buffer, const char* format, ...) noexcept;

} // namespace halyard::params
