#pragma once

#include "params/ParameterValue.h"

namespace halyard::params {

// A parameter whose value is an unsigned integer in [minimum, maximum], packed into `size` data
// bytes of `bitsPerByte` bits each.
class ParameterValueBits : public ParameterValue {
public:
    ParameterValueBits(std::uint8_t status, std::uint32_t address, std::uint8_t size,
                       std::string_view name, std::string_view label, std::uint8_t flags,
                       const ParameterDisplay* display, std::uint8_t bitsPerByte,
                       std::uint32_t defaultValue, std::uint32_t minimum, std::uint32_t maximum);

    [[nodiscard]] float getNormalized() const noexcept override;
    void setNormalized(float normalized) noexcept override;
    // Stores an integer that came from the instrument, moved into the range, with the normalized
    // value that shows it.
    void setInteger(std::uint32_t value) noexcept;
    int formatNormalized(std::size_t capacity, char* buffer,
                         float normalized) const noexcept override;
    // Searches the integers of the range, so the answer is always one the instrument can hold.
    bool parseText(std::string_view text, float& normalized) const noexcept override;
    [[nodiscard]] bool wouldChange(float normalized) const noexcept override;
    int encodeData(std::size_t capacity, std::uint8_t* buffer,
                   std::uint32_t extra) const noexcept override;
    // Like `encodeData`, for `value` instead of the current value: a change that waits keeps the
    // integer it was made with.
    int encodeValue(std::uint32_t value, std::size_t capacity, std::uint8_t* buffer,
                    std::uint32_t extra) const noexcept;
    int decodeData(std::size_t length, const std::uint8_t* data,
                   std::uint32_t extra) noexcept override;
    [[nodiscard]] std::string describe() const override;

    // The integer a normalized value maps to. Not clamped: values outside 0..1 land outside the
    // range (below the minimum they wrap as unsigned numbers).
    [[nodiscard]] std::uint32_t toInteger(float normalized) const noexcept;
    // The normalized value of an integer of this parameter (the host's view of it).
    [[nodiscard]] float normalizedOf(std::uint32_t value) const noexcept;
    // The integer that `data` holds in this parameter's layout (bits per byte, group order), read
    // from at most size() bytes, without storing it. Not clamped to the range.
    [[nodiscard]] std::uint32_t decodeInteger(std::span<const std::uint8_t> data) const noexcept;
    // Writes the size() data bytes of `value` in this parameter's layout; answers the count, or -1
    // (writing nothing) when `out` is shorter.
    int encodeInteger(std::uint32_t value, std::span<std::uint8_t> out) const noexcept;
    // `value` moved into [minimum, maximum].
    [[nodiscard]] std::uint32_t clampToRange(std::uint32_t value) const noexcept;

    [[nodiscard]] std::uint8_t bitsPerByte() const noexcept { return bitsPerByte_; }
    [[nodiscard]] std::uint32_t intValue() const noexcept {
        return intValue_.load(std::memory_order_relaxed);
    }
    // The integer the parameter held before any value was set (the table's default, inside the
    // range); a reset returns to it.
    [[nodiscard]] std::uint32_t defaultValue() const noexcept { return default_; }
    [[nodiscard]] std::uint32_t minimum() const noexcept { return minimum_; }
    [[nodiscard]] std::uint32_t maximum() const noexcept { return maximum_; }
    [[nodiscard]] std::uint32_t step() const noexcept { return step_; }
    void setStep(std::uint32_t step) noexcept { step_ = step; }

private:
    // The number the display (or "%d" without one) shows for a normalized value.
    [[nodiscard]] double shownValue(float normalized) const noexcept;

    // First, so that it takes the byte the base class leaves free at its end (see ParameterValue).
    std::uint8_t bitsPerByte_;
    // Read by any host thread while the parameter thread writes it: see ParameterValue.
    std::atomic<std::uint32_t> intValue_;
    std::uint32_t default_;
    std::uint32_t minimum_;
    std::uint32_t maximum_;
    std::uint32_t step_ = 1;
};

// Regroups `value` into `count` groups of `bits` bits in reverse order: the group that held the
// least significant bits becomes the most significant one. Its own inverse.
std::uint64_t reverseGroups(std::uint64_t value, unsigned count, unsigned bits) noexcept;

} // namespace halyard::params
