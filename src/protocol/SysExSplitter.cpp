/*
 * Splits a byte buffer into consecutive pieces in one pass; a second function then scans such a
 * list for the first thing that rules out sending. The pieces cover the buffer without gaps or
 * overlap, and their spans borrow from it, so the buffer must outlive them.
 */
#include "protocol/SysExSplitter.h"

#include "protocol/RolandFactory.h"

namespace halyard::protocol {

std::vector<SysExPiece> splitSysEx(std::span<const std::uint8_t> buffer) {
    std::vector<SysExPiece> pieces;
    std::size_t start = 0; // first byte of the piece being read
    bool inMessage = false;
    const auto close = [&](PieceKind kind, std::size_t end) {
        // Empty runs are dropped, so a buffer that opens with F0 gets no Stray piece in front.
        if (end > start) {
            pieces.push_back({kind, start, buffer.subspan(start, end - start)});
        }
        start = end;
    };
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        if (buffer[i] == kSysExStart) {
            // F0 41 F0 42 F7 gives Unterminated at 0 (two bytes), then Message at 2 (three bytes).
            close(inMessage ? PieceKind::Unterminated : PieceKind::Stray, i);
            inMessage = true;
        } else if (buffer[i] == kSysExEnd && inMessage) {
            close(PieceKind::Message, i + 1);
            inMessage = false;
        }
    }
    close(inMessage ? PieceKind::Unterminated : PieceKind::Stray, buffer.size());
    return pieces;
}

std::optional<SysExFault> firstFault(std::span<const SysExPiece> pieces) noexcept {
    for (const SysExPiece& piece : pieces) {
        if (piece.kind == PieceKind::Stray) {
            return SysExFault{piece.offset, "bytes outside any F0 .. F7 message"};
        }
        if (piece.kind == PieceKind::Unterminated) {
            return SysExFault{piece.offset, "a message without its closing F7"};
        }
        // Skips the framing F0 and F7; writing i + 1 on the left avoids unsigned wrap-around for
        // an empty span.
        for (std::size_t i = 1; i + 1 < piece.bytes.size(); ++i) {
            if (piece.bytes[i] > 0x7F) {
                return SysExFault{piece.offset + i, "a byte above 7F inside a message"};
            }
        }
    }
    return std::nullopt;
}

} // namespace halyard::protocol
