/*
 * The plain display prints the normalized value itself through a format that is checked once, at
 * construction. Derived displays replace the scale, the text and the reading, but reuse the stored
 * format and the common head of the describe line.
 */
#include "params/ParameterDisplay.h"

#include "params/Format.h"
#include "params/Text.h"
#include "params/TextRead.h"

#include <stdexcept>

namespace halyard::params {

namespace {

constexpr std::string_view kFloatConversions = "fFeEgGaA";

std::string checkedFormat(std::string_view displayName, std::string_view format) {
    // Formatting passes a double through variable arguments, so a letter such as 'd' would read
    // the wrong type. "%Lf" fails too, because its length modifier expects a long double.
    if (!formatTakesOne(format, kFloatConversions, false)) {
        throw std::invalid_argument("display " + std::string(displayName) +
                                    ": format must take one floating-point value");
    }
    return std::string(format);
}

} // namespace

ParameterDisplay::ParameterDisplay(std::string_view displayName, std::string_view format)
    : format_(checkedFormat(displayName, format)), displayName_(displayName) {}

ParameterDisplay::ParameterDisplay(std::string_view displayName, std::string_view format,
                                   Unchecked /*unused*/)
    : format_(format), displayName_(displayName) {}

ParameterDisplay::~ParameterDisplay() = default;

int ParameterDisplay::formatNormalized(std::size_t capacity, char* buffer,
                                       float normalized) const noexcept {
    return formatText(capacity, buffer, format_.c_str(), static_cast<double>(normalized));
}

int ParameterDisplay::valueCount() const noexcept {
    // Zero stands for no countable steps, and it makes namesEveryValue answer false for any number
    // of names.
    return 0;
}

bool ParameterDisplay::readValue(std::string_view text, double& value, bool& named) const noexcept {
    if (!readDecimal(trimmed(text), value)) {
        return false;
    }
    // Set only after the number was read, so a failed read leaves the caller's flag alone.
    named = false;
    return true;
}

double ParameterDisplay::shownValue(float normalized) const noexcept {
    // The plain display formats the normalized value itself.
    return static_cast<double>(normalized);
}

std::string ParameterDisplay::describe() const {
    return describeHead("None");
}

std::string ParameterDisplay::describeHead(std::string_view kind) const {
    // For a display called Level with "%.2f" and the kind None this gives "Level,%.2f,None".
    std::string line = displayName_;
    line += ',';
    line += format_;
    line += ',';
    line += kind;
    return line;
}

} // namespace halyard::params
