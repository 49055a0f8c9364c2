#include "formats/vst3/GestureQueue.h"

namespace halyard::formats::vst3 {

bool GestureQueue::push(const Gesture& gesture, std::uint32_t keepFree) noexcept {
    if (ring_.room() > keepFree && ring_.tryPush(gesture)) {
        return true;
    }
    return false;
}

void GestureQueue::pushHeld(std::uint32_t keepFree) noexcept {
    if (held_ && push(*held_, keepFree)) {
        held_.reset();
    }
}

void GestureQueue::begin(std::uint32_t index) noexcept {
    pushHeld(1);
    if (held_) {
        held_.reset(); // a value of a gesture that ended without room; its end is lost too
        lost_.fetch_add(1, std::memory_order_relaxed);
    }
    // A begin keeps a place free for its end.
    if (!push({Gesture::Kind::Begin, index, 0.0F}, 1)) {
        lost_.fetch_add(1, std::memory_order_relaxed);
    }
}

void GestureQueue::perform(std::uint32_t index, float value) noexcept {
    if (held_ && held_->index != index) {
        pushHeld(1);
        if (held_) {
            held_.reset();
            lost_.fetch_add(1, std::memory_order_relaxed);
        }
    }
    held_ = Gesture{Gesture::Kind::Perform, index, value};
    pushHeld(kReservedForEnds);
}

void GestureQueue::end(std::uint32_t index) noexcept {
    pushHeld(1);
    if (held_) {
        held_.reset();
        lost_.fetch_add(1, std::memory_order_relaxed);
    }
    if (!push({Gesture::Kind::End, index, 0.0F}, 0)) {
        lost_.fetch_add(1, std::memory_order_relaxed);
    }
}

} // namespace halyard::formats::vst3
