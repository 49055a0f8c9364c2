/*
 * Delivers events to a host's list and carries refused ones over to later blocks. Each block
 * starts with begin, which compacts the backlog and frees the rest of the pool; sendWaiting then
 * retries that backlog. send delivers directly only while nothing waits, and otherwise goes
 * through wait, which copies unpooled bytes with keep.
 */
#include "formats/vst3/EventOutbox.h"

#include <algorithm>
#include <cstring>

namespace halyard::formats::vst3 {

namespace {

bool isData(const abi::Event& event) noexcept {
    return event.type == abi::EventType::Data;
}

} // namespace

void EventOutbox::begin(std::int32_t frames) noexcept {
    frames_ = std::max(frames, 0);
    lastOffset_ = 0;
    // The waiting events are moved to the front of the list, their bytes to the front of the
    // pool: each moves down or stays, in order, so nothing is overwritten before it moved.
    std::size_t used = 0;
    for (std::size_t i = 0; i < waitingCount_; ++i) {
        abi::Event& event = waiting_[waitingFirst_ + i];
        if (isData(event) && event.data.size > 0) {
            std::memmove(&pool_[used], event.data.bytes, event.data.size);
            event.data.bytes = &pool_[used];
            used += event.data.size;
        }
        waiting_[i] = event;
    }
    waitingFirst_ = 0;
    poolUsed_ = used;
}

bool EventOutbox::sendWaiting(abi::IEventList* list) noexcept {
    while (waitingCount_ > 0 && list != nullptr && frames_ > 0) {
        abi::Event& event = waiting_[waitingFirst_];
        event.sampleOffset = 0;
        if (list->addEvent(&event) != abi::kResultOk) {
            break;
        }
        // The sent slot is not reused until begin moves the list to the front.
        ++waitingFirst_;
        --waitingCount_;
    }
    return waitingCount_ == 0;
}

bool EventOutbox::keep(abi::Event& event) noexcept {
    if (!isData(event) || event.data.size == 0) {
        return true;
    }
    if (event.data.bytes == nullptr || kPoolBytes - poolUsed_ < event.data.size) {
        return false;
    }
    std::memcpy(&pool_[poolUsed_], event.data.bytes, event.data.size);
    event.data.bytes = &pool_[poolUsed_];
    poolUsed_ += event.data.size;
    return true;
}

void EventOutbox::send(abi::IEventList* list, abi::Event event, bool pooled) noexcept {
    event.busIndex = 0;
    event.ppqPosition = 0.0;
    // One refusal makes the block's later events wait too, so none overtakes it.
    if (waitingCount_ == 0 && list != nullptr && frames_ > 0) {
        // With 64 frames and a last offset of 10, offset 5 becomes 10 and 80 becomes 63.
        event.sampleOffset = std::clamp(event.sampleOffset, lastOffset_, frames_ - 1);
        if (list->addEvent(&event) == abi::kResultOk) {
            lastOffset_ = event.sampleOffset;
            return;
        }
    }
    wait(event, pooled);
}

void EventOutbox::wait(abi::Event event, bool pooled) noexcept {
    // Capacity is tested first, so an event dropped for want of a slot takes no pool bytes.
    if (waitingFirst_ + waitingCount_ >= kWaitingCapacity || (!pooled && !keep(event))) {
        return;
    }
    waiting_[waitingFirst_ + waitingCount_] = event;
    ++waitingCount_;
}

} // namespace halyard::formats::vst3
