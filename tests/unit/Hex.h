#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace halyard::test {

// Bytes as upper-case hex text, "F0 41 10 ...", so a failing comparison reads like a MIDI dump.
inline std::string hex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            text += ' ';
        }
        text += kDigits[bytes[i] >> 4U];
        text += kDigits[bytes[i] & 0x0FU];
    }
    return text;
}

} // namespace halyard::test
