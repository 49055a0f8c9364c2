#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace halyard::params {

class ParameterDisplay;

// Message kind of a parameter, by its MIDI status byte.
inline constexpr std::uint8_t kStatusSysEx = 0xF0;         // Roland data set (DT1)
inline constexpr std::uint8_t kStatusControlChange = 0xB0; // control change, MIDI channel 1
inline constexpr std::uint8_t kStatusNone = 0x00;          // a setting of the plug-in itself

// Option bits of `flags`.
inline constexpr std::uint8_t kLeastSignificantFirst = 0x01; // data bytes carry the low group first
inline constexpr std::uint8_t kPatchRelative = 0x02; // address is an offset from the patch base
inline constexpr std::uint8_t kAlwaysApply = 0x04;   // skip the change test and the rate limit

inline constexpr float kUnsetNormalized = -1.0F;

// One setting of the remote instrument as the host sees it: a normalized value from 0 to 1 and
// the texts that describe it. The base class supplies the defaults; every parameter of the
// device is a ParameterValueBits.
//
// Threads: values are written on the parameter thread (serialized by the effect) while any host
// thread may read them (getParameter, display texts, the editor): the stored value is an atomic
// word, read and written relaxed, since it stands alone. Names, labels, the display and the
// address never change after construction.
//
// The device holds thousands of parameters, each in an allocation of its own: the members are
// ordered so that a ParameterValueBits fills 56 bytes on a 64-bit system (one 64-byte chunk of
// the allocator), and what is only read now and then (the name's length) lives with the texts.
class ParameterValue {
public:
    ParameterValue(std::uint8_t status, std::uint32_t address, std::uint8_t size,
                   std::string_view name, std::string_view label, std::uint8_t flags,
                   const ParameterDisplay* display);
    virtual ~ParameterValue();

    ParameterValue(const ParameterValue&) = delete;
    ParameterValue& operator=(const ParameterValue&) = delete;
    ParameterValue(ParameterValue&&) = delete;
    ParameterValue& operator=(ParameterValue&&) = delete;

    [[nodiscard]] virtual float getNormalized() const noexcept;
    virtual void setNormalized(float normalized) noexcept;
    // The text of the current value (of `getNormalized()`, so it shows what the instrument gets).
    virtual int getDisplay(std::size_t capacity, char* buffer) const noexcept;
    // The text a value would show, without storing it.
    virtual int formatNormalized(std::size_t capacity, char* buffer,
                                 float normalized) const noexcept;
    // Reads a text typed for this parameter, written the way its display writes values (a
    // number with sign and decimals, a value name without case, hex digits, a character), and
    // answers the normalized value whose display shows it; for a number between two values the
    // nearest one. Answers false and leaves `normalized` alone for a text that means no value.
    // Allocates nothing.
    virtual bool parseText(std::string_view text, float& normalized) const noexcept;
    [[nodiscard]] virtual bool wouldChange(float normalized) const noexcept;
    [[nodiscard]] virtual float storedNormalized() const noexcept;
    [[nodiscard]] virtual bool isUnset() const noexcept;
    virtual void markUnset() noexcept;
    virtual int reservedOperation(std::size_t capacity, char* buffer, std::uint32_t extra) noexcept;
    // Writes the message bytes of the current value: the data field of a DT1 message, or a whole
    // control change. Answers the count, -1 when `capacity` is too small, 0 when the kind does not
    // apply.
    virtual int encodeData(std::size_t capacity, std::uint8_t* buffer,
                           std::uint32_t extra) const noexcept;
    virtual int decodeBytes(std::span<const std::uint8_t> bytes, std::uint32_t extra) noexcept;
    virtual int decodeData(std::size_t length, const std::uint8_t* data,
                           std::uint32_t extra) noexcept;
    // One comma-separated line; allocates, so never on a host path.
    [[nodiscard]] virtual std::string describe() const;

    [[nodiscard]] std::uint8_t status() const noexcept { return status_; }
    [[nodiscard]] std::uint32_t address() const noexcept { return address_; }
    [[nodiscard]] std::uint8_t size() const noexcept { return size_; }
    [[nodiscard]] std::string_view name() const noexcept;
    [[nodiscard]] std::string_view label() const noexcept;
    [[nodiscard]] std::uint8_t flags() const noexcept { return flags_; }
    [[nodiscard]] bool hasFlag(std::uint8_t mask) const noexcept { return (flags_ & mask) != 0; }
    void addFlags(std::uint8_t mask) noexcept { flags_ = static_cast<std::uint8_t>(flags_ | mask); }
    [[nodiscard]] const ParameterDisplay* display() const noexcept { return display_; }

protected:
    void storeNormalized(float normalized) noexcept {
        normalized_.store(normalized, std::memory_order_relaxed);
    }

private:
    // Name and label share one owned allocation: the name's length in two bytes, then
    // "name\0label\0". Two separate strings per parameter would double the device's heap.
    std::unique_ptr<char[]> texts_;
    const ParameterDisplay* display_;
    std::uint32_t address_;
    std::atomic<float> normalized_{kUnsetNormalized};
    std::uint8_t status_;
    std::uint8_t size_;
    std::uint8_t flags_;
};

} // namespace halyard::params
