/*
 * Holds a float range, an optional step and names for single values. All of them are set at
 * construction and have no setters, so the const methods can derive text, count and search value
 * from them on each call.
 */
#pragma once

#include "params/ParameterDisplay.h"
#include "params/ValueNames.h"

namespace halyard::params {

// A 32-bit float range shown with one decimal ("%.1f").
class ParameterDisplayFloat : public ParameterDisplay {
public:
    using Names = std::map<float, std::string>;

    ParameterDisplayFloat(std::string_view displayName, float minimum, float maximum, float step,
                          ValueNames<float> valueNames);

    int formatNormalized(std::size_t capacity, char* buffer,
                         float normalized) const noexcept override;
    [[nodiscard]] int valueCount() const noexcept override;
    [[nodiscard]] std::string describe() const override;
    bool readValue(std::string_view text, double& value, bool& named) const noexcept override;
    [[nodiscard]] double shownValue(float normalized) const noexcept override;

    // Answers the value after stepping, which is also what the name lookup uses.
    [[nodiscard]] float valueOf(float normalized) const noexcept;

    [[nodiscard]] float minimum() const noexcept { return minimum_; }
    [[nodiscard]] float maximum() const noexcept { return maximum_; }
    [[nodiscard]] float step() const noexcept { return step_; }

private:
    // Must not exceed the maximum, or shownValue would fall as the normalized value grows.
    float minimum_;
    float maximum_;
    // Zero means a continuous range: valueOf skips the cut and valueCount answers 0.
    float step_;
    ValueNames<float> valueNames_;
};

} // namespace halyard::params
