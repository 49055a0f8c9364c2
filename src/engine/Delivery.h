#pragma once

#include "device/RolandVSynthXT.h"
#include "engine/Receiver.h"
#include "engine/SpinLock.h"
#include "platform/TickClock.h"
#include "ports/LinkPacer.h"
#include "protocol/OutgoingMessage.h"
#include "protocol/RolandFactory.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace halyard::engine {

// Gets every host change to the instrument, latest value first, and no faster than the link and
// the instrument take it.
//
// A change is stored at once (the host reads it back) and its parameter gets a waiting place:
// the integer to send and the address qualifier it was made for (the patch base of a patch
// parameter, the controller number of a performance control). The audio block sends what is
// due: a place whose parameter's interval has passed since its last send, whose integer differs
// from the one the instrument last received there, and for which the link has credit. A newer
// change replaces the waiting integer, so one parameter never holds more than one place and the
// backlog is bounded by the parameter count: nothing is dropped.
//
// A change for a different address than the one its parameter waits for ("Patch Select" moved,
// or a controller assignment changed) must not move the waiting value: that value is sealed into
// a second queue with the address it was made for, and the place takes the new change.
//
// Threads. `change` may arrive on any host thread, even two at once; it takes `lock_`, a spin
// lock held for one change. The audio thread (`collect`) takes the same lock only with a
// try-lock: when the parameter thread holds it, the block sends nothing and the next block
// tries again; nothing is lost, a message is only a block later. All waiting state is touched
// only under the lock, so it needs no atomics of its own; the stored parameter values are atomic
// words because host threads read them without the lock. The pacer belongs to the audio thread.
//
// Values the instrument reported (the receiver's inbox) are applied here too, under the same
// lock: each becomes the parameter's stored value and the integer the instrument is known to
// hold, so nothing is sent back for it. A parameter whose host change still waits keeps that
// change: it is newer than what the instrument reported.
class Delivery {
public:
    static constexpr std::size_t kMaxMessagesPerBlock = 255;
    static constexpr std::size_t kMaxAppliedPerBlock = 256;
    static constexpr float kDefaultSampleRate = 44100.0F;

    // A received value that changed a parameter, for the host to hear of.
    struct Applied {
        std::uint32_t index;
        float normalized;
    };

    Delivery(device::RolandVSynthXT& device, const protocol::RolandFactory& factory,
             const platform::TickClock& clock, Receiver& receiver);

    // [any host thread] Stores the host's value of parameter `index` (inside the list; the value
    // in 0..1) and schedules what it must send.
    void change(std::size_t index, float normalized) noexcept;

    // [dispatcher thread] The rate the host runs blocks at; the link's budget per block follows
    // from it. Values that are not positive are ignored.
    void setSampleRate(float sampleRate) noexcept;

    // [audio thread] Writes into `out` the messages that leave in a block of `frames` frames, in
    // order, and answers their count. Never waits.
    std::size_t collect(std::int32_t frames, std::span<protocol::OutgoingMessage> out) noexcept;

    // [audio thread] The received values that changed a parameter in the last `collect`.
    [[nodiscard]] std::span<const Applied> applied() const noexcept {
        return {applied_.data(), appliedCount_};
    }

    // [parameter thread, tests] Places and sealed values still waiting.
    [[nodiscard]] std::size_t waiting() const noexcept;

private:
    // One parameter's delivery state.
    struct Place {
        std::int64_t lastSend = 0; // clock ticks of the last send
        std::uint32_t value = 0;   // the integer waiting to be sent
        std::uint32_t base = 0;    // its address qualifier
        std::uint32_t sentValue = 0;
        std::uint32_t sentBase = 0;
        std::uint32_t followBase = 0; // see kFollowUp
        std::int32_t next = -1;       // the next waiting place, in the order they began to wait
        std::uint8_t flags = 0;
    };
    static constexpr std::uint8_t kWaiting = 0x01;
    static constexpr std::uint8_t kForce = 0x02;    // send even when the instrument has it
    static constexpr std::uint8_t kSent = 0x04;     // sentValue and sentBase are known
    static constexpr std::uint8_t kFollowUp = 0x08; // the parameter's current value waits behind
                                                    // this place, for `followBase`
    static constexpr std::uint8_t kFollowForce = 0x10;

    // A value sealed with the address it was made for.
    struct Sealed {
        std::uint32_t index;
        std::uint32_t value;
        std::uint32_t base;
        bool force;
        bool done;
    };

    void changeControl(std::size_t index, float normalized) noexcept;
    void sendAll() noexcept;
    // Gives parameter `index` a waiting place for `value` at `base`.
    void schedule(std::size_t index, std::uint32_t value, std::uint32_t base, bool force) noexcept;
    void append(std::size_t index) noexcept;
    // The address qualifier a change of parameter `index` is made for now; false when the
    // parameter sends nothing (a performance control without a controller setting).
    bool qualifier(std::size_t index, std::uint32_t& base) const noexcept;
    // Writes the message of `value` for parameter `index` at `base`; false when there is none.
    bool build(std::size_t index, std::uint32_t value, std::uint32_t base,
               protocol::OutgoingMessage& out) const noexcept;

    enum class Outcome : std::uint8_t { Sent, Dropped, NotDue, NoCredit };
    // [audio thread, under the lock] Tries to send one waiting value.
    Outcome offer(std::size_t index, std::uint32_t value, std::uint32_t base, bool force,
                  std::int64_t now, protocol::OutgoingMessage& out) noexcept;
    void collectSealed(std::int64_t now, std::span<protocol::OutgoingMessage> out,
                       std::size_t& count, bool& stop) noexcept;
    void collectPlaces(std::int64_t now, std::span<protocol::OutgoingMessage> out,
                       std::size_t& count, bool& stop) noexcept;
    void collectRequests(std::int64_t now, std::span<protocol::OutgoingMessage> out,
                         std::size_t& count, bool stop) noexcept;
    // Applies what the instrument reported; fills `applied_`.
    void applyReceived(std::int64_t now) noexcept;

    device::RolandVSynthXT& device_;
    const protocol::RolandFactory& factory_;
    const platform::TickClock& clock_;
    Receiver& receiver_;

    mutable SpinLock lock_;
    std::vector<Place> places_;
    std::int32_t head_ = -1;
    std::int32_t tail_ = -1;
    std::size_t placesWaiting_ = 0;
    // A ring of sealed values, oldest first; entries sent out of order are marked done and
    // skipped until they reach the head.
    std::vector<Sealed> sealed_;
    std::size_t sealedHead_ = 0;
    std::size_t sealedCount_ = 0;

    // Whether anything waits, so that a block with nothing to send reads no clock and takes no
    // lock. Written under the lock; a change that lands just after the audio thread read it is
    // seen by the next block.
    std::atomic<bool> anyWaiting_{false};
    std::atomic<float> sampleRate_{kDefaultSampleRate};
    ports::LinkPacer pacer_;                                    // [audio thread]
    std::array<ReceivedValue, kMaxAppliedPerBlock> received_{}; // [audio thread]
    std::array<Applied, kMaxAppliedPerBlock> applied_{};        // [audio thread]
    std::size_t appliedCount_ = 0;
};

} // namespace halyard::engine
