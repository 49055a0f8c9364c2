/*
 * Converts between normalized values, a parameter's integers and the text its display shows. The
 * integer range is the common ground: normalizedOf turns an integer into the float that the
 * display is asked about, and both isNamedList and parseDisplayText walk the range that way. No
 * state is kept between calls.
 */
#include "editor/ValueText.h"

#include "params/ParameterDisplayInteger.h"
#include "params/ParameterValueBits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace halyard::editor {

namespace {

// A scan over the range formats every value; past this many values typed text is not searched.
constexpr std::uint32_t kMaxScannedValues = 1U << 16U;

std::string_view trim(std::string_view text) noexcept {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

bool equalIgnoringCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// The number a text starts with ("+12", "-3.5 dB"); false when it starts with none.
bool leadingNumber(std::string_view text, double& number) noexcept {
    // strtod needs a terminated string, which a view need not be; copying at most 63 characters
    // into the zeroed buffer leaves a terminator.
    std::array<char, 64> buffer{};
    const std::size_t length = std::min(text.size(), buffer.size() - 1);
    std::copy_n(text.begin(), length, buffer.begin());
    char* end = nullptr;
    number = std::strtod(buffer.data(), &end);
    // strtod also accepts "inf" and "nan", which would spoil the distances in parseDisplayText.
    return end != buffer.data() && std::isfinite(number);
}

} // namespace

const params::ParameterValueBits* bitsOf(const params::ParameterValue& p) noexcept {
    return dynamic_cast<const params::ParameterValueBits*>(&p);
}

float normalizedOf(const params::ParameterValueBits& p, std::int64_t n) noexcept {
    const std::int64_t lowest = p.minimum();
    const std::int64_t highest = p.maximum();
    // A range of one value would otherwise divide by zero.
    if (highest <= lowest) {
        return 0.0F;
    }
    const std::int64_t clamped = std::clamp(n, lowest, highest);
    // In a range of 0 to 127, integer 64 gives 64 / 127, about 0.504.
    return static_cast<float>(static_cast<double>(clamped - lowest) /
                              static_cast<double>(highest - lowest));
}

float stepped(const params::ParameterValueBits& p, float normalized, int steps) noexcept {
    const std::int64_t step = std::max<std::uint32_t>(p.step(), 1U);
    const std::int64_t current = p.toInteger(std::clamp(normalized, 0.0F, 1.0F));
    // The sum is signed and 64 bits wide, so going from 2 down by 5 gives -3, which normalizedOf
    // clamps to the minimum instead of wrapping to a huge value.
    return normalizedOf(p, current + step * steps);
}

bool isNamedList(const params::ParameterValue& p) noexcept {
    const auto* display = dynamic_cast<const params::ParameterDisplayInteger*>(p.display());
    const params::ParameterValueBits* bits = bitsOf(p);
    if (display == nullptr || bits == nullptr || bits->maximum() < bits->minimum() ||
        display->valueNames().size() <
            std::uint64_t{bits->maximum()} - std::uint64_t{bits->minimum()} + 1U) {
        return false; // fewer names than values: some value shows a number
    }
    for (std::uint32_t v = bits->minimum(); v <= bits->maximum(); ++v) {
        // Names are looked up by the number the display gives for v, which may differ from v
        // itself.
        if (!display->valueNames().find(display->valueOf(normalizedOf(*bits, v)))) {
            return false;
        }
    }
    return true;
}

std::int32_t displayedInteger(const params::ParameterValue& p, float normalized) noexcept {
    if (const auto* display = dynamic_cast<const params::ParameterDisplayInteger*>(p.display())) {
        return display->valueOf(normalized);
    }
    if (const params::ParameterValueBits* bits = bitsOf(p)) {
        return static_cast<std::int32_t>(bits->toInteger(normalized));
    }
    return 0;
}

bool parseDisplayText(const params::ParameterValue& p, std::string_view text,
                      float& normalized) noexcept {
    const params::ParameterValueBits* bits = bitsOf(p);
    const std::string_view wanted = trim(text);
    // The order matters: the unsigned difference is only meaningful once the maximum is known not
    // to lie below the minimum. A range of 65536 values still passes.
    if (bits == nullptr || wanted.empty() || bits->maximum() < bits->minimum() ||
        bits->maximum() - bits->minimum() >= kMaxScannedValues) {
        return false;
    }
    double typed = 0.0;
    const bool isNumber = leadingNumber(wanted, typed);
    // Infinity doubles as the mark that no displayed number has been compared yet.
    double bestDistance = std::numeric_limits<double>::infinity();
    float best = 0.0F;
    std::array<char, 128> shown{};
    for (std::uint32_t v = bits->minimum(); v <= bits->maximum(); ++v) {
        const float candidate = normalizedOf(*bits, v);
        if (p.formatNormalized(shown.size(), shown.data(), candidate) < 0) {
            continue;
        }
        const std::string_view display = trim(shown.data());
        // Equal text ends the scan at once, so it wins over any number found earlier; if several
        // values show the same text, the lowest integer is taken.
        if (equalIgnoringCase(display, wanted)) {
            normalized = candidate;
            return true;
        }
        double number = 0.0;
        // The strict comparison keeps the earlier value on a tie: with 4 and then 6 on display, a
        // typed 5 picks 4.
        if (isNumber && leadingNumber(display, number) && std::abs(number - typed) < bestDistance) {
            bestDistance = std::abs(number - typed);
            best = candidate;
        }
    }
    if (bestDistance == std::numeric_limits<double>::infinity()) {
        return false;
    }
    // Written only on success, so a failed parse leaves the caller's value untouched.
    normalized = best;
    return true;
}

} // namespace halyard::editor
