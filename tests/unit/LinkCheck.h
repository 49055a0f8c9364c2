#pragma once

#include "ports/LinkPacer.h"
#include "protocol/OutgoingMessage.h"
#include "protocol/RolandFactory.h"
#include "unit/Hex.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace halyard::test {

// Bytes on the cable: a control change is three, though a host's event record carries four.
inline std::size_t wireSize(const std::vector<std::uint8_t>& bytes) {
    return !bytes.empty() && (bytes[0] & 0xF0U) == 0xB0U ? 3 : bytes.size();
}

// The link's rules, checked on what left, in order: each message with the time it left (a
// `seconds` field) and its bytes (a `bytes` field). Answers the first broken rule as text, or
// an empty text when every rule holds:
// - every message fits `longest` bytes (the 255 a host takes, unless a test says otherwise);
// - on DIN, a message leaves while the cable (3125 bytes a second, carrying everything sent
//   before) owes, with the message itself, at most the burst allowance of 20 ms; a message
//   longer than that, and every bulk packet, leaves on an idle cable;
// - on either link, a bulk packet leaves at least 20 ms after the last one's start plus its
//   cable time.
// `slackSeconds` allows for the rounding of times to frames.
template <class Sent>
std::string linkFault(const std::vector<Sent>& sent, bool usb, double slackSeconds = 1e-6,
                      std::size_t longest = protocol::OutgoingMessage::kCapacity) {
    using ports::LinkPacer;
    double cableFree = -1e300;
    double nextPacket = -1e300;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const std::vector<std::uint8_t>& bytes = sent[i].bytes;
        const double at = sent[i].seconds;
        const std::string where = "message " + std::to_string(i) + " at " + std::to_string(at) +
                                  " s (" + hex(bytes).substr(0, 40) + "): ";
        if (bytes.size() > longest) {
            return where + "longer than " + std::to_string(longest) + " bytes";
        }
        const bool packet = protocol::isBulkPacket(bytes);
        const double own = static_cast<double>(wireSize(bytes)) / LinkPacer::kDinBytesPerSecond;
        if (!usb) {
            const double owed = cableFree > at ? cableFree - at : 0.0;
            const double allowed =
                packet || own >= LinkPacer::kBurstSeconds ? 0.0 : LinkPacer::kBurstSeconds - own;
            if (owed > allowed + slackSeconds) {
                return where + "the cable still owed " + std::to_string(owed * 1000.0) +
                       " ms, more than " + std::to_string(allowed * 1000.0) + " ms";
            }
            cableFree = (cableFree > at ? cableFree : at) + own;
        }
        if (packet) {
            if (at + slackSeconds < nextPacket) {
                return where + "a packet " + std::to_string((nextPacket - at) * 1000.0) +
                       " ms before the spacing after the last one allowed";
            }
            nextPacket = at + (usb ? 0.0 : own) + LinkPacer::kPacketGapSeconds;
        }
    }
    return {};
}

} // namespace halyard::test
