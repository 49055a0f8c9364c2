#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace halyard::protocol {

// What reading one complete system-exclusive message found. Only `NotOurs` belongs to someone
// else (another manufacturer, device ID or model, or no system-exclusive message at all): the
// caller passes it on as ordinary MIDI. Every other answer is addressed to this instrument's
// model and is consumed; a bad one is dropped.
enum class ParseStatus : std::uint8_t {
    Ok,
    NotOurs,
    OtherCommand, // ours, but not the command that was asked for
    Truncated,    // ends before the address (and size) or before the checksum
    NoEnd,        // the last byte is not F7
    ByteAbove7F,  // a byte between F0 and F7 has its top bit set
    BadChecksum,
    NoData, // a data set without a single data byte
    BadSize // a data request whose body is not exactly four size bytes
};

// Consumed: the message was addressed to this instrument's model, even when it was bad.
[[nodiscard]] constexpr bool isOurs(ParseStatus status) noexcept {
    return status != ParseStatus::NotOurs;
}

[[nodiscard]] const char* parseStatusText(ParseStatus status) noexcept;

// A data set (DT1): the packed 7-bit address of its first data byte and the data bytes, borrowed
// from the parsed buffer.
struct DataSet {
    std::uint32_t address;
    std::span<const std::uint8_t> data;
};

struct DataSetParse {
    ParseStatus status;
    DataSet message; // meaningful only when `status` is Ok
};

// A data request (RQ1): address and size packed like the instrument's addresses.
struct DataRequest {
    std::uint32_t address;
    std::uint32_t size;
};

struct DataRequestParse {
    ParseStatus status;
    DataRequest message; // meaningful only when `status` is Ok
};

// Reads one whole message, F0 to F7: F0 41 10 00 53 12, four address bytes, at least one data
// byte, the checksum, F7. Pure; allocates nothing. [any thread]
[[nodiscard]] DataSetParse parseDataSet(std::span<const std::uint8_t> bytes) noexcept;
// The same framing with command 11 and four size bytes in the data's place.
[[nodiscard]] DataRequestParse parseDataRequest(std::span<const std::uint8_t> bytes) noexcept;

} // namespace halyard::protocol
