/*
 * Moves the ring's two indices: the producer calls `beginPush`, fills the slot, then `commitPush`;
 * the consumer calls `pending`, `peek`, then `release`.
 */
#include "plugin/OutgoingQueue.h"

namespace halyard::plugin {

protocol::OutgoingMessage* OutgoingQueue::beginPush() noexcept {
    const std::uint32_t write = writeIndex_.load(std::memory_order_relaxed);
    // With write 255 and read 0, 256 wraps to 0: full, so equal indices can only mean empty.
    if (wrap(write + 1) == readIndex_.load(std::memory_order_acquire)) {
        return nullptr;
    }
    return &slots_[write];
}

void OutgoingQueue::commitPush() noexcept {
    const std::uint32_t write = writeIndex_.load(std::memory_order_relaxed);
    // Fullness is not checked again: a commit after a null `beginPush` would make a full ring read
    // as empty.
    writeIndex_.store(wrap(write + 1), std::memory_order_release);
}

bool OutgoingQueue::push(const protocol::OutgoingMessage& message) noexcept {
    protocol::OutgoingMessage* slot = beginPush();
    if (slot == nullptr) {
        return false;
    }
    *slot = message;
    commitPush();
    return true;
}

std::uint32_t OutgoingQueue::pending() const noexcept {
    const std::uint32_t write = writeIndex_.load(std::memory_order_acquire);
    const std::uint32_t read = readIndex_.load(std::memory_order_relaxed);
    // Once write has wrapped, read 250 and write 4 give 256 - 250 + 4 = 10.
    return write >= read ? write - read : kSlotCount - read + write;
}

const protocol::OutgoingMessage& OutgoingQueue::peek(std::uint32_t offset) const noexcept {
    return slots_[wrap(readIndex_.load(std::memory_order_relaxed) + offset)];
}

void OutgoingQueue::release(std::uint32_t count) noexcept {
    const std::uint32_t read = readIndex_.load(std::memory_order_relaxed);
    // A `count` above `pending()` would carry read past write, and old slots would count as
    // waiting.
    readIndex_.store(wrap(read + count), std::memory_order_release);
}

} // namespace halyard::plugin
