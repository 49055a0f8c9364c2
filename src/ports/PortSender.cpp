/*
 * Moves messages from a ring to a MIDI output, by one of two routes chosen at the start. Either
 * the port agrees to drive and reads the ring through front and pop, or a thread runs the loop,
 * which waits for a message, asks the budget and sends. Both routes count a message as sent when
 * they pop it, and the destructor ends whichever one is in use.
 */
#include "ports/PortSender.h"

#include <new>

namespace halyard::ports {

namespace {

// How long an idle sender sleeps before it looks again on its own; signals wake it sooner.
constexpr double kIdleWaitSeconds = 1.0;

} // namespace

PortSender::PortSender(MidiOutput& port, const platform::TickClock& clock, Link link) noexcept
    : port_(port), budget_(clock, link == Link::Usb) {
    usb_.store(link == Link::Usb, std::memory_order_relaxed);
}

std::unique_ptr<PortSender> PortSender::start(MidiOutput& port, const platform::TickClock& clock,
                                              Link link) noexcept {
    std::unique_ptr<PortSender> sender(new (std::nothrow) PortSender(port, clock, link));
    if (!sender) {
        return nullptr;
    }
    if (port.drive(sender.get())) {
        sender->driven_ = true;
        return sender;
    }
    if (!sender->wake_.valid() || !sender->thread_.start(&PortSender::run, sender.get())) {
        return nullptr;
    }
    return sender;
}

PortSender::~PortSender() {
    if (driven_) {
        port_.drive(nullptr); // returns once the port's cycle no longer reads the ring
        return;
    }
    // The flag is set before the signal, so the thread that wakes finds it and leaves the loop.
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
    if (!driven_) {
        wake_.signal();
    }
    return true;
}

std::span<const std::uint8_t> PortSender::front() noexcept {
    const protocol::OutgoingMessage* oldest = queue_.front();
    // An empty span can only mean an empty ring, since tryPush stores no empty message.
    return oldest != nullptr ? oldest->bytes() : std::span<const std::uint8_t>();
}

void PortSender::pop() noexcept {
    queue_.pop();
    sent_.fetch_add(1, std::memory_order_release);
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
            // A signal may cut this wait short; the next round asks the budget again, so nothing
            // goes out early.
            wake_.wait(wait);
        }
    }
}

double PortSender::trySendOldest(const protocol::OutgoingMessage& message) noexcept {
    // Read at each attempt, so a setLink from another thread reaches the budget without a lock.
    budget_.setUnlimited(usb_.load(std::memory_order_relaxed));
    const double wait = budget_.wait(message.bytes());
    if (wait > 0.0) {
        return wait;
    }
    if (!budget_.trySend(message.bytes(), [&] { return port_.send(message.bytes()); })) {
        return kRefusedWaitSeconds;
    }
    // Must come after the send: `message` refers to the slot in the ring, which the producer may
    // overwrite once it is popped.
    pop();
    return 0.0;
}

} // namespace halyard::ports
