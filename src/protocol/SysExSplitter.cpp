#include "protocol/SysExSplitter.h"

#include "protocol/RolandFactory.h"

namespace halyard::protocol {

std::vector<SysExPiece> splitSysEx(std::span<const std::uint8_t> buffer) {
    std::vector<SysExPiece> pieces;
    std::size_t start = 0; // first byte of the piece being read
    bool inMessage = false;
    const auto close = [&](PieceKind kind, std::size_t end) {
        if (end > start) {
            pieces.push_back({kind, start, buffer.subspan(start, end - start)});
        }
        start = end;
    };
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        if (buffer[i] == kSysExStart) {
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

} // namespace halyard::protocol
