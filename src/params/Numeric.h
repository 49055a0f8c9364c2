#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace halyard::params {

// Cuts a floating-point value toward zero to an integer type, with every input defined: NaN
// gives 0 and a value beyond the type's range gives the nearest end of that range. Inside the
// range this is exactly the language's own conversion. Host values reach these conversions
// unchecked (the REAPER value-text request passes any float), so a plain cast would be
// undefined behaviour for a misbehaving host.
template <std::signed_integral T> constexpr T truncSaturating(double value) noexcept {
    if (std::isnan(value)) {
        return 0;
    }
    // 2^(bits-1) is exact in double; every value below it truncates into range, and every value
    // above -2^(bits-1) - 1 truncates to at least the minimum.
    constexpr double upper = -static_cast<double>(std::numeric_limits<T>::min());
    if (value >= upper) {
        return std::numeric_limits<T>::max();
    }
    if (value <= -upper - 1.0) {
        return std::numeric_limits<T>::min();
    }
    return static_cast<T>(value);
}

// The low 32 bits of a 64-bit integer, the unsigned wrap the value mapping relies on for results
// below zero.
constexpr std::uint32_t low32(std::int64_t value) noexcept {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) & 0xFFFFFFFFU);
}

} // namespace halyard::params
