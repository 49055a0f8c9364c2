#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace halyard::protocol {

enum class PieceKind : std::uint8_t {
    Message,      // F0 to F7, both included
    Stray,        // bytes outside any message
    Unterminated, // from an F0 to the next F0 or the end of the buffer, without an F7
};

// A run of bytes of a buffer, borrowed from it, and where it starts.
struct SysExPiece {
    PieceKind kind;
    std::size_t offset;
    std::span<const std::uint8_t> bytes;
};

// Cuts a buffer of system-exclusive messages (a .syx file) into its messages, naming every byte
// that belongs to none, in the buffer's order. Only F0 and F7 delimit: any other byte inside a
// message stays in it for the parser to judge. Allocates the list, so never on the audio thread.
[[nodiscard]] std::vector<SysExPiece> splitSysEx(std::span<const std::uint8_t> buffer);

// What keeps a buffer from being sent as it is, and where.
struct SysExFault {
    std::size_t offset;
    const char* problem;
};

// The first fault of a buffer that is to be sent whole: bytes outside any message, a message
// without F7, or a byte above 7F between F0 and F7 (a status byte there would end the message
// on the cable). Nothing when every byte belongs to a complete, clean message. An empty list of
// pieces has no fault; whether no message at all is acceptable is the caller's to judge.
[[nodiscard]] std::optional<SysExFault> firstFault(std::span<const SysExPiece> pieces) noexcept;

} // namespace halyard::protocol
