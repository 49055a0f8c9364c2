#pragma once

#include "vst3/Interfaces.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace halyard::formats::vst3 {

namespace abi = ::halyard::vst3;

// The events one block hands to the host, and those the host's list refused, which go first in
// the next block (at its first frame), so that nothing is lost and the order holds.
//
// A host copies each event record when it is added, but the bytes of a system-exclusive event
// only after the block: they must stay where they are until the next block. Bytes that belong
// to someone else for less long (an echoed input message, which is the host's, or a message
// that waits for another block) are copied into the outbox's own pool. The pool and the list
// of waiting events are sized once, far beyond what a block sends; what would not fit is
// dropped.
//
// [audio thread] Nothing here allocates after construction.
class EventOutbox {
public:
    static constexpr std::size_t kWaitingCapacity = 1024;
    static constexpr std::size_t kPoolBytes = 64 * 1024;

    // Starts a block of `frames` frames. The bytes handed out in the last block are the host's
    // copies now: only the waiting events keep theirs, moved to the front of the pool.
    void begin(std::int32_t frames) noexcept;
    // Hands the waiting events to `list` at the block's first frame, in order, until it refuses
    // one. Answers whether none waits any more.
    bool sendWaiting(abi::IEventList* list) noexcept;
    // Copies the bytes of a data event into the pool and points the event at the copy; false
    // (the event unchanged) when the pool is full.
    bool keep(abi::Event& event) noexcept;
    // Hands `event` to `list` at its frame (moved into the block and never before the last
    // event's), or keeps it waiting behind the events that wait. `pooled`: a data event's bytes
    // lie in the pool already (see keep); otherwise they are copied only if the event waits.
    void send(abi::IEventList* list, abi::Event event, bool pooled) noexcept;

private:
    void wait(abi::Event event, bool pooled) noexcept;

    std::int32_t frames_ = 0;
    std::int32_t lastOffset_ = 0;
    std::size_t waitingFirst_ = 0;
    std::size_t waitingCount_ = 0;
    std::size_t poolUsed_ = 0;
    std::array<abi::Event, kWaitingCapacity> waiting_{};
    std::array<std::uint8_t, kPoolBytes> pool_{};
};

} // namespace halyard::formats::vst3
