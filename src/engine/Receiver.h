#pragma once

#include "device/AddressMap.h"
#include "device/DataSetDecoder.h"
#include "device/FetchPlan.h"
#include "device/Indices.h"
#include "device/RolandVSynthXT.h"
#include "engine/FetchJob.h"
#include "params/ParameterValueStatus.h"
#include "ports/SpscQueue.h"
#include "protocol/OutgoingMessage.h"
#include "protocol/RolandFactory.h"

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

namespace halyard::engine {

// One value the instrument reported.
struct ReceivedValue {
    std::uint32_t index;
    std::uint32_t value;
};

// Reads what the instrument sends and fetches its state on request.
//
// Incoming data sets are decoded on the audio thread, where processEvents delivers them, into a
// fixed inbox of decoded values; whoever holds the delivery's lock applies them (Delivery
// drains the inbox in the audio block), so no thread waits and nothing allocates. The inbox is
// the project's single-producer single-consumer ring: the audio thread fills it, the lock holder
// empties it.
//
// A fetch is a list of data requests, one per block of the address map (setup, system blocks,
// every block of the selected patch); the delivery sends them paced like every other message and
// a FetchJob follows the replies to show the progress in "Int: Receive".
//
// Threads. The job belongs to the audio thread: `take` counts answers into it without the lock,
// and the block step sends its requests and moves its state on under the lock. A host thread
// never touches it: `start` only asks for a fetch (a counter the audio thread compares with the
// starts it has begun), and the audio thread's next `nextRequest` begins it. The state and share
// the text shows are atomics the audio thread publishes; until an asked-for fetch has begun the
// text already reads "Receiving 0%".
class Receiver final : public params::StatusText, private device::DataSetSink {
public:
    using State = engine::FetchJob::State;

    Receiver(const device::RolandVSynthXT& device, const protocol::RolandFactory& factory);

    // [audio thread] Takes one whole system-exclusive message. Answers false when it is not the
    // instrument's (to be passed on as ordinary MIDI); a message of ours is consumed, and a bad
    // one changes nothing.
    bool take(std::span<const std::uint8_t> message, std::int64_t now) noexcept;

    // [any thread] Whether decoded values wait in the inbox.
    [[nodiscard]] bool hasInbox() const noexcept { return !inbox_.empty(); }
    // [audio thread, under the delivery lock] Moves up to `out.size()` decoded values out of the
    // inbox, oldest first.
    std::size_t drain(std::span<ReceivedValue> out) noexcept;

    // [host thread, under the delivery lock] Asks for a fetch of everything, pressed at `now`;
    // a fetch that runs starts again from its first request.
    void start(std::int64_t now) noexcept;
    // [audio thread, under the delivery lock] Begins the fetch `start` asked for, its patch
    // blocks at `patchBase` (a running fetch keeps the patch it began with), and writes its next
    // data request; false when none is left.
    bool nextRequest(std::uint32_t patchBase, protocol::OutgoingMessage& out) noexcept;
    // [audio thread, under the delivery lock] The request `nextRequest` wrote has left.
    void requestSent(std::int64_t now) noexcept;
    // [audio thread, under the delivery lock] Moves the shown state on: Received once every
    // requested byte came; Incomplete or NoAnswer after `timeout` ticks of silence since the
    // last request or answer, once every request has left.
    void tick(std::int64_t now, std::int64_t timeout) noexcept;

    // [any thread] "Off", "Receiving 37%", "Received", "Incomplete 37%" or "No answer".
    int write(std::size_t capacity, char* buffer) const noexcept override;
    // [any thread] Receiving also while an asked-for fetch waits to begin.
    [[nodiscard]] State state() const noexcept;
    // [audio thread, under the delivery lock] Whether an answer to the current or last fetch may
    // still arrive at `now`: while it runs and for `grace` ticks after. A value sent to the
    // instrument after the fetch started may be newer than such an answer.
    [[nodiscard]] bool answersMayArrive(std::int64_t now, std::int64_t grace) const noexcept {
        return fetchStart_ >= 0 && (state() == State::Receiving || now - fetchEnd_ < grace);
    }
    // [audio thread, under the delivery lock] When the host asked for the current or last fetch.
    [[nodiscard]] std::int64_t fetchStart() const noexcept { return fetchStart_; }
    [[nodiscard]] const device::AddressMap& map() const noexcept { return map_; }
    // [any thread] Values the inbox had no room for.
    [[nodiscard]] std::size_t lost() const noexcept {
        return lost_.load(std::memory_order_relaxed);
    }

private:
    // Room for every parameter's value at once: a whole fetch may arrive in one block, before
    // the lock holder drains any of it.
    static constexpr std::uint32_t kInboxSlots =
        std::bit_ceil(static_cast<std::uint32_t>(device::kParameterCount) + 1U);

    void value(std::size_t index, std::uint32_t value) noexcept override;
    void unused(std::uint32_t address, std::span<const std::uint8_t> bytes,
                device::UnusedReason reason) noexcept override;
    [[nodiscard]] bool startAsked() const noexcept {
        return startsAsked_.load(std::memory_order_acquire) !=
               startsBegun_.load(std::memory_order_acquire);
    }
    void publish(std::int64_t now) noexcept;

    const device::RolandVSynthXT& device_;
    const protocol::RolandFactory& factory_;
    device::AddressMap map_;
    device::FetchPlan plan_; // setup, system and the selected patch
    device::DataSetDecoder decoder_;

    ports::SpscQueue<ReceivedValue, kInboxSlots> inbox_;
    std::atomic<std::size_t> lost_{0};

    engine::FetchJob job_;                      // [audio thread]
    std::atomic<std::uint32_t> startsAsked_{0}; // counted by `start`
    std::atomic<std::uint32_t> startsBegun_{0}; // counted by the audio thread
    std::atomic<std::int64_t> askedAt_{-1};     // the time of the last `start`
    std::int64_t fetchStart_ = -1;              // [audio thread, under the delivery lock]
    std::int64_t fetchEnd_ = 0;                 // [audio thread, under the delivery lock]
    std::atomic<State> state_{State::Off};      // published by the audio thread
    std::atomic<std::uint32_t> percent_{0};     // published by the audio thread
};

} // namespace halyard::engine
