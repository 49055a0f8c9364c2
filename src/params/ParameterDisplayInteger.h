#pragma once

#include "params/ParameterDisplayIntegral.h"

#include <cstdint>

namespace halyard::params {

// A signed 32-bit range, rounded half away from zero, optionally quantized, with value names.
class ParameterDisplayInteger : public ParameterDisplayIntegral<std::int32_t> {
public:
    // Throws std::invalid_argument unless `format` takes exactly one int ("%d", "%+d", "%c" ...).
    ParameterDisplayInteger(std::string_view displayName, std::string_view format,
                            std::int32_t minimum, std::int32_t maximum, std::int32_t step,
                            ValueNames<std::int32_t> valueNames);

    int formatNormalized(std::size_t capacity, char* buffer,
                         float normalized) const noexcept override;
    [[nodiscard]] int valueCount() const noexcept override;
    [[nodiscard]] std::string describe() const override;
    [[nodiscard]] double shownValue(float normalized) const noexcept override;

    // The integer a normalized value shows, before names are looked up.
    [[nodiscard]] std::int32_t valueOf(float normalized) const noexcept;

protected:
    // A decimal number; for "%c" the one character typed, untrimmed ("%c" of 32 shows a space).
    bool readNumber(std::string_view text, double& value) const noexcept override;

private:
    char conversion_; // the format's conversion letter: 'd', 'i' or 'c'
};

} // namespace halyard::params
