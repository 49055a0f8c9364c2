#pragma once

#include "platform/TickClock.h"
#include "ports/LinkPacer.h"
#include "protocol/RolandFactory.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace halyard::ports {

// How long a sender waits before offering a refused message to the port again.
inline constexpr double kRefusedWaitSeconds = 0.001;

// The link's pace (LinkPacer) on a clock: when a message may leave, counted from the clock's
// reading at construction. Shared by the port sender's thread and the blocking sends of the
// tools, so both leave at the same pace. The clock must run at wall-clock speed for the waits to
// match it. Not shared between threads: the owner calls it from one thread.
class LinkBudget {
public:
    // Added to a wait for the link, so that the rounding of seconds to ticks never leaves a
    // message a hair short of its time.
    static constexpr double kWaitMarginSeconds = 1e-6;

    LinkBudget(const platform::TickClock& clock, bool unlimited) noexcept
        : clock_(clock), origin_(clock.now()) {
        pacer_.setUnlimited(unlimited);
    }

    // Paces to a DIN cable, or bytes not at all (USB), from the next message on.
    void setUnlimited(bool unlimited) noexcept { pacer_.setUnlimited(unlimited); }

    // Seconds until `message` may leave; 0 when it may leave now.
    [[nodiscard]] double wait(std::span<const std::uint8_t> message) const noexcept {
        const double wait =
            pacer_.secondsUntil(seconds(), message.size(), protocol::isBulkPacket(message));
        return wait > 0.0 ? wait + kWaitMarginSeconds : 0.0;
    }

    // When `message` may leave now, calls `send()` (a bool function) and, if it answers true,
    // counts the message as sent: a refused message costs the link nothing. Answers whether the
    // message left.
    template <class Send> bool trySend(std::span<const std::uint8_t> message, Send send) noexcept {
        const double now = seconds();
        const bool packet = protocol::isBulkPacket(message);
        if (pacer_.secondsUntil(now, message.size(), packet) > 0.0 || !send()) {
            return false;
        }
        pacer_.spend(now, message.size(), packet);
        return true;
    }

private:
    [[nodiscard]] double seconds() const noexcept {
        return static_cast<double>(clock_.now() - origin_) /
               static_cast<double>(clock_.frequency());
    }

    const platform::TickClock& clock_;
    std::int64_t origin_;
    LinkPacer pacer_;
};

} // namespace halyard::ports
