/*
 * Moves the model's state between a host stream and a span of integers. Writing sends a header and
 * then the values in chunks; reading checks the header first and then fills the span chunk by
 * chunk. Each word is built or taken apart byte by byte, so the machine's own byte order plays no
 * part. Both directions work in fixed stack buffers and share nothing but the stream's position,
 * which is why the header has to be moved before the values.
 */
#include "formats/vst3/StateRecord.h"

#include <algorithm>

namespace halyard::formats::vst3::state {

namespace {

// Values moved per call of the stream: a few kilobytes on the stack, whatever the count.
constexpr std::size_t kValuesPerCall = 512;

// Lowest byte first: 0x01020304 becomes 04 03 02 01.
void putWord(std::uint8_t* out, std::uint32_t word) noexcept {
    for (unsigned i = 0; i < 4; ++i) {
        out[i] = static_cast<std::uint8_t>((word >> (8U * i)) & 0xFFU);
    }
}

std::uint32_t getWord(const std::uint8_t* in) noexcept {
    std::uint32_t word = 0;
    for (unsigned i = 0; i < 4; ++i) {
        // Widened before the shift, because a byte promotes to signed int and a last byte of 0x80
        // or more would be shifted into its sign bit.
        word |= static_cast<std::uint32_t>(in[i]) << (8U * i);
    }
    return word;
}

// A partial write counts as failure and is not continued, unlike a partial read.
bool writeAll(abi::IBStream& stream, const std::uint8_t* bytes, std::size_t count) noexcept {
    std::int32_t written = 0;
    const auto wanted = static_cast<std::int32_t>(count);
    return stream.write(bytes, wanted, &written) == abi::kResultOk && written == wanted;
}

// Reads up to `count` bytes, calling again while the stream delivers part of them (a stream may
// answer success with fewer bytes). Answers the bytes read.
std::size_t readUpTo(abi::IBStream& stream, std::uint8_t* bytes, std::size_t count) noexcept {
    std::size_t got = 0;
    while (got < count) {
        std::int32_t read = 0;
        const auto wanted = static_cast<std::int32_t>(count - got);
        // Only 1 to `wanted` bytes count as progress: zero would loop for ever, and more would
        // carry `got` past the buffer.
        if (stream.read(bytes + got, wanted, &read) != abi::kResultOk || read <= 0 ||
            read > wanted) {
            break;
        }
        got += static_cast<std::size_t>(read);
    }
    return got;
}

} // namespace

bool write(abi::IBStream& stream, std::span<const std::uint32_t> values) noexcept {
    std::array<std::uint8_t, kHeaderBytes> header{};
    std::copy(kMagic.begin(), kMagic.end(), header.begin());
    putWord(&header[4], kVersion);
    putWord(&header[8], static_cast<std::uint32_t>(values.size()));
    if (!writeAll(stream, header.data(), header.size())) {
        return false;
    }
    std::array<std::uint8_t, kValuesPerCall * 4> chunk{};
    for (std::size_t first = 0; first < values.size(); first += kValuesPerCall) {
        // 1200 values go out as 512, 512 and 176.
        const std::size_t count = std::min(kValuesPerCall, values.size() - first);
        for (std::size_t i = 0; i < count; ++i) {
            putWord(&chunk[i * 4], values[first + i]);
        }
        // A failure here leaves the header and the earlier chunks in the stream.
        if (!writeAll(stream, chunk.data(), count * 4)) {
            return false;
        }
    }
    return true;
}

Read read(abi::IBStream& stream, std::span<std::uint32_t> values) noexcept {
    Read result;
    std::array<std::uint8_t, kHeaderBytes> header{};
    if (readUpTo(stream, header.data(), header.size()) != header.size() ||
        !std::equal(kMagic.begin(), kMagic.end(), header.begin())) {
        return result;
    }
    result.version = getWord(&header[4]);
    if (result.version == 0) {
        return result;
    }
    // Set before any value is read, so a record that ends right after its header is valid with
    // `values` at 0.
    result.valid = true;
    result.count = getWord(&header[8]);
    // The span's size caps the count taken from the stream, so a larger count cannot write past
    // the caller's array.
    const std::size_t wanted = std::min<std::size_t>(result.count, values.size());
    std::array<std::uint8_t, kValuesPerCall * 4> chunk{};
    while (result.values < wanted) {
        const std::size_t count = std::min(kValuesPerCall, wanted - result.values);
        // The division drops an incomplete last word: 10 bytes give 2 values.
        const std::size_t got = readUpTo(stream, chunk.data(), count * 4) / 4;
        for (std::size_t i = 0; i < got; ++i) {
            values[result.values + i] = getWord(&chunk[i * 4]);
        }
        result.values += got;
        if (got < count) {
            break; // the record ends early: its whole values are kept
        }
    }
    return result;
}

} // namespace halyard::formats::vst3::state
