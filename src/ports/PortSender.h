#pragma once

#include "platform/Event.h"
#include "platform/Thread.h"
#include "platform/TickClock.h"
#include "ports/LinkBudget.h"
#include "ports/MidiPorts.h"
#include "ports/SpscQueue.h"
#include "protocol/OutgoingMessage.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

namespace halyard::ports {

// Carries complete messages from the audio thread to an output port. The audio thread copies a
// message into a fixed lock-free ring (`tryPush`: no allocation, no lock, never waits); they
// leave it in order, paced to the link (LinkPacer: a 5-pin DIN cable's byte rate or none on USB,
// and the spacing of bulk packets on both). A message leaves the ring only once the port has
// taken it, so a port that stalls or refuses loses nothing: the ring fills and `tryPush` answers
// false, and the caller holds its message back.
//
// Who takes them out depends on the port. A port with a real-time cycle of its own (JACK) drives
// the ring itself (MidiOutput::drive): its cycle takes what fits and paces on its own time, and
// no thread of ours runs. Any other port gets a sender thread of its own that hands each message
// to the port on the clock's time; it sleeps on an event while the ring is empty and while the
// link is busy. The clock is injected (a manual clock in tests); it must run at wall-clock speed
// for the waits to match it. Destruction stops the thread after the message in hand (so it waits
// for a port that is still taking one), or lets the driving port go; what still waits in the
// ring then is not sent.
class PortSender final : private MessageFeed {
public:
    static constexpr std::uint32_t kCapacity = 1023;

    enum class Link { Din, Usb };

    // Starts the sender; null when it could not be started. `port` and `clock` must outlive the
    // sender.
    static std::unique_ptr<PortSender> start(MidiOutput& port, const platform::TickClock& clock,
                                             Link link) noexcept;

    ~PortSender() override;
    PortSender(const PortSender&) = delete;
    PortSender& operator=(const PortSender&) = delete;
    PortSender(PortSender&&) = delete;
    PortSender& operator=(PortSender&&) = delete;

    // [audio thread] Queues a copy of `message`; false (storing nothing) when the ring is full.
    // An empty message has nothing to send and is accepted as sent.
    bool tryPush(const protocol::OutgoingMessage& message) noexcept;

    // [audio thread] How many more messages `tryPush` takes now.
    [[nodiscard]] std::uint32_t room() const noexcept { return queue_.room(); }
    // [any thread] Paces the messages still to come to a DIN cable, or not at all (USB).
    void setLink(Link link) noexcept {
        usb_.store(link == Link::Usb, std::memory_order_relaxed);
        if (!driven_) {
            wake_.signal();
        }
    }

    // [any thread] How many messages the port has taken so far.
    [[nodiscard]] std::uint64_t sent() const noexcept {
        return sent_.load(std::memory_order_acquire);
    }
    // [any thread] Whether the port takes the messages itself (no sender thread runs).
    [[nodiscard]] bool drivenByPort() const noexcept { return driven_; }

private:
    PortSender(MidiOutput& port, const platform::TickClock& clock, Link link) noexcept;

    // [port thread] The ring as the driving port reads it.
    std::span<const std::uint8_t> front() noexcept override;
    void pop() noexcept override;
    [[nodiscard]] bool unlimited() const noexcept override {
        return usb_.load(std::memory_order_relaxed);
    }

    // [port thread]
    static void run(void* self) noexcept;
    void loop() noexcept;
    // [port thread] Sends the oldest message when the link has room for it; answers how long
    // to wait before trying again (0 when it was sent).
    double trySendOldest(const protocol::OutgoingMessage& message) noexcept;

    MidiOutput& port_;
    SpscQueue<protocol::OutgoingMessage, kCapacity + 1> queue_;
    LinkBudget budget_; // [port thread]
    std::atomic<std::uint64_t> sent_{0};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> usb_{false};
    bool driven_ = false; // set before the sender is handed out, then only read
    platform::Event wake_;
    platform::Thread thread_; // last: it starts after, and is joined before, everything above
};

} // namespace halyard::ports
