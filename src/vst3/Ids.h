#pragma once

// Identifiers of interfaces and classes: 16 raw bytes, written down as four 32-bit numbers whose
// bytes land in memory in a platform's own order.

#include "vst3/Types.h"

#include <array>
#include <cstdint>

namespace halyard::vst3 {

// 16 bytes and nothing else, with no alignment of its own, so a reference or pointer to it may
// point straight into a host's buffer. Equal means the same 16 bytes, whatever the platform.
struct TUID {
    std::array<std::uint8_t, 16> bytes;

    friend constexpr bool operator==(const TUID&, const TUID&) noexcept = default;
};

// The 16 bytes of the identifier l1 l2 l3 l4 as `platform` stores them.
// - Linux: each number big-endian, in order.
// - Windows: the layout of a COM GUID read from the same numbers: l1 little-endian, then each
//   16-bit half of l2 little-endian (upper half first), then l3 and l4 big-endian.
// Both layouts print as the same 32 hex digits with the usual GUID text routines, which is how
// hosts store class identifiers in their projects.
constexpr TUID uidFor(Platform platform, std::uint32_t l1, std::uint32_t l2, std::uint32_t l3,
                      std::uint32_t l4) noexcept {
    TUID id{};
    const auto put = [&id](std::size_t at, std::uint32_t word, unsigned shift) {
        id.bytes[at] = static_cast<std::uint8_t>((word >> shift) & 0xFFU);
    };
    const std::uint32_t words[] = {l1, l2, l3, l4};
    for (std::size_t i = 0; i < 16; ++i) {
        put(i, words[i / 4], 24U - 8U * static_cast<unsigned>(i % 4));
    }
    if (platform == Platform::Windows) {
        // Bit positions, byte by byte, of the first eight bytes.
        constexpr unsigned kComShifts[8] = {0, 8, 16, 24, 16, 24, 0, 8};
        for (std::size_t i = 0; i < 8; ++i) {
            put(i, words[i / 4], kComShifts[i]);
        }
    }
    return id;
}

// The identifier as this build's platform stores it.
constexpr TUID uid(std::uint32_t l1, std::uint32_t l2, std::uint32_t l3,
                   std::uint32_t l4) noexcept {
    return uidFor(kTargetPlatform, l1, l2, l3, l4);
}

static_assert(sizeof(TUID) == 16 && alignof(TUID) == 1);
static_assert(uidFor(Platform::Linux, 0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802) ==
              TUID{{0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01, 0x92, 0x8E, 0xBB, 0xEE, 0x25,
                    0x69, 0x78, 0x02}});
static_assert(uidFor(Platform::Windows, 0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802) ==
              TUID{{0x31, 0xFF, 0x31, 0xE8, 0xD5, 0xF2, 0x01, 0x43, 0x92, 0x8E, 0xBB, 0xEE, 0x25,
                    0x69, 0x78, 0x02}});

} // namespace halyard::vst3
