#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace halyard::params {

// Turns a normalized value (0..1) into the text the host shows. Displays are immutable after
// construction and shared by many parameters.
// [any thread, immutable]
class ParameterDisplay {
public:
    // Throws std::invalid_argument when `format` does not take exactly one floating-point
    // argument; the derived displays check for their own kind.
    ParameterDisplay(std::string_view displayName, std::string_view format);
    virtual ~ParameterDisplay();

    ParameterDisplay(const ParameterDisplay&) = delete;
    ParameterDisplay& operator=(const ParameterDisplay&) = delete;
    ParameterDisplay(ParameterDisplay&&) = delete;
    ParameterDisplay& operator=(ParameterDisplay&&) = delete;

    // Writes at most `capacity` bytes, zero included; answers the characters written, or a
    // negative number when the text was cut. Allocates nothing.
    virtual int formatNormalized(std::size_t capacity, char* buffer,
                                 float normalized) const noexcept;
    [[nodiscard]] virtual int valueCount() const noexcept;
    [[nodiscard]] virtual std::string describe() const;

    // Reads a text this display could have written and answers its value on the display's own
    // scale: the number it shows, or the key of a value name, in which case `named` is set and
    // the value must be met exactly (a name stands for one value, never for its neighbours).
    // Names compare without case. Answers false, and changes nothing, for any other text.
    // Allocates nothing.
    virtual bool readValue(std::string_view text, double& value, bool& named) const noexcept;
    // The value on the display's own scale that a normalized value shows, before names replace
    // it. Never decreases as `normalized` grows, which is what lets a text be searched for.
    [[nodiscard]] virtual double shownValue(float normalized) const noexcept;

    [[nodiscard]] const std::string& format() const noexcept { return format_; }
    [[nodiscard]] const std::string& displayName() const noexcept { return displayName_; }

protected:
    struct Unchecked {}; // the derived displays check the format themselves
    ParameterDisplay(std::string_view displayName, std::string_view format, Unchecked);

    // Whether `nameCount` names cover every value: such a display never shows a number, so a
    // typed number means none of its values.
    [[nodiscard]] bool namesEveryValue(std::size_t nameCount) const noexcept {
        const int count = valueCount();
        return count > 0 && nameCount >= static_cast<std::size_t>(count);
    }

    // The common head of every describe line: name, format and kind word.
    [[nodiscard]] std::string describeHead(std::string_view kind) const;

private:
    std::string format_;
    std::string displayName_;
};

} // namespace halyard::params
