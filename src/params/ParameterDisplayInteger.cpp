/*
 * Maps a normalized float to a signed 32-bit integer and shows it as a value name or as one number
 * through the format string. Formatting and shownValue both go through valueOf, so a text search
 * compares the same integer that the user sees. Reading runs the other way: the base class tries
 * the names first and then calls readNumber, which follows the conversion letter taken from the
 * format at construction.
 */
#include "params/ParameterDisplayInteger.h"

#include "params/DescribeNames.h"
#include "params/Format.h"
#include "params/Numeric.h"
#include "params/Text.h"
#include "params/TextRead.h"

#include <limits>
#include <stdexcept>
#include <utility>

namespace halyard::params {

namespace {

constexpr std::string_view kIntConversions = "dic"; // conversions that take an int

std::int32_t clampToInt32(std::int64_t value) noexcept {
    if (value > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

} // namespace

ParameterDisplayInteger::ParameterDisplayInteger(std::string_view displayName,
                                                 std::string_view format, std::int32_t minimum,
                                                 std::int32_t maximum, std::int32_t step,
                                                 ValueNames<std::int32_t> valueNames)
    : ParameterDisplayIntegral(displayName, format, minimum, maximum, step, std::move(valueNames)),
      conversion_(inspectFormat(format).conversion) {
    // formatNormalized passes this format on with a single int argument, so a format that expects
    // another type or count must be stopped here. Throwing from the body means that no such
    // display ever exists.
    if (!formatTakesOne(format, kIntConversions, false)) {
        throw std::invalid_argument("display " + std::string(displayName) +
                                    ": format must take one int");
    }
}

std::int32_t ParameterDisplayInteger::valueOf(float normalized) const noexcept {
    // The span is a signed 32-bit difference; the line itself is double precision rounded to a
    // float, and the rounding half away from zero happens on that float.
    const auto span = static_cast<std::int32_t>(static_cast<std::uint32_t>(maximum()) -
                                                static_cast<std::uint32_t>(minimum()));
    const auto v = static_cast<float>(static_cast<double>(span) * static_cast<double>(normalized) +
                                      static_cast<double>(minimum()));
    // With a range of -64 to 63, 0.5 gives v = 63.5 - 64 = -0.5 and w = -1.0, which cuts to -1.
    // Adding 0.5 regardless of sign would give 0 instead.
    const auto w =
        static_cast<float>(v >= 0.0F ? static_cast<double>(v) + 0.5 : static_cast<double>(v) - 0.5);
    // A step of 0 or 1 means no quantizing. With step 10, w = 27.5 gives 2.75, cut to 2, and the
    // result is 20.
    if (step() > 1) {
        // Multiples of the step are counted from 0, cutting toward zero.
        const std::int32_t multiples =
            truncSaturating<std::int32_t>(static_cast<double>(w / static_cast<float>(step())));
        // The float can round past the range: for 0 to 2147483647 with step 2, normalized 1 gives
        // 1073741824 multiples and a product of 2147483648. The 64-bit product holds that, and the
        // clamp brings it back to 2147483647.
        return clampToInt32(std::int64_t{multiples} * step());
    }
    return truncSaturating<std::int32_t>(static_cast<double>(w));
}

int ParameterDisplayInteger::formatNormalized(std::size_t capacity, char* buffer,
                                              float normalized) const noexcept {
    const std::int32_t n = valueOf(normalized);
    // A name replaces the whole text, so nothing from the format string appears beside it.
    if (const auto name = valueNames().find(n)) {
        return copyText(capacity, buffer, *name);
    }
    return formatText(capacity, buffer, format().c_str(), n);
}

int ParameterDisplayInteger::valueCount() const noexcept {
    // Step 0 counts as 1 to avoid dividing by zero, and 64-bit operands keep the difference from
    // overflowing. A range of 0 to 127 with step 10 gives 12 + 1 = 13 values, 0 to 120.
    const std::int64_t divisor = step() == 0 ? 1 : step();
    return static_cast<int>(
        low32((std::int64_t{maximum()} - std::int64_t{minimum()}) / divisor + 1));
}

bool ParameterDisplayInteger::readNumber(std::string_view text, double& value) const noexcept {
    if (conversion_ == 'c') {
        if (text.size() != 1) {
            return false;
        }
        // Going through unsigned char reads bytes above 127 as 128 to 255 on platforms where char
        // is signed.
        value = static_cast<double>(static_cast<unsigned char>(text.front()));
        return true;
    }
    return readDecimal(trimmed(text), value);
}

double ParameterDisplayInteger::shownValue(float normalized) const noexcept {
    return static_cast<double>(valueOf(normalized));
}

std::string ParameterDisplayInteger::describe() const {
    std::string line = describeHead("Integer");
    // Three numbers of up to 11 characters, four commas and the terminator need at most 38 bytes.
    char numbers[48];
    formatText(sizeof numbers, numbers, ",%d,%d,%d,", minimum(), maximum(), step());
    line += numbers;
    appendValueNames<std::int32_t, int>(line, valueNames(), "%d");
    return line;
}

} // namespace halyard::params
