#pragma once

#include "vst3/Interfaces.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace halyard::formats::vst3 {

namespace abi = ::halyard::vst3;

// The model's state as hosts store it in a project: every parameter's integer, in list order.
// Fixed byte order, so a project moves between machines:
//
//   offset 0   magic "HLYD" (4 bytes)
//   offset 4   version, uint32 little-endian (1)
//   offset 8   count of values, uint32 little-endian
//   offset 12  count values, uint32 little-endian each
//
// Every later version keeps this prefix and adds after the values; a reader takes the prefix
// of any version and the values it has parameters for, and never reads past the count or the
// stream's end. A record cut short gives the whole values it holds.
namespace state {

inline constexpr std::array<std::uint8_t, 4> kMagic = {'H', 'L', 'Y', 'D'};
inline constexpr std::uint32_t kVersion = 1;
inline constexpr std::size_t kHeaderBytes = 12;

// Writes the record of `values` from the stream's position. False when the stream took less.
// [interface thread]
bool write(abi::IBStream& stream, std::span<const std::uint32_t> values) noexcept;

struct Read {
    bool valid = false; // a header with the magic and a version
    std::uint32_t version = 0;
    std::uint32_t count = 0; // the values the record says it holds
    std::size_t values = 0;  // the values read into the caller's span, from the first
};

// Reads a record from the stream's position into `values`, at most values.size() of them.
// [interface thread]
Read read(abi::IBStream& stream, std::span<std::uint32_t> values) noexcept;

} // namespace state
} // namespace halyard::formats::vst3
