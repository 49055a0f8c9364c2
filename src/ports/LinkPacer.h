#pragma once

#include <cstddef>
#include <limits>

namespace halyard::ports {

// The pace of the MIDI link to the instrument: one rule, on any clock counted in seconds, that the
// delivery (on the host's sample time), the port sender (on the wall clock), JACK's process cycle
// (on JACK's frame time) and the tools' paced send (on the wall clock) all follow.
//
// Bytes. A 5-pin DIN cable carries 31250 baud, ten bits per byte: 3125 bytes per second. The
// pacer follows the cable as it carries what was sent: a message may leave while the cable, with
// the message itself, owes no more than the burst allowance (20 ms of the cable). So a single
// change leaves at once after a quiet spell, a backlog leaves no faster than the cable carries
// it, and a message longer than the allowance (a bulk packet) waits until the cable is idle.
// USB has no byte limit.
//
// Bulk packets (protocol::isBulkPacket: a data set that carries several parameters). Two leave
// at least 20 ms apart on either link, counted from the first one's start plus its cable time, as
// Roland asks for the packets of its own bulk dumps. On DIN a packet also waits for an idle
// cable, so the 20 ms are a silence on the cable too. Single messages may leave in between.
//
// A message to a port the plug-in opened itself is paced twice, on two clocks: the delivery paces
// it on sample time (a block hands on no more than the cable carries in the block's length) and
// the port paces it again on its own clock (when it may leave). The first keeps a backlog in the
// delivery, where a newer value still replaces a waiting one, rather than in the sender's fixed
// ring; the second is what the cable sees, since blocks need not come at wall-clock speed (a host
// rendering offline runs them faster).
//
// Times are the owner's, in seconds from any origin, and never go back. Not shared between
// threads: the owner calls it from one thread.
class LinkPacer {
public:
    static constexpr double kDinBytesPerSecond = 3125.0;
    static constexpr double kBurstSeconds = 0.020;
    static constexpr double kPacketGapSeconds = 0.020;

    void setUnlimited(bool unlimited) noexcept { unlimited_ = unlimited; }
    [[nodiscard]] bool unlimited() const noexcept { return unlimited_; }

    // The time `bytes` take on the cable; 0 on USB.
    [[nodiscard]] double cableSeconds(std::size_t bytes) const noexcept {
        return unlimited_ ? 0.0 : static_cast<double>(bytes) / kDinBytesPerSecond;
    }

    // The earliest time, not before `now`, at which a message of `bytes` may leave; `packet`: it
    // is a bulk packet.
    [[nodiscard]] double earliest(double now, std::size_t bytes, bool packet) const noexcept {
        double at = now;
        if (!unlimited_) {
            const double own = cableSeconds(bytes);
            const double slack = packet || own >= kBurstSeconds ? 0.0 : kBurstSeconds - own;
            at = later(at, cableFree_ - slack);
        }
        return packet ? later(at, nextPacket_) : at;
    }

    // Records that a message of `bytes` left at `at`.
    void spend(double at, std::size_t bytes, bool packet) noexcept {
        if (!unlimited_) {
            cableFree_ = later(cableFree_, at) + cableSeconds(bytes);
        }
        if (packet) {
            nextPacket_ = at + cableSeconds(bytes) + kPacketGapSeconds;
        }
    }

    // Spends when a message of `bytes` may leave at `now`; answers false (spending nothing)
    // otherwise.
    bool trySpend(double now, std::size_t bytes, bool packet) noexcept {
        if (earliest(now, bytes, packet) > now + kTolerance) {
            return false;
        }
        spend(now, bytes, packet);
        return true;
    }

    // Seconds until a message of `bytes` may leave; 0 when it may leave at `now`.
    [[nodiscard]] double secondsUntil(double now, std::size_t bytes, bool packet) const noexcept {
        const double wait = earliest(now, bytes, packet) - now;
        return wait > kTolerance ? wait : 0.0;
    }

    // When the next bulk packet may start, as far as the spacing goes.
    [[nodiscard]] double nextPacketAt() const noexcept { return nextPacket_; }

private:
    // Times closer than this are the same: what a conversion from ticks or frames may round away.
    static constexpr double kTolerance = 1e-9;

    static double later(double a, double b) noexcept { return a > b ? a : b; }

    // When the cable has carried everything sent so far, and when the next bulk packet may
    // start. Both lie in the past at first: the first message leaves at once.
    double cableFree_ = -std::numeric_limits<double>::infinity();
    double nextPacket_ = -std::numeric_limits<double>::infinity();
    bool unlimited_ = false;
};

} // namespace halyard::ports
