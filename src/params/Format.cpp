/*
 * Walks a printf-style format once, left to right, and records what its conversions ask for, then
 * judges that record. The length and star marks stay set once any conversion sets them, while the
 * letter is overwritten by each later one, so the record describes a single conversion only when
 * the count is 1. That is why the check demands that count along with the rest.
 */
#include "params/Format.h"

namespace halyard::params {

FormatConversion inspectFormat(std::string_view format) noexcept {
    FormatConversion result;
    constexpr std::string_view kFlags = "-+ #0'";
    constexpr std::string_view kLengths = "hljztL";
    std::size_t i = 0;
    while (i < format.size()) {
        if (format[i] != '%') {
            ++i;
            continue;
        }
        ++i;
        // "%%" prints a percent sign and takes no argument, so "%d%%" still counts one conversion.
        if (i < format.size() && format[i] == '%') {
            ++i;
            continue;
        }
        while (i < format.size() && kFlags.find(format[i]) != std::string_view::npos) {
            ++i;
        }
        // Serves both width and precision. A star ends the number at once, because its value would
        // come from an extra argument.
        auto skipNumber = [&] {
            if (i < format.size() && format[i] == '*') {
                result.starWidth = true;
                ++i;
                return;
            }
            while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
                ++i;
            }
        };
        skipNumber();
        if (i < format.size() && format[i] == '.') {
            ++i;
            skipNumber();
        }
        std::string_view length;
        const std::size_t lengthStart = i;
        // The whole run of length letters is taken before it is compared, so "%lld" gives "ll"
        // while "%hhd" gives "hh" and counts as another length.
        while (i < format.size() && kLengths.find(format[i]) != std::string_view::npos) {
            ++i;
        }
        length = format.substr(lengthStart, i - lengthStart);
        if (length == "ll") {
            result.longLong = true;
        } else if (!length.empty()) {
            result.otherLength = true;
        }
        if (i < format.size()) {
            result.conversion = format[i];
            ++result.count;
            ++i;
        }
    }
    return result;
}

bool formatTakesOne(std::string_view format, std::string_view letters,
                    bool allowLongLong) noexcept {
    const FormatConversion found = inspectFormat(format);
    return found.count == 1 && !found.starWidth && !found.otherLength &&
           (allowLongLong || !found.longLong) &&
           letters.find(found.conversion) != std::string_view::npos;
}

} // namespace halyard::params
