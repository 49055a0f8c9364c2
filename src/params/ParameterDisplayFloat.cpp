/*
 * Maps a normalized value onto a float range, cuts it to a multiple of the step if there is one,
 * and shows a name or a number with one decimal. Formatting and searching share valueOf, so both
 * work from the same stepped value.
 */
#include "params/ParameterDisplayFloat.h"

#include "params/DescribeNames.h"
#include "params/Numeric.h"
#include "params/Text.h"
#include "params/TextRead.h"

#include <utility>

namespace halyard::params {

ParameterDisplayFloat::ParameterDisplayFloat(std::string_view displayName, float minimum,
                                             float maximum, float step,
                                             ValueNames<float> valueNames)
    : ParameterDisplay(displayName, "%.1f"), minimum_(minimum), maximum_(maximum), step_(step),
      valueNames_(std::move(valueNames)) {}

float ParameterDisplayFloat::valueOf(float normalized) const noexcept {
    // The range is scaled in double and rounded to float once, which keeps the intermediate steps
    // from adding float error.
    auto v = static_cast<float>((static_cast<double>(maximum_) - static_cast<double>(minimum_)) *
                                    static_cast<double>(normalized) +
                                static_cast<double>(minimum_));
    // The cut goes toward zero, and multiples count from zero. With 0..10, step 2.5 and 0.6, v is
    // 6, 6 / 2.5 = 2.4 cuts to 2 and the result is 5.
    if (step_ > 0.0F) {
        const std::int32_t multiples =
            truncSaturating<std::int32_t>(static_cast<double>(v / step_));
        v = static_cast<float>(static_cast<double>(multiples) * static_cast<double>(step_));
    }
    return v;
}

int ParameterDisplayFloat::formatNormalized(std::size_t capacity, char* buffer,
                                            float normalized) const noexcept {
    const float v = valueOf(normalized);
    if (const auto name = valueNames_.find(v)) {
        return copyText(capacity, buffer, *name);
    }
    return formatText(capacity, buffer, format().c_str(), static_cast<double>(v));
}

int ParameterDisplayFloat::valueCount() const noexcept {
    if (step_ == 0.0F) {
        return 0;
    }
    const double steps = (static_cast<double>(maximum_) - static_cast<double>(minimum_)) /
                         static_cast<double>(step_);
    // The range 0..10 with step 2.5 gives 4 + 1 = 5 values. The one is added in 64 bits because a
    // quotient saturated at 2^31-1 would overflow a 32-bit sum.
    return static_cast<int>(low32(std::int64_t{truncSaturating<std::int32_t>(steps)} + 1));
}

bool ParameterDisplayFloat::readValue(std::string_view text, double& value,
                                      bool& named) const noexcept {
    const std::string_view bare = trimmed(text);
    // Names go first, so a name that looks like a number is still read as a name.
    if (const float* key = findKeyByName(valueNames_, bare)) {
        value = static_cast<double>(*key);
        named = true;
        return true;
    }
    // With 0..1, step 1 and two names, a typed number that is not itself a name is refused, since
    // this display never prints one.
    return !namesEveryValue(valueNames_.size()) && ParameterDisplay::readValue(bare, value, named);
}

double ParameterDisplayFloat::shownValue(float normalized) const noexcept {
    // Not rounded to the printed decimal: 0.26 prints as "0.3" but is compared as 0.26.
    return static_cast<double>(valueOf(normalized));
}

std::string ParameterDisplayFloat::describe() const {
    std::string line = describeHead("Float");
    char numbers[96];
    formatText(sizeof numbers, numbers, ",%g,%g,%g,", static_cast<double>(minimum_),
               static_cast<double>(maximum_), static_cast<double>(step_));
    line += numbers;
    appendValueNames<float, double>(line, valueNames_, "%g");
    return line;
}

} // namespace halyard::params
