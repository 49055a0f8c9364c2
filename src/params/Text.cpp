/*
 * Puts text into a caller's fixed buffer, copied or printf-formatted, and answers a cut text with
 * -1 while the part that fits stays there, terminated.
 */
#include "params/Text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace halyard::params {

int copyText(std::size_t capacity, char* buffer, std::string_view text) noexcept {
    if (capacity == 0 || buffer == nullptr) {
        return -1;
    }
    const std::size_t fits = capacity - 1;
    // One byte is kept for the zero: "gain" into capacity 4 leaves "gai" and answers -1.
    const std::size_t count = text.size() < fits ? text.size() : fits;
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return count < text.size() ? -1 : static_cast<int>(count);
}

int formatText(std::size_t capacity, char* buffer, const char* format, ...) noexcept {
    if (capacity == 0 || buffer == nullptr) {
        return -1;
    }
    std::va_list args;
    va_start(args, format);
    const int wanted = std::vsnprintf(buffer, capacity, format, args);
    va_end(args);
    if (wanted < 0) {
        buffer[0] = '\0';
        return -1;
    }
    // `wanted` leaves out the zero, so a text of exactly `capacity` characters is cut too.
    if (static_cast<std::size_t>(wanted) >= capacity) {
        return -1; // vsnprintf has already cut and terminated inside the buffer
    }
    return wanted;
}

} // namespace halyard::params
