#pragma once

#include "device/AddressMap.h"
#include "device/DataSetDecoder.h"
#include "device/FetchPlan.h"
#include "device/RolandVSynthXT.h"
#include "params/ParameterValueStatus.h"
#include "protocol/OutgoingMessage.h"
#include "protocol/RolandFactory.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace halyard::engine {

// One value the instrument reported.
struct ReceivedValue {
    std::uint32_t index;
    std::uint32_t value;
};

// Reads what the instrument sends and fetches its state on request.
//
// Incoming data sets are decoded on the audio thread, where the format hands them over, into a
// fixed inbox of decoded values; whoever holds the delivery's lock applies them (the engine's
// block drains the inbox), so no thread waits and nothing allocates. The inbox has
// one producer (the audio thread) and one consumer at a time (the holder of the delivery's lock):
// its two indices are atomics, stored with release and loaded with acquire.
//
// A fetch is a list of data requests, one per block of the address map (setup, system blocks,
// every block of the selected patch); the delivery sends them paced like every other message and
// this class follows the replies to show the progress in "Int: Receive".
class Receiver final : public params::StatusText, private device::DataSetSink {
public:
    enum class State : std::uint8_t { Off, Receiving, Received, NoAnswer };

    Receiver(const device::RolandVSynthXT& device, const protocol::RolandFactory& factory);

    // [audio thread] Takes one whole system-exclusive message. Answers false when it is not the
    // instrument's (to be passed on as ordinary MIDI); a message of ours is consumed, and a bad
    // one changes nothing.
    bool take(std::span<const std::uint8_t> message, std::int64_t now) noexcept;

    // [any thread] Whether decoded values wait in the inbox.
    [[nodiscard]] bool hasInbox() const noexcept {
        return inboxRead_.load(std::memory_order_relaxed) !=
               inboxWrite_.load(std::memory_order_relaxed);
    }
    // [audio thread, under the delivery lock] Moves up to `out.size()` decoded values out of the
    // inbox, oldest first.
    std::size_t drain(std::span<ReceivedValue> out) noexcept;

    // [host thread, under the delivery lock] Starts a fetch of everything at the current patch
    // base.
    void start(std::int64_t now) noexcept;
    // [audio thread, under the delivery lock] Writes the next data request of the fetch; false when
    // none is left.
    bool nextRequest(std::uint32_t patchBase, protocol::OutgoingMessage& out) const noexcept;
    // [audio thread, under the delivery lock] The request `nextRequest` wrote has left.
    void requestSent(std::int64_t now) noexcept;
    // [audio thread, under the delivery lock] Moves the shown state on: complete, or no answer
    // after `timeout` ticks of silence once every request has left.
    void tick(std::int64_t now, std::int64_t timeout) noexcept;

    // [any thread] "Off", "Receiving 37%", "Received" or "No answer".
    int write(std::size_t capacity, char* buffer) const noexcept override;
    [[nodiscard]] State state() const noexcept { return state_.load(std::memory_order_acquire); }
    // [audio thread, under the delivery lock] Whether an answer to the current or last fetch may
    // still arrive at `now`: while it runs and for `grace` ticks after. A value sent to the
    // instrument after the fetch started may be newer than such an answer.
    [[nodiscard]] bool answersMayArrive(std::int64_t now, std::int64_t grace) const noexcept {
        return fetchStart_ >= 0 && (state() == State::Receiving || now - fetchEnd_ < grace);
    }
    [[nodiscard]] std::int64_t fetchStart() const noexcept { return fetchStart_; }
    [[nodiscard]] const device::AddressMap& map() const noexcept { return map_; }
    // [any thread] Values the inbox had no room for.
    [[nodiscard]] std::size_t lost() const noexcept {
        return lost_.load(std::memory_order_relaxed);
    }

private:
    void value(std::size_t index, std::uint32_t value) noexcept override;
    void unused(std::uint32_t address, std::span<const std::uint8_t> bytes,
                device::UnusedReason reason) noexcept override;

    const device::RolandVSynthXT& device_;
    const protocol::RolandFactory& factory_;
    device::AddressMap map_;
    device::FetchPlan plan_; // setup, system and the selected patch
    device::DataSetDecoder decoder_;

    std::vector<ReceivedValue> inbox_;
    std::atomic<std::size_t> inboxRead_{0};
    std::atomic<std::size_t> inboxWrite_{0};
    std::atomic<std::size_t> lost_{0};

    std::size_t nextRequest_ = 0;      // [any thread, under the delivery lock]
    std::int64_t fetchStart_ = -1;     // [any thread, under the delivery lock]
    std::int64_t fetchEnd_ = 0;        // [any thread, under the delivery lock]
    std::uint32_t requestedBytes_ = 0; // [any thread, under the delivery lock]
    std::atomic<std::uint32_t> receivedBytes_{0};
    std::atomic<std::int64_t> lastActivity_{0};
    std::atomic<State> state_{State::Off};
    std::atomic<std::uint32_t> percent_{0};
};

} // namespace halyard::engine
