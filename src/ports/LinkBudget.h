#pragma once

#include "platform/TickClock.h"
#include "ports/LinkPacer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace halyard::ports {

// The link's byte budget on a clock: a LinkPacer credited with the time that passed since the
// last message left. Shared by the port sender's thread and the blocking sends of the tools, so
// both leave at the same pace. The clock must run at wall-clock speed for the waits to match it.
// Not shared between threads: the owner calls it from one thread.
class LinkBudget {
public:
    // Added to a wait for the link, so that the rounding of seconds to bytes never leaves a
    // message a hair short of its credit.
    static constexpr double kWaitMarginSeconds = 1e-6;

    LinkBudget(const platform::TickClock& clock, bool unlimited) noexcept
        : clock_(clock), lastCredited_(clock.now()) {
        pacer_.setUnlimited(unlimited);
    }

    // Paces to a DIN cable, or not at all (USB), from the next message on.
    void setUnlimited(bool unlimited) noexcept { pacer_.setUnlimited(unlimited); }

    // Seconds until a message of `bytes` may leave; 0 when it may leave now.
    [[nodiscard]] double wait(std::size_t bytes) const noexcept {
        const double needed = needs(bytes);
        const double passed = elapsed(clock_.now());
        return passed < needed ? needed - passed : 0.0;
    }

    // When the link has room for `bytes` now, calls `send()` (a bool function) and spends their
    // link time if it answers true. Credited on a copy, in one span, and kept only once the port
    // took the message: a refused message costs no credit. A long quiet spell earns no more than
    // the burst allowance (or the message's own length), never a backlog's worth that would then
    // leave faster than the cable. Answers whether the message left.
    template <class Send> bool trySend(std::size_t bytes, Send send) noexcept {
        const std::int64_t now = clock_.now();
        const double needed = needs(bytes);
        const double passed = elapsed(now);
        if (passed < needed) {
            return false;
        }
        LinkPacer pacer = pacer_;
        pacer.advance(std::min(passed, std::max(needed, LinkPacer::kBurstSeconds)));
        if (!pacer.trySpend(bytes) || !send()) {
            return false;
        }
        pacer_ = pacer;
        lastCredited_ = now;
        return true;
    }

private:
    [[nodiscard]] double needs(std::size_t bytes) const noexcept {
        const double shortfall = pacer_.secondsUntil(bytes);
        return shortfall > 0.0 ? shortfall + kWaitMarginSeconds : 0.0;
    }
    [[nodiscard]] double elapsed(std::int64_t now) const noexcept {
        return static_cast<double>(now - lastCredited_) / static_cast<double>(clock_.frequency());
    }

    const platform::TickClock& clock_;
    LinkPacer pacer_;
    std::int64_t lastCredited_;
};

} // namespace halyard::ports
