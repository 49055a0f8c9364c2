#include "ports/PortSender.h"

#include "ports/MidiPorts.h"

#include <algorithm>
#include <new>

namespace halyard::ports {

namespace {

// How long an idle sender sleeps before it looks again on its own; signals wake it sooner.
constexpr double kIdleWaitSeconds = 1.0;
// How long to wait before offering a refused message to the port again.
constexpr double kRefusedWaitSeconds = 0.001;
// Added to a wait for the link, so that the rounding of seconds to bytes never leaves a message a
// hair short of its credit.
constexpr double kWaitMarginSeconds = 1e-6;

// Every message fits in the pacer's burst allowance, so the link time a message waits for is
// just the pacer's shortfall.
static_assert(protocol::OutgoingMessage::kCapacity <=
              plugin::LinkPacer::kBurstSeconds * plugin::LinkPacer::kDinBytesPerSecond);

double secondsUntilCovered(const plugin::LinkPacer& pacer, std::size_t bytes) noexcept {
    const double shortfall = pacer.secondsUntil(bytes);
    return shortfall > 0.0 ? shortfall + kWaitMarginSeconds : 0.0;
}

} // namespace

PortSender::PortSender(MidiOutput& port, const platform::TickClock& clock, Link link) noexcept
    : port_(port), clock_(clock), lastCredited_(clock.now()) {
    usb_.store(link == Link::Usb, std::memory_order_relaxed);
    pacer_.setUnlimited(link == Link::Usb);
}

std::unique_ptr<PortSender> PortSender::start(MidiOutput& port, const platform::TickClock& clock,
                                              Link link) noexcept {
    std::unique_ptr<PortSender> sender(new (std::nothrow) PortSender(port, clock, link));
    if (!sender || !sender->wake_.valid() ||
        !sender->thread_.start(&PortSender::run, sender.get())) {
        return nullptr;
    }
    return sender;
}

PortSender::~PortSender() {
    stopping_.store(true, std::memory_order_release);
    wake_.signal();
    thread_.join();
}

bool PortSender::tryPush(const protocol::OutgoingMessage& message) noexcept {
    if (message.empty()) {
        return true;
    }
    if (!queue_.tryPush(message)) {
        return false;
    }
    wake_.signal();
    return true;
}

void PortSender::run(void* self) noexcept {
    static_cast<PortSender*>(self)->loop();
}

void PortSender::loop() noexcept {
    while (!stopping_.load(std::memory_order_acquire)) {
        const protocol::OutgoingMessage* oldest = queue_.front();
        if (oldest == nullptr) {
            wake_.wait(kIdleWaitSeconds);
            continue;
        }
        const double wait = trySendOldest(*oldest);
        if (wait > 0.0) {
            wake_.wait(wait);
        }
    }
}

double PortSender::trySendOldest(const protocol::OutgoingMessage& message) noexcept {
    pacer_.setUnlimited(usb_.load(std::memory_order_relaxed));
    const std::int64_t now = clock_.now();
    const double elapsed =
        static_cast<double>(now - lastCredited_) / static_cast<double>(clock_.frequency());
    const double needed = secondsUntilCovered(pacer_, message.size());
    if (elapsed < needed) {
        return needed - elapsed;
    }
    // Credited on a copy, in one span, and kept only once the port took the message: a refused
    // message costs no credit. A long quiet spell earns no more than the burst allowance, never
    // a backlog's worth that would then leave faster than the cable.
    plugin::LinkPacer pacer = pacer_;
    pacer.advance(std::min(elapsed, std::max(needed, plugin::LinkPacer::kBurstSeconds)));
    if (!pacer.trySpend(message.size())) {
        return kRefusedWaitSeconds;
    }
    if (!port_.send(message.bytes())) {
        return kRefusedWaitSeconds;
    }
    pacer_ = pacer;
    lastCredited_ = now;
    queue_.pop();
    sent_.fetch_add(1, std::memory_order_release);
    return 0.0;
}

} // namespace halyard::ports
