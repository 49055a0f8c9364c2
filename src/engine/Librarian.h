#pragma once

#include "device/AddressMap.h"
#include "engine/LibraryFetch.h"
#include "protocol/OutgoingMessage.h"
#include "protocol/RolandFactory.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

namespace halyard::engine {

// The plug-in's side of a library fetch: the editor asks for the names or a patch, the audio
// thread's block step sends the requests (through the engine's one lane of fetches, like
// "Receive") and catches the answers as they arrive in the MIDI input, and the editor takes the
// result once the fetch has ended.
//
// Threads. The fetch (requests, counting, the names and the patch image that the answers fill)
// belongs to one thread at a time, handed over by `phase`, an atomic the two sides move on:
//   Idle    the editor thread's: it may ask.
//   Asked   the editor thread wrote what it asks for, then published Asked (release); the audio
//           thread takes it (acquire) by moving it to Running.
//   Running the audio thread's: it sends, counts and fills, and publishes the percent.
//   Done    the audio thread wrote the last byte and the outcome, then published Done (release);
//           the editor thread reads the result (acquire) and gives it back with `release`.
// Asked moves to Running or back to Idle (a cancel) by compare-and-exchange, so exactly one side
// wins. A cancel of a running fetch is a flag the audio thread reads; it ends the fetch Off. The
// storage is made on the editor thread at the first ask, before Asked is published, so a plug-in
// that never uses the library holds none. Nothing on the audio thread allocates, locks or waits.
class Librarian {
public:
    enum class Phase : std::uint8_t { Idle, Asked, Running, Done };

    Librarian(const device::AddressMap& map, const protocol::RolandFactory& factory) noexcept
        : map_(map), factory_(factory) {}

    // [editor thread] Asks for a fetch of the user patches' names, or of the patch `selection`
    // ("Patch Select" value). False when a fetch is asked, runs or waits to be released, or the
    // memory for it could not be had.
    bool askNames() noexcept;
    bool askPatch(std::uint32_t selection) noexcept;
    // [editor thread] Ends an asked or running fetch: an asked one goes back to Idle at once, a
    // running one ends Done with the outcome Off in the audio thread's next block.
    void cancel() noexcept;
    // [any thread]
    [[nodiscard]] Phase phase() const noexcept { return phase_.load(std::memory_order_acquire); }
    // [any thread] The share of the requested bytes that came, as FetchJob::percent.
    [[nodiscard]] std::uint32_t percent() const noexcept {
        return percent_.load(std::memory_order_relaxed);
    }
    // [editor thread, once Done] What came, and how the fetch ended (Received, Incomplete,
    // NoAnswer, or Off when cancelled).
    [[nodiscard]] const LibraryFetch& result() const noexcept { return *fetch_; }
    [[nodiscard]] FetchJob::State outcome() const noexcept { return outcome_; }
    // [editor thread, once Done] The result is read: the next fetch may be asked.
    void release() noexcept;

    // [audio thread] Whether a fetch waits for the lane or holds it.
    [[nodiscard]] bool wantsLane() const noexcept {
        const Phase now = phase_.load(std::memory_order_relaxed);
        return now == Phase::Asked || now == Phase::Running;
    }
    // [audio thread] Whether a fetch holds the lane.
    [[nodiscard]] bool running() const noexcept {
        return phase_.load(std::memory_order_relaxed) == Phase::Running;
    }
    // [audio thread] Takes one whole system-exclusive message: a data set counts and is kept
    // while a fetch runs. Never consumes anything (the receiver judges what is ours).
    void take(std::span<const std::uint8_t> message, std::int64_t now) noexcept;
    // [audio thread, under the delivery lock] Begins an asked fetch and writes its next data
    // request, when one may leave at `now` (`frequency`: the clock's ticks per second); false
    // when none may.
    bool nextRequest(std::int64_t now, std::int64_t frequency,
                     protocol::OutgoingMessage& out) noexcept;
    // [audio thread, under the delivery lock] The request `nextRequest` wrote has left.
    void requestSent(std::int64_t now) noexcept;
    // [audio thread, under the delivery lock] Ends a cancelled fetch, moves the state on (its
    // silence timeout) and publishes the percent, and Done once it ended.
    void tick(std::int64_t now, std::int64_t frequency) noexcept;

private:
    enum class Ask : std::uint8_t { Names, Patch };

    bool ask(Ask what, std::uint32_t selection) noexcept;
    void finish(FetchJob::State outcome) noexcept;

    const device::AddressMap& map_;
    const protocol::RolandFactory& factory_;
    std::unique_ptr<LibraryFetch> fetch_; // made at the first ask, then kept
    Ask asked_ = Ask::Names;              // written before Asked is published
    std::uint32_t askedSelection_ = 0;
    FetchJob::State outcome_ = FetchJob::State::Off; // written before Done is published
    std::atomic<Phase> phase_{Phase::Idle};
    std::atomic<bool> cancel_{false};
    std::atomic<std::uint32_t> percent_{0};
};

} // namespace halyard::engine
