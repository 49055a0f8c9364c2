/*
 * Keeps one place per parameter in a fixed array, strung into a linked list by index, with a ring
 * beside it for older values displaced by a change of qualifier. `add` merges a change, seals the
 * old value or parks the change as a follow-up. The offer loop and `take` remove places through
 * `leave`, which feeds a parked follow-up back into `add`.
 */
#include "engine/WaitingQueue.h"

namespace halyard::engine {

// The ring gets one slot even for zero parameters, since its size is the divisor in the index
// arithmetic.
WaitingQueue::WaitingQueue(std::size_t parameters)
    : places_(parameters < kMaxParameters ? parameters : kMaxParameters),
      sealed_(places_.size() > 0 ? places_.size() : 1) {}

void WaitingQueue::add(const Value& change) noexcept {
    const std::size_t index = change.index;
    Place& place = places_[index];
    const std::uint8_t force = change.force ? kForce : 0;
    if ((place.flags & kWaiting) == 0) {
        place.value = change.value;
        place.base = change.base;
        place.stamp = change.stamp;
        place.flags = static_cast<std::uint8_t>(kWaiting | force);
        append(index);
        return;
    }
    // Runs at most twice: a second pass comes only after a follow-up was promoted, and it finds
    // none left. With the place at base 1, a follow-up at 2, a change for 3 and one free ring
    // slot, 1 is sealed, 2 takes the place and 3 becomes the follow-up.
    for (;;) {
        if (place.base == change.base) {
            place.value = change.value;
            place.stamp = change.stamp;
            // Force is only added here, so an earlier forced change survives an unforced
            // replacement.
            place.flags = static_cast<std::uint8_t>(place.flags | force);
            return;
        }
        const bool following = (place.flags & kFollowUp) != 0;
        if (following && place.followBase == change.base) {
            place.followValue = change.value;
            place.followStamp = change.stamp;
            place.flags =
                static_cast<std::uint8_t>(place.flags | (change.force ? kFollowForce : 0));
            return;
        }
        if (!seal(index)) {
            // No room: the change waits behind the place, for its own qualifier.
            place.followValue = change.value;
            place.followBase = change.base;
            place.followStamp = change.stamp;
            place.flags = static_cast<std::uint8_t>((place.flags & ~kFollowForce) | kFollowUp |
                                                    (change.force ? kFollowForce : 0));
            return;
        }
        if (!following) {
            place.value = change.value;
            place.base = change.base;
            place.stamp = change.stamp;
            // Force is replaced, not merged: the old flag went into the ring with the old value.
            // The place keeps its position in the list.
            place.flags = static_cast<std::uint8_t>((place.flags & ~kForce) | force);
            return;
        }
        // The follow-up is older than the change: it takes the place, and the change is
        // looked at again against it.
        place.value = place.followValue;
        place.base = place.followBase;
        place.stamp = place.followStamp;
        place.flags =
            static_cast<std::uint8_t>((place.flags & ~(kForce | kFollowUp | kFollowForce)) |
                                      ((place.flags & kFollowForce) != 0 ? kForce : 0));
    }
}

bool WaitingQueue::seal(std::size_t index) noexcept {
    // Done entries behind a waiting one still occupy slots, so the ring can be full with fewer
    // values waiting.
    if (sealedCount_ == sealed_.size()) {
        return false;
    }
    Place& place = places_[index];
    sealed_[(sealedHead_ + sealedCount_) % sealed_.size()] = {place.value,
                                                              place.base,
                                                              place.stamp,
                                                              static_cast<std::uint16_t>(index),
                                                              (place.flags & kForce) != 0,
                                                              false};
    ++sealedCount_;
    ++place.sealedPending;
    return true;
}

void WaitingQueue::append(std::size_t index) noexcept {
    const auto at = static_cast<std::int32_t>(index);
    places_[index].next = -1;
    places_[index].previous = tail_;
    if (tail_ >= 0) {
        places_[static_cast<std::size_t>(tail_)].next = at;
    } else {
        head_ = at;
    }
    tail_ = at;
    ++placesWaiting_;
}

void WaitingQueue::leave(std::size_t index) noexcept {
    Place& place = places_[index];
    if (place.previous >= 0) {
        places_[static_cast<std::size_t>(place.previous)].next = place.next;
    } else {
        head_ = place.next;
    }
    if (place.next >= 0) {
        places_[static_cast<std::size_t>(place.next)].previous = place.previous;
    } else {
        tail_ = place.previous;
    }
    --placesWaiting_;
    // The flags are saved and cleared before `add`, so that it finds a free place and appends the
    // follow-up at the tail instead of merging it with the value that left.
    const std::uint8_t flags = place.flags;
    place.flags = 0;
    if ((flags & kFollowUp) != 0) {
        add({static_cast<std::uint32_t>(index), place.followValue, place.followBase,
             place.followStamp, (flags & kFollowForce) != 0});
    }
}

void WaitingQueue::dropSealedHead() noexcept {
    // Stops at the first value still waiting, so a count above zero afterwards means something
    // waits, which `empty` relies on.
    while (sealedCount_ > 0 && sealed_[sealedHead_].done) {
        sealedHead_ = (sealedHead_ + 1) % sealed_.size();
        --sealedCount_;
    }
}

// A follow-up is not counted until it takes the place.
std::size_t WaitingQueue::count() const noexcept {
    std::size_t sealed = 0;
    for (std::size_t k = 0; k < sealedCount_; ++k) {
        if (!sealed_[(sealedHead_ + k) % sealed_.size()].done) {
            ++sealed;
        }
    }
    return placesWaiting_ + sealed;
}

} // namespace halyard::engine
