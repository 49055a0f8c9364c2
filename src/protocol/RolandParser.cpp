/*
 * Recognises and unpacks incoming data sets and data requests without copying: the data span
 * points into the caller's buffer, which must outlive the result. Both entry points run parseBody
 * with their own command, then judge the body length themselves. The order of its checks decides
 * which status a message with several defects gets, and it also makes the later indexing and size
 * subtractions valid.
 */
#include "protocol/RolandParser.h"

#include "protocol/RolandFactory.h"

#include <array>

namespace halyard::protocol {

namespace {

// F0, manufacturer, device ID, the two model bytes, command.
constexpr std::size_t kHeaderLength = 6;
constexpr std::size_t kAddressLength = 4;
// Header, address, checksum and F7: a message of this length carries no data.
constexpr std::size_t kFramingLength = kHeaderLength + kAddressLength + 2;

// Splits the model ID at 7 bits, while the factory splits it at 8; both give 00 53 because the ID
// is below 0x80.
constexpr std::array<std::uint8_t, kHeaderLength - 1> kOurHeader = {
    kSysExStart, kRolandId, kDeviceId, static_cast<std::uint8_t>(kModelId >> 7U),
    static_cast<std::uint8_t>(kModelId & 0x7FU)};

// Address and data stay 0 and empty unless every check in parseBody has passed.
struct Body {
    ParseStatus status;
    std::uint32_t address;
    std::span<const std::uint8_t> data; // between the address and the checksum
};

// Checks everything the two commands share; `command` is the one expected.
Body parseBody(std::span<const std::uint8_t> bytes, std::uint8_t command) noexcept {
    Body body{ParseStatus::Ok, 0, {}};
    // Without this, the prefix loop would call an empty message Truncated, and so ours.
    if (bytes.empty()) {
        body.status = ParseStatus::NotOurs;
        return body;
    }
    // A prefix that matches our header as far as it goes is ours, even when cut short.
    for (std::size_t i = 0; i < kOurHeader.size(); ++i) {
        // F0 41 alone is Truncated, whereas F0 42 fails the comparison below and is NotOurs.
        if (i >= bytes.size()) {
            body.status = ParseStatus::Truncated;
            return body;
        }
        if (bytes[i] != kOurHeader[i]) {
            body.status = ParseStatus::NotOurs;
            return body;
        }
    }
    if (bytes.back() != kSysExEnd) {
        body.status = ParseStatus::NoEnd;
        return body;
    }
    const std::span<const std::uint8_t> inner = bytes.subspan(1, bytes.size() - 2);
    for (const std::uint8_t byte : inner) {
        if (byte >= 0x80) {
            body.status = ParseStatus::ByteAbove7F;
            return body;
        }
    }
    // With the five header bytes matched and F7 last, the size is at least 6 here. At exactly 6,
    // the command test below would read the F7 and answer OtherCommand.
    if (bytes.size() <= kHeaderLength) {
        body.status = ParseStatus::Truncated; // F7 where the command belongs
        return body;
    }
    // Tested before length and checksum, so a message with another command is OtherCommand even if
    // it is also short or corrupt.
    if (bytes[kHeaderLength - 1] != command) {
        body.status = ParseStatus::OtherCommand;
        return body;
    }
    // From 12 bytes on, the summed part holds at least the address and checksum, so the
    // subtraction for the data length cannot wrap below zero.
    if (bytes.size() < kFramingLength) {
        body.status = ParseStatus::Truncated;
        return body;
    }
    // Address, data and checksum sum to a multiple of 128.
    const std::span<const std::uint8_t> summed =
        bytes.subspan(kHeaderLength, bytes.size() - kHeaderLength - 1);
    // The received checksum is part of the sum, so an intact message gives 0.
    if (checksumOf(summed) != 0) {
        body.status = ParseStatus::BadChecksum;
        return body;
    }
    // Packs one byte per 8-bit lane, as the factory does: 10 00 02 04 becomes 0x10000204.
    for (std::size_t i = 0; i < kAddressLength; ++i) {
        body.address = (body.address << 8U) | summed[i];
    }
    body.data = summed.subspan(kAddressLength, summed.size() - kAddressLength - 1);
    return body;
}

} // namespace

// Answers string literals, so the caller never frees them; the last return serves values outside
// the enumerators.
const char* parseStatusText(ParseStatus status) noexcept {
    switch (status) {
    case ParseStatus::Ok:
        return "ok";
    case ParseStatus::NotOurs:
        return "not for this instrument";
    case ParseStatus::OtherCommand:
        return "another command";
    case ParseStatus::Truncated:
        return "truncated";
    case ParseStatus::NoEnd:
        return "no F7 at the end";
    case ParseStatus::ByteAbove7F:
        return "a byte above 7F inside the message";
    case ParseStatus::BadChecksum:
        return "bad checksum";
    case ParseStatus::NoData:
        return "no data bytes";
    case ParseStatus::BadSize:
        return "the size is not four bytes";
    }
    return "unknown";
}

DataSetParse parseDataSet(std::span<const std::uint8_t> bytes) noexcept {
    const Body body = parseBody(bytes, kCommandDataSet1);
    DataSetParse result{body.status, {body.address, body.data}};
    if (result.status == ParseStatus::Ok && body.data.empty()) {
        result.status = ParseStatus::NoData;
    }
    return result;
}

DataRequestParse parseDataRequest(std::span<const std::uint8_t> bytes) noexcept {
    const Body body = parseBody(bytes, kCommandDataRequest1);
    DataRequestParse result{body.status, {body.address, 0}};
    if (result.status != ParseStatus::Ok) {
        return result;
    }
    // Exactly four size bytes means a message of 16 bytes in all. A size of zero is still Ok.
    if (body.data.size() != kAddressLength) {
        result.status = ParseStatus::BadSize;
        return result;
    }
    for (const std::uint8_t byte : body.data) {
        result.message.size = (result.message.size << 8U) | byte;
    }
    return result;
}

} // namespace halyard::protocol
