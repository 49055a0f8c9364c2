#pragma once

#include <cstdint>

namespace halyard::device {

// The instrument's four 7-bit address bytes, one per 8-bit lane, so a number prints like the
// instrument's address map (01 00 00 36 is 0x01000036). A lane above 0x7F does not compile.
consteval std::uint32_t addr(unsigned a, unsigned b, unsigned c, unsigned d) {
    if (a > 0x7F || b > 0x7F || c > 0x7F || d > 0x7F) {
        throw "address bytes are 7-bit";
    }
    return (a << 24U) | (b << 16U) | (c << 8U) | d;
}

// True when every lane of a packed address is a valid 7-bit byte.
constexpr bool lanesValid(std::uint32_t packed) {
    return (packed & 0x80808080U) == 0;
}

// The position of a packed address in the instrument's 7-bit address space, counted from
// 00 00 00 00 (00 00 01 00 is 128). Lanes above 7F lose their top bit.
constexpr std::uint32_t linear7(std::uint32_t packed) {
    return ((packed >> 24U) & 0x7FU) << 21U | ((packed >> 16U) & 0x7FU) << 14U | ((packed >> 8U) & 0x7FU) << 7U |
           (packed & 0x7FU);
}

// The number of positions in the 7-bit address space (00 00 00 00 to 7F 7F 7F 7F).
inline constexpr std::uint32_t kAddressSpaceSize = 1U << 28U;

// `packed` advanced by `count` addresses in the instrument's 7-bit address space: a byte that
// would pass 7F carries into the next byte (00 00 02 7C + 4 is 00 00 03 00).
constexpr std::uint32_t advance7(std::uint32_t packed, std::uint32_t count) {
    const std::uint32_t next = linear7(packed) + count;
    return ((next >> 21U) & 0x7FU) << 24U | ((next >> 14U) & 0x7FU) << 16U | ((next >> 7U) & 0x7FU) << 8U |
           (next & 0x7FU);
}

static_assert(advance7(addr(0, 0, 2, 0x7C), 4) == addr(0, 0, 3, 0));
static_assert(advance7(addr(0, 0, 0x20, 0x7F), 1) == addr(0, 0, 0x21, 0));
static_assert(advance7(addr(1, 0, 0, 0x35), 1) == addr(1, 0, 0, 0x36));
static_assert(linear7(addr(0, 0, 1, 0)) == 128);
static_assert(advance7(0, linear7(addr(0x10, 0x0F, 0x7F, 0x42))) == addr(0x10, 0x0F, 0x7F, 0x42));

} // namespace halyard::device
