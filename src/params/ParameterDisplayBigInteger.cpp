/*
 * Maps a normalized value to a 64-bit integer, then shows it as a name or through the format's one
 * integer conversion. Three flags taken from the format at construction decide how wide the
 * argument is, whether it is signed and how typed text is read. The printed text and the value
 * used to search for a text must agree, so formatNormalized and shownValue both start from valueOf
 * and narrow its result in the same way.
 */
#include "params/ParameterDisplayBigInteger.h"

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

constexpr std::string_view kIntegerConversions = "diouxX";

// Subtracts as unsigned because signed overflow is undefined. A difference that fits in 64 bits
// comes out exact.
std::int64_t wrappingDifference(std::int64_t a, std::int64_t b) noexcept {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

std::int64_t saturatingProduct(std::int64_t a, std::int64_t b) noexcept {
    std::int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) {
        // On overflow the true sign follows from the operands: differing signs clamp to the
        // minimum, equal signs to the maximum.
        return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min()
                                  : std::numeric_limits<std::int64_t>::max();
    }
    return product;
}

} // namespace

ParameterDisplayBigInteger::ParameterDisplayBigInteger(std::string_view displayName,
                                                       std::string_view format,
                                                       std::int64_t minimum, std::int64_t maximum,
                                                       std::int64_t step,
                                                       ValueNames<std::int64_t> valueNames)
    : ParameterDisplayIntegral(displayName, format, minimum, maximum, step, std::move(valueNames)) {
    if (!formatTakesOne(format, kIntegerConversions, true)) {
        throw std::invalid_argument("display " + std::string(displayName) +
                                    ": format must take one integer");
    }
    // The check above guarantees exactly one conversion, so its letter and length describe the
    // whole format.
    const FormatConversion conversion = inspectFormat(format);
    wideFormat_ = conversion.longLong;
    signedFormat_ = conversion.conversion == 'd' || conversion.conversion == 'i';
    hexFormat_ = conversion.conversion == 'x' || conversion.conversion == 'X';
}

std::int64_t ParameterDisplayBigInteger::valueOf(float normalized) const noexcept {
    // Double precision throughout, never rounded to a float: a float cannot hold this range.
    const double v = static_cast<double>(wrappingDifference(maximum(), minimum())) *
                         static_cast<double>(normalized) +
                     static_cast<double>(minimum());
    // Adding half away from zero makes the later cut toward zero round to the nearest whole
    // number: 2.5 becomes 3 and -2.5 becomes -3.
    const double w = v >= 0.0 ? v + 0.5 : v - 0.5;
    // Multiples count from zero, not from the minimum, and are cut, not rounded. With 0..10, step
    // 4 and 0.5, w is 5.5, 5.5 / 4 cuts to 1 and the result is 4.
    if (step() > 1) {
        const std::int64_t multiples =
            truncSaturating<std::int64_t>(w / static_cast<double>(step()));
        // The product can overflow although the range fits. For 0..2^63-1 with step 2, normalized
        // 1 becomes 2^63 in double, which gives 2^62 multiples, and doubling that is clamped to
        // 2^63-1.
        return saturatingProduct(multiples, step());
    }
    return truncSaturating<std::int64_t>(w);
}

int ParameterDisplayBigInteger::formatNormalized(std::size_t capacity, char* buffer,
                                                 float normalized) const noexcept {
    const std::int64_t n = valueOf(normalized);
    // Names are looked up by the full 64-bit value, before any narrowing for the format.
    if (const auto name = valueNames().find(n)) {
        return copyText(capacity, buffer, *name);
    }
    if (wideFormat_) {
        return formatText(capacity, buffer, format().c_str(), static_cast<long long>(n));
    }
    // A 32-bit conversion is handed the low 32 bits, never the 64-bit value.
    const std::uint32_t low = low32(n);
    // The argument type must match the conversion. A value of -1 prints as "-1" with "%d" and as
    // "ffffffff" with "%08x".
    if (signedFormat_) {
        return formatText(capacity, buffer, format().c_str(), static_cast<int>(low));
    }
    return formatText(capacity, buffer, format().c_str(), low);
}

int ParameterDisplayBigInteger::valueCount() const noexcept {
    // Step 0 counts like step 1, as in valueOf, and this also avoids a division by zero.
    const std::int64_t divisor = step() == 0 ? 1 : step();
    const std::int64_t span = wrappingDifference(maximum(), minimum());
    // The one quotient that overflows (minimum / -1) cannot describe a count anyway.
    if (divisor == -1 && span == std::numeric_limits<std::int64_t>::min()) {
        return 0;
    }
    // The range 0..10 with step 4 gives 10 / 4 + 1 = 3 values: 0, 4 and 8. A count of 2^32 leaves
    // 0 in the low half, which namesEveryValue takes as no count.
    return static_cast<int>(low32(span / divisor + 1));
}

bool ParameterDisplayBigInteger::readNumber(std::string_view text, double& value) const noexcept {
    const std::string_view bare = trimmed(text);
    if (hexFormat_) {
        std::uint64_t read = 0;
        if (!readHex(bare, read)) {
            return false;
        }
        value = static_cast<double>(read);
        return true;
    }
    // The octal test comes first, so such a format leaves `value` untouched.
    return inspectFormat(format()).conversion != 'o' && readDecimal(bare, value);
}

double ParameterDisplayBigInteger::shownValue(float normalized) const noexcept {
    const std::int64_t n = valueOf(normalized);
    if (wideFormat_) {
        return static_cast<double>(n);
    }
    // What a 32-bit conversion prints of it, as formatNormalized hands it over.
    const std::uint32_t low = low32(n);
    // Signedness changes the number being searched for: -1 stays -1 under "%d" but is 4294967295
    // under "%u".
    if (signedFormat_) {
        return static_cast<double>(static_cast<std::int32_t>(low));
    }
    return static_cast<double>(low);
}

std::string ParameterDisplayBigInteger::describe() const {
    std::string line = describeHead("Integer");
    // Three 64-bit numbers of up to 20 characters, four commas and the closing zero need 65 bytes
    // at most.
    char numbers[96];
    formatText(sizeof numbers, numbers, ",%lld,%lld,%lld,", static_cast<long long>(minimum()),
               static_cast<long long>(maximum()), static_cast<long long>(step()));
    line += numbers;
    appendValueNames<std::int64_t, long long>(line, valueNames(), "%lld");
    return line;
}

} // namespace halyard::params
