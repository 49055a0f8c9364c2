#pragma once

#include <string_view>

namespace halyard::params {

// What a printf-style format asks of its single argument. Display formats are data, so the
// displays check them once, when they are built, instead of trusting them on every call.
struct FormatConversion {
    int count = 0;            // conversions that take an argument ("%%" does not count)
    char conversion = 0;      // the last conversion letter, e.g. 'd', 'x', 'f', 'c'
    bool longLong = false;    // "ll" length modifier
    bool otherLength = false; // any other length modifier (h, l, j, z, t, L, hh)
    bool starWidth = false;   // '*' width or precision, which would take another argument
};

FormatConversion inspectFormat(std::string_view format) noexcept;

// True when `format` takes exactly one argument whose conversion is one of `letters`, with no
// length modifier other than "ll" (and that one only when `allowLongLong`).
bool formatTakesOne(std::string_view format, std::string_view letters, bool allowLongLong) noexcept;

} // namespace halyard::params
