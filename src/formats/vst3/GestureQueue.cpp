#include "formats/vst3/GestureQueue.h"

namespace halyard::formats::vst3 {

void GestureQueue::pushHeld(std::uint32_t keepFree) noexcept {
    if (held_ && push(*held_, keepFree)) {
        held_.reset();
    }
}

void GestureQueue::begin(std::uint32_t index) noexcept {
    // A value held from an earlier gesture of another parameter goes first (its end already
    // went in with room to spare, so there is room for it).
    pushHeld(0);
    held_.reset();
    if (!push({Gesture::Kind::Begin, index, 0.0F}, 2)) {
        leftOut_ = index;
        lost_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    leftOut_.reset();
}

void GestureQueue::perform(std::uint32_t index, float value) noexcept {
    if (leftOut_ == index) {
        return;
    }
    if (held_ && held_->index != index) {
        pushHeld(0);
    }
    held_ = Gesture{Gesture::Kind::Perform, index, value};
    pushHeld(kReservedForEnds);
}

void GestureQueue::end(std::uint32_t index) noexcept {
    if (leftOut_ == index) {
        leftOut_.reset();
        return;
    }
    if (held_ && held_->index == index) {
        pushHeld(1);
    }
    if (!push({Gesture::Kind::End, index, 0.0F}, 0)) {
        lost_.fetch_add(1, std::memory_order_relaxed);
    }
}

} // namespace halyard::formats::vst3
