#pragma once

#include "protocol/OutgoingMessage.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace halyard::plugin {

// The ring of 256 message slots between parameter changes and audio blocks; it holds at most 255
// waiting messages (full when one more would make the write index meet the read index).
//
// One producer (the parameter thread, serialized by the effect) and one consumer (the audio
// thread). The producer builds a message straight into the free slot it owns, then publishes it
// by storing `writeIndex_` with release; the consumer loads `writeIndex_` with acquire, so every
// slot below it is complete when seen. The consumer reads the waiting slots in place and hands
// them back by storing `readIndex_` with release once it is done with their bytes; the producer
// loads `readIndex_` with acquire before it reuses a slot. Each slot is touched only by the side
// the two indices give it to, so nothing is locked, copied or allocated.
class OutgoingQueue {
public:
    static constexpr std::uint32_t kSlotCount = 256;
    static constexpr std::uint32_t kCapacity = kSlotCount - 1;

    // [parameter thread] The free slot the next message is built in, or null when 255 wait.
    [[nodiscard]] protocol::OutgoingMessage* beginPush() noexcept;
    // [parameter thread] Publishes the slot that `beginPush` answered.
    void commitPush() noexcept;
    // [parameter thread] Copies a whole message in; answers false (storing nothing) when full.
    bool push(const protocol::OutgoingMessage& message) noexcept;

    // [audio thread] Messages waiting, oldest first.
    [[nodiscard]] std::uint32_t pending() const noexcept;
    // [audio thread] The waiting message `offset` places after the oldest; `offset` < pending().
    [[nodiscard]] const protocol::OutgoingMessage& peek(std::uint32_t offset) const noexcept;
    // [audio thread] Hands the `count` oldest slots back to the producer.
    void release(std::uint32_t count) noexcept;

private:
    static constexpr std::uint32_t wrap(std::uint32_t index) noexcept { return index % kSlotCount; }

    std::array<protocol::OutgoingMessage, kSlotCount> slots_{};
    std::atomic<std::uint32_t> readIndex_{0};
    std::atomic<std::uint32_t> writeIndex_{0};
};

} // namespace halyard::plugin
