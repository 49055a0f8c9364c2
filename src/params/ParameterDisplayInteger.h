#pragma once

#include "params/ParameterDisplay.h"
#include "params/ValueNames.h"

#include <cstdint>

namespace halyard::params {

// A signed 32-bit range, rounded half away from zero, optionally quantized, with value names.
class ParameterDisplayInteger : public ParameterDisplay {
public:
    using Names = std::map<std::int32_t, std::string>;

    // Throws std::invalid_argument unless `format` takes exactly one int ("%d", "%+d", "%c" ...).
    ParameterDisplayInteger(std::string_view displayName, std::string_view format,
                            std::int32_t minimum, std::int32_t maximum, std::int32_t step,
                            const Names& valueNames);

    int formatNormalized(std::size_t capacity, char* buffer,
                         float normalized) const noexcept override;
    [[nodiscard]] int valueCount() const noexcept override;
    [[nodiscard]] std::string describe() const override;
    bool readValue(std::string_view text, double& value, bool& named) const noexcept override;
    [[nodiscard]] double shownValue(float normalized) const noexcept override;

    // The integer a normalized value shows, before names are looked up.
    [[nodiscard]] std::int32_t valueOf(float normalized) const noexcept;

    [[nodiscard]] std::int32_t minimum() const noexcept { return minimum_; }
    [[nodiscard]] std::int32_t maximum() const noexcept { return maximum_; }
    [[nodiscard]] std::int32_t step() const noexcept { return step_; }
    [[nodiscard]] const ValueNames<std::int32_t>& valueNames() const noexcept {
        return valueNames_;
    }

private:
    // True when the display writes this number as a number: a value of its range that has no
    // name.
    [[nodiscard]] bool showsAsNumber(double number) const noexcept;

    std::int32_t minimum_;
    std::int32_t maximum_;
    std::int32_t step_;
    ValueNames<std::int32_t> valueNames_;
    char conversion_; // the format's conversion letter: 'd', 'i' or 'c'
};

} // namespace halyard::params
