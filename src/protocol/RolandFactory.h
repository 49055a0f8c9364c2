#pragma once

#include "protocol/OutgoingMessage.h"

#include <cstdint>
#include <span>
#include <vector>

namespace halyard::params {
class ParameterValue;
class ParameterValueBits;
} // namespace halyard::params

namespace halyard::protocol {

inline constexpr std::uint8_t kRolandId = 0x41;
inline constexpr std::uint8_t kCommandDataSet1 = 0x12;
inline constexpr std::uint8_t kCommandDataRequest1 = 0x11;
inline constexpr std::uint8_t kDeviceId = 0x10; // 17 in Roland's numbering
inline constexpr std::uint32_t kModelId = 0x53; // written on two bytes: 00 53
inline constexpr std::uint8_t kSysExStart = 0xF0;
inline constexpr std::uint8_t kSysExEnd = 0xF7;

// The fields of one Roland data set (DT1) message. The data bytes are borrowed from the caller
// for the time of one call.
struct SysExRequest {
    std::int32_t deviceId; // -1: the factory's device ID
    std::int32_t modelId;  // -1: the factory's model ID
    std::uint8_t command;  // 0x12, data set 1
    std::uint32_t address; // four 7-bit address bytes, packed big-endian
    std::span<const std::uint8_t> data;
};

// Frames Roland system-exclusive messages for one instrument: F0 41, device ID, model ID,
// command, address, data, checksum, F7. Immutable after construction.
// [any thread, immutable]
class RolandFactory {
public:
    RolandFactory() noexcept = default;
    virtual ~RolandFactory() = default;

    RolandFactory(const RolandFactory&) = delete;
    RolandFactory& operator=(const RolandFactory&) = delete;
    RolandFactory(RolandFactory&&) = delete;
    RolandFactory& operator=(RolandFactory&&) = delete;

    [[nodiscard]] std::size_t messageLength(const SysExRequest& request) const noexcept;
    // The framed message, or an empty one when it would not fit an OutgoingMessage.
    [[nodiscard]] OutgoingMessage buildMessage(const SysExRequest& request) const noexcept;
    // Writes the framed message; answers its length, or -1 (writing nothing) when `buffer` is
    // shorter than the message.
    int writeMessage(std::span<std::uint8_t> buffer, const SysExRequest& request) const noexcept;
    // Roland's checksum: the address and data bytes plus the checksum sum to a multiple of 128.
    [[nodiscard]] static std::uint8_t checksum(const SysExRequest& request) noexcept;

    [[nodiscard]] std::uint8_t deviceIdLength() const noexcept { return deviceIdLength_; }
    [[nodiscard]] std::uint8_t modelIdLength() const noexcept { return modelIdLength_; }
    [[nodiscard]] std::uint8_t addressLength() const noexcept { return addressLength_; }
    [[nodiscard]] std::uint32_t deviceId() const noexcept { return deviceId_; }
    [[nodiscard]] std::uint32_t modelId() const noexcept { return modelId_; }

private:
    std::uint8_t deviceIdLength_ = 1;
    std::uint8_t modelIdLength_ = 2;
    std::uint8_t addressLength_ = 4;
    std::uint32_t deviceId_ = kDeviceId;
    std::uint32_t modelId_ = kModelId;
};

// The largest data field a DT1 message of an OutgoingMessage can carry.
inline constexpr std::size_t kMaxDataBytes = OutgoingMessage::kCapacity - 12;
// The longest message of one parameter: 12 bytes of framing and up to 8 data bytes.
inline constexpr std::size_t kLongestParameterMessage = 20;

// Whether `message` is a bulk packet: a system-exclusive message longer than any one parameter's,
// so a data set that carries several parameters (or a dump's packet). The link spaces these
// apart (ports::LinkPacer); the delivery only builds packets longer than this.
[[nodiscard]] constexpr bool isBulkPacket(std::span<const std::uint8_t> message) noexcept {
    return message.size() > kLongestParameterMessage && message[0] == kSysExStart;
}

// Writes into `out` the DT1 message of the parameter's current value at its address + `offset`
// (a plain 32-bit sum). Answers the message length, or -1 (leaving `out` empty) when the
// parameter's data would not fit. Allocates nothing.
int makeSysEx(const params::ParameterValue& parameter, const RolandFactory& factory,
              std::uint32_t offset, OutgoingMessage& out) noexcept;
// The same for `value` instead of the parameter's current value.
int makeSysEx(const params::ParameterValueBits& parameter, std::uint32_t value,
              const RolandFactory& factory, std::uint32_t offset, OutgoingMessage& out) noexcept;

// Writes into `out` the data request (RQ1) for `size` addresses from `address`, both packed like
// the instrument's addresses and counted in its 7-bit arithmetic (00 00 01 00 asks for 128
// bytes). Answers the message length, or -1 (leaving `out` empty) when a lane of either is above
// 7F: masking it would ask the instrument for another place. Allocates nothing.
int makeDataRequest(const RolandFactory& factory, std::uint32_t address, std::uint32_t size,
                    OutgoingMessage& out) noexcept;

// The sum of `bytes` negated modulo 128: the checksum byte that makes them sum to a multiple of
// 128 (0 when they already do).
[[nodiscard]] std::uint8_t checksumOf(std::span<const std::uint8_t> bytes) noexcept;

} // namespace halyard::protocol
