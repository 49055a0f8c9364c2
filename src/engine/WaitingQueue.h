#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace halyard::engine {

// The values that wait to be sent, and the order they leave in.
//
// Each parameter has at most one place: the integer waiting to be sent and the address
// qualifier it was made for (the patch base of a patch parameter, the controller number of a
// performance control). Places are offered in the order they began to wait. A newer change for
// the same qualifier replaces the waiting integer (the latest value wins), so the places are
// bounded by the parameter count and nothing is dropped.
//
// A change for another qualifier than the one its parameter waits for ("Patch Select" moved, or
// a controller assignment changed) must not move the waiting value: that value is sealed, with
// its qualifier, into a ring, and the place takes the new change. Sealed values are offered
// before the places, oldest first, and a place waits while a value sealed out of it still
// waits, so one parameter's values leave in the order they were made. When the ring is full the
// change becomes the place's follow-up instead: it keeps its own value and qualifier and takes
// the place once the place's value has left. A follow-up holds one qualifier; a change for a
// third one while the ring stays full replaces it.
//
// Every value carries a stamp from its owner (the delivery numbers its changes) and a force flag
// (send even when the instrument already holds the value); the queue keeps both with the value
// and merges force flags where values merge.
//
// A bulk packet takes the values of several places at once, out of their order (`waitingFor`,
// `take`): the places form a list linked both ways, so any one leaves at once.
//
// Not shared between threads: the owner guards it (the delivery's lock).
class WaitingQueue {
public:
    // One waiting value, as it is added and as it is offered.
    struct Value {
        std::uint32_t index;
        std::uint32_t value;
        std::uint32_t base;
        std::uint32_t stamp;
        bool force;
    };

    // What becomes of an offered value.
    enum class Verdict : std::uint8_t {
        Gone, // sent, or no longer needed: it leaves the queue
        Kept, // not due yet: it keeps its place, later values are still offered
        Stop, // nothing more leaves now: it and every value after it keep their places
    };

    // Sealed values name their parameter in 16 bits.
    static constexpr std::size_t kMaxParameters = 0xFFFF;

    // Room for `parameters` places (at most kMaxParameters) and as many sealed values.
    explicit WaitingQueue(std::size_t parameters);

    // Adds a change of parameter `change.index` (below the parameter count).
    void add(const Value& change) noexcept;

    // Offers the waiting values in the order they leave: sealed values oldest first, then the
    // places in the order they began to wait, each list looked at for at most `limit` entries.
    // `offer` (Verdict(const Value&)) answers for each.
    template <class Offer> void offer(std::size_t limit, Offer&& offer) noexcept;

    // Whether parameter `index` holds a place.
    [[nodiscard]] bool holds(std::size_t index) const noexcept {
        return (places_[index].flags & kWaiting) != 0;
    }
    // Writes into `out` the value of parameter `index`'s place and answers true when the place
    // waits for `base` and may leave now: no value sealed out of it still waits.
    [[nodiscard]] bool waitingFor(std::size_t index, std::uint32_t base,
                                  Value& out) const noexcept {
        const Place& place = places_[index];
        if ((place.flags & kWaiting) == 0 || place.base != base || place.sealedPending > 0) {
            return false;
        }
        out = valueOf(index);
        return true;
    }
    // The place of `index` (which holds one) left with another place's value: it leaves the
    // list, and its follow-up, if any, takes a new place. Not for the value being offered: its
    // offer answers Gone instead.
    void take(std::size_t index) noexcept { leave(index); }
    [[nodiscard]] bool empty() const noexcept { return placesWaiting_ == 0 && sealedCount_ == 0; }
    // Places and sealed values still waiting.
    [[nodiscard]] std::size_t count() const noexcept;

private:
    struct Place {
        std::uint32_t value = 0;
        std::uint32_t base = 0;
        std::uint32_t stamp = 0;
        std::uint32_t followValue = 0;
        std::uint32_t followBase = 0;
        std::uint32_t followStamp = 0;
        std::int32_t next = -1;          // the next place, in the order they began to wait
        std::int32_t previous = -1;      // the one before
        std::uint16_t sealedPending = 0; // values sealed out of this place that still wait
        std::uint8_t flags = 0;
    };
    static constexpr std::uint8_t kWaiting = 0x01;
    static constexpr std::uint8_t kForce = 0x02;
    static constexpr std::uint8_t kFollowUp = 0x04;
    static constexpr std::uint8_t kFollowForce = 0x08;

    struct Sealed {
        std::uint32_t value;
        std::uint32_t base;
        std::uint32_t stamp;
        std::uint16_t index;
        bool force;
        bool done; // left out of order; skipped until it reaches the head
    };

    void append(std::size_t index) noexcept;
    // Seals the value of `index`'s place; false when the ring is full.
    bool seal(std::size_t index) noexcept;
    // The place of `index` left: it leaves the list, and its follow-up, if any, takes a new place.
    void leave(std::size_t index) noexcept;
    void dropSealedHead() noexcept;
    [[nodiscard]] Value valueOf(std::size_t index) const noexcept {
        const Place& place = places_[index];
        return {static_cast<std::uint32_t>(index), place.value, place.base, place.stamp,
                (place.flags & kForce) != 0};
    }

    std::vector<Place> places_;
    std::int32_t head_ = -1;
    std::int32_t tail_ = -1;
    std::size_t placesWaiting_ = 0;
    std::vector<Sealed> sealed_; // a ring, oldest first
    std::size_t sealedHead_ = 0;
    std::size_t sealedCount_ = 0;
};

template <class Offer> void WaitingQueue::offer(std::size_t limit, Offer&& offer) noexcept {
    bool stop = false;
    const std::size_t capacity = sealed_.size();
    const std::size_t sealedLimit = sealedCount_ < limit ? sealedCount_ : limit;
    for (std::size_t k = 0; k < sealedLimit && !stop; ++k) {
        Sealed& entry = sealed_[(sealedHead_ + k) % capacity];
        if (entry.done) {
            continue;
        }
        switch (offer(Value{entry.index, entry.value, entry.base, entry.stamp, entry.force})) {
        case Verdict::Gone:
            entry.done = true;
            --places_[entry.index].sealedPending;
            break;
        case Verdict::Kept:
            break;
        case Verdict::Stop:
            stop = true;
            break;
        }
    }
    dropSealedHead();

    std::int32_t current = head_;
    for (std::size_t examined = 0; current >= 0 && !stop && examined < limit; ++examined) {
        const auto index = static_cast<std::size_t>(current);
        // A value sealed out of this place is older and leaves first.
        const Verdict verdict =
            places_[index].sealedPending > 0 ? Verdict::Kept : offer(valueOf(index));
        // Read after the offer, which may have taken other places (a packet's), the next one
        // among them.
        const std::int32_t next = places_[index].next;
        if (verdict == Verdict::Stop) {
            stop = true;
        } else if (verdict == Verdict::Gone) {
            leave(index);
        }
        current = next;
    }
}

} // namespace halyard::engine
