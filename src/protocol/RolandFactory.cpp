/*
 * Builds outgoing system-exclusive messages in fixed inline storage. The free functions check
 * sizes or ranges, gather the data bytes and pass them to writeMessage, which does all the
 * framing; its length then goes to setSize, where a failure becomes an empty message. Multi-byte
 * fields are held as packed 32-bit numbers, and lane splits them the same way for the message and
 * for its checksum, so the two agree.
 */
#include "protocol/RolandFactory.h"

#include "params/ParameterValue.h"
#include "params/ParameterValueBits.h"

#include <array>

namespace halyard::protocol {

namespace {

// Byte j of an n-byte field is lane n - 1 - j of the packed number, masked to 7 bits: the
// instrument's address and ID bytes are 7-bit, one per 8-bit lane.
std::uint8_t lane(std::uint32_t packed, unsigned fieldLength, unsigned j) noexcept {
    // The two-byte model 0x53 gives shift 8, then 0, so the bytes 00 53. A field of more than four
    // bytes would need a shift of 32 or more, undefined on a 32-bit value, so its leading bytes
    // are 0.
    const unsigned shift = 8U * (fieldLength - 1U - j);
    return static_cast<std::uint8_t>(shift >= 32U ? 0U : (packed >> shift) & 0x7FU);
}

} // namespace

// The 5 counts F0, manufacturer ID, command, checksum and F7; with the default field lengths, two
// data bytes make a message of 14.
std::size_t RolandFactory::messageLength(const SysExRequest& request) const noexcept {
    return std::size_t{deviceIdLength_} + modelIdLength_ + addressLength_ + request.data.size() + 5;
}

OutgoingMessage RolandFactory::buildMessage(const SysExRequest& request) const noexcept {
    OutgoingMessage message;
    const int length = writeMessage(message.storage(), request);
    message.setSize(length < 0 ? 0 : static_cast<std::size_t>(length));
    return message;
}

int RolandFactory::writeMessage(std::span<std::uint8_t> buffer,
                                const SysExRequest& request) const noexcept {
    const std::size_t length = messageLength(request);
    if (buffer.size() < length) {
        return -1;
    }
    const std::uint32_t device =
        request.deviceId < 0 ? deviceId_ : static_cast<std::uint32_t>(request.deviceId);
    const std::uint32_t model =
        request.modelId < 0 ? modelId_ : static_cast<std::uint32_t>(request.modelId);
    std::size_t at = 0;
    buffer[at++] = kSysExStart;
    buffer[at++] = kRolandId;
    for (unsigned j = 0; j < deviceIdLength_; ++j) {
        buffer[at++] = lane(device, deviceIdLength_, j);
    }
    for (unsigned j = 0; j < modelIdLength_; ++j) {
        buffer[at++] = lane(model, modelIdLength_, j);
    }
    buffer[at++] = request.command;
    for (unsigned j = 0; j < addressLength_; ++j) {
        buffer[at++] = lane(request.address, addressLength_, j);
    }
    // Data bytes go out unmasked, unlike IDs and address, so the caller must keep them below 0x80
    // or they break the message as status bytes.
    for (const std::uint8_t byte : request.data) {
        buffer[at++] = byte;
    }
    buffer[at++] = checksum(request);
    buffer[at++] = kSysExEnd;
    return static_cast<int>(at);
}

// Adds two partial checksums and reduces the sum again. Address 10 00 00 00 gives 0x70 and data 01
// gives 0x7F; their sum 0xEF masks to 0x6F, and 0x10 + 0x01 + 0x6F is 128.
std::uint8_t RolandFactory::checksum(const SysExRequest& request) noexcept {
    std::array<std::uint8_t, 4> address{};
    for (unsigned j = 0; j < address.size(); ++j) {
        address[j] = lane(request.address, 4, j);
    }
    return static_cast<std::uint8_t>((checksumOf(address) + checksumOf(request.data)) & 0x7FU);
}

std::uint8_t checksumOf(std::span<const std::uint8_t> bytes) noexcept {
    unsigned sum = 0;
    for (const std::uint8_t byte : bytes) {
        sum += byte;
    }
    // Unsigned wrap-around is harmless because 2^32 is a multiple of 128: a sum of 130 gives 126,
    // and together they make 256.
    return static_cast<std::uint8_t>((0U - sum) & 0x7FU);
}

namespace {

// Frames the data bytes that `encode` writes for a parameter of `size` bytes at `address`.
template <typename Encode>
int frameDataSet(std::size_t size, std::uint32_t address, const RolandFactory& factory,
                 OutgoingMessage& out, Encode encode) noexcept {
    out.clear();
    // Must come before encode, which is handed a bare pointer into the fixed array and cannot see
    // where it ends.
    if (size > kMaxDataBytes) {
        return -1;
    }
    std::array<std::uint8_t, kMaxDataBytes> data{};
    encode(data.data());
    const SysExRequest request{-1, -1, kCommandDataSet1, address, {data.data(), size}};
    const int length = factory.writeMessage(out.storage(), request);
    out.setSize(length < 0 ? 0 : static_cast<std::size_t>(length));
    return length;
}

} // namespace

// The offset must not push an address byte past 7F: lane would mask 0x80 to 00 without carrying
// into the next byte.
int makeSysEx(const params::ParameterValue& parameter, const RolandFactory& factory,
              std::uint32_t offset, OutgoingMessage& out) noexcept {
    return frameDataSet(
        parameter.size(), parameter.address() + offset, factory, out,
        [&](std::uint8_t* data) { parameter.encodeData(parameter.size(), data, 0); });
}

int makeSysEx(const params::ParameterValueBits& parameter, std::uint32_t value,
              const RolandFactory& factory, std::uint32_t offset, OutgoingMessage& out) noexcept {
    return frameDataSet(
        parameter.size(), parameter.address() + offset, factory, out,
        [&](std::uint8_t* data) { parameter.encodeValue(value, parameter.size(), data, 0); });
}

int makeDataRequest(const RolandFactory& factory, std::uint32_t address, std::uint32_t size,
                    OutgoingMessage& out) noexcept {
    out.clear();
    // The top bit of each lane. A size of 0x80 is refused, since 128 has to be written as 0x100.
    constexpr std::uint32_t kHighBits = 0x80808080U;
    if ((address & kHighBits) != 0 || (size & kHighBits) != 0) {
        return -1;
    }
    // The size travels in the data field's place, so the framing and the checksum are a DT1's.
    std::array<std::uint8_t, 4> sizeBytes{};
    for (unsigned j = 0; j < sizeBytes.size(); ++j) {
        sizeBytes[j] = lane(size, 4, j);
    }
    const int length = factory.writeMessage(
        out.storage(),
        {-1, -1, kCommandDataRequest1, address, {sizeBytes.data(), sizeBytes.size()}});
    out.setSize(length < 0 ? 0 : static_cast<std::size_t>(length));
    return length;
}

} // namespace halyard::protocol
