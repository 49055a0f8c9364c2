#pragma once

#include <cstddef>

namespace halyard::ports {

// The byte budget of the MIDI link to the instrument, as a token bucket: link time adds credit
// at the link's byte rate, every message spends its length. The credit never exceeds the burst
// allowance (20 ms of the link, or the time just added when that is longer), so a single
// interactive change leaves at once after a quiet spell while a backlog leaves no faster than
// the cable carries it.
//
// A 5-pin DIN cable carries 31250 baud, ten bits per byte: 3125 bytes per second. USB has no
// such limit; an unlimited pacer spends nothing.
//
// A message to a port the plug-in opened itself is paced twice, on two clocks: the delivery
// spends sample time (a block hands on no more than the cable carries in the block's length) and
// the port sender spends wall time (LinkBudget: when the message may leave). The first keeps a
// backlog in the delivery, where a newer value still replaces a waiting one, rather than in the
// sender's fixed ring; the second is what the cable sees, since blocks need not come at
// wall-clock speed (a host rendering offline runs them faster).
//
// Not shared between threads: the owner calls it from one thread.
class LinkPacer {
public:
    static constexpr double kDinBytesPerSecond = 3125.0;
    static constexpr double kBurstSeconds = 0.020;

    void setUnlimited(bool unlimited) noexcept { unlimited_ = unlimited; }
    [[nodiscard]] bool unlimited() const noexcept { return unlimited_; }

    // Adds the credit of `seconds` of link time.
    void advance(double seconds) noexcept {
        if (!(seconds > 0.0)) {
            return;
        }
        const double earned = seconds * kDinBytesPerSecond;
        const double burst = kBurstSeconds * kDinBytesPerSecond;
        const double cap = earned > burst ? earned : burst;
        credit_ += earned;
        if (credit_ > cap) {
            credit_ = cap;
        }
    }

    // Spends `bytes` when the credit covers them; answers false (spending nothing) otherwise.
    bool trySpend(std::size_t bytes) noexcept {
        if (unlimited_) {
            return true;
        }
        const auto cost = static_cast<double>(bytes);
        if (credit_ < cost) {
            return false;
        }
        credit_ -= cost;
        return true;
    }

    // Seconds of link time, added in one span, until `bytes` are covered; 0 when they are now
    // (or unlimited). The cap keeps the credit below what one span adds, so a message longer
    // than the burst allowance (a bulk data set of a file) needs its whole length of link time:
    // the credit left from before cannot shorten it.
    [[nodiscard]] double secondsUntil(std::size_t bytes) const noexcept {
        if (unlimited_) {
            return 0.0;
        }
        const auto wanted = static_cast<double>(bytes);
        double missing = wanted - credit_;
        if (missing > 0.0 && wanted > kBurstSeconds * kDinBytesPerSecond) {
            missing = wanted;
        }
        return missing > 0.0 ? missing / kDinBytesPerSecond : 0.0;
    }

    [[nodiscard]] double credit() const noexcept { return credit_; }

private:
    // Starts full: the first message after opening leaves at once.
    double credit_ = kBurstSeconds * kDinBytesPerSecond;
    bool unlimited_ = false;
};

} // namespace halyard::ports
