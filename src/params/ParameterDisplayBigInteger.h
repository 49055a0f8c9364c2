#pragma once

#include "params/ParameterDisplayIntegral.h"

#include <cstdint>

namespace halyard::params {

// A signed 64-bit range, for values whose range a 32-bit display cannot hold.
class ParameterDisplayBigInteger : public ParameterDisplayIntegral<std::int64_t> {
public:
    // Throws std::invalid_argument unless `format` takes exactly one integer; a format without
    // "ll" ("%08x") is handed the low 32 bits of the value, never the 64-bit value itself.
    ParameterDisplayBigInteger(std::string_view displayName, std::string_view format,
                               std::int64_t minimum, std::int64_t maximum, std::int64_t step,
                               ValueNames<std::int64_t> valueNames);

    int formatNormalized(std::size_t capacity, char* buffer,
                         float normalized) const noexcept override;
    [[nodiscard]] int valueCount() const noexcept override;
    [[nodiscard]] std::string describe() const override;
    [[nodiscard]] double shownValue(float normalized) const noexcept override;

    [[nodiscard]] std::int64_t valueOf(float normalized) const noexcept;

protected:
    // Hexadecimal digits for "%x" and "%X", a decimal number for the signed and unsigned
    // conversions; octal, which no display of the instrument writes, is not read.
    bool readNumber(std::string_view text, double& value) const noexcept override;

private:
    bool wideFormat_;   // the format takes a long long
    bool signedFormat_; // the conversion is %d or %i
    bool hexFormat_;    // the conversion is %x or %X
};

} // namespace halyard::params
