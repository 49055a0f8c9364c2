#pragma once

#include "ports/SpscQueue.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace halyard::formats::vst3 {

// One step of an edit gesture in the editor.
struct Gesture {
    enum class Kind : std::uint8_t { Begin, Perform, End };
    Kind kind = Kind::Begin;
    std::uint32_t index = 0;
    float value = 0.0F; // Perform only
};

// Carries the editor's gestures from the editor thread, where the editor makes them, to the
// host's interface thread, the only one a VST 3 host hears them on.
//
// The ring is one single-producer single-consumer ring (ports::SpscQueue). When the interface
// thread stalls while the user drags, the ring must not fill up with values and leave a
// gesture without its end: a begin goes in only with room for a value and an end behind it,
// and a value only while more than kReservedForEnds places stay free. Otherwise a value waits
// as the one held value, replaced by each newer one of its gesture, and goes in before the
// gesture's end. So the host hears whole gestures with their last value; only a gesture whose
// begin found no room is left out entirely, and counted.
class GestureQueue {
public:
    static constexpr std::uint32_t kSlots = 1024;
    static constexpr std::uint32_t kReservedForEnds = 16;

    // [editor thread] The one producer.
    void begin(std::uint32_t index) noexcept;
    void perform(std::uint32_t index, float value) noexcept;
    void end(std::uint32_t index) noexcept;

    // [interface thread] The one consumer: hands every queued step to `sink(const Gesture&)`,
    // oldest first.
    template <class Sink> void drain(Sink&& sink) noexcept {
        while (const Gesture* gesture = ring_.front()) {
            const Gesture copy = *gesture;
            ring_.pop();
            sink(copy);
        }
    }

    // [any thread] Gestures left out for want of room, since the queue was made.
    [[nodiscard]] std::size_t lost() const noexcept {
        return lost_.load(std::memory_order_relaxed);
    }

    // [interface thread] Whether gestures were left out since the last call: the host must then
    // read every value again, since it never heard some of the changes (a whole patch loaded at
    // once is many more gestures than the ring holds).
    [[nodiscard]] bool lostSinceLastAsked() noexcept {
        const std::size_t lost = lost_.load(std::memory_order_relaxed);
        const bool more = lost != lostAsked_;
        lostAsked_ = lost;
        return more;
    }

private:
    // [editor thread] Puts `gesture` in when more than `keepFree` places are free.
    bool push(const Gesture& gesture, std::uint32_t keepFree) noexcept {
        return ring_.room() > keepFree && ring_.tryPush(gesture);
    }
    void pushHeld(std::uint32_t keepFree) noexcept;

    ports::SpscQueue<Gesture, kSlots> ring_;
    // [editor thread]
    std::optional<Gesture> held_;
    std::optional<std::uint32_t> leftOut_; // the gesture whose begin found no room
    std::atomic<std::size_t> lost_{0};
    std::size_t lostAsked_ = 0; // [interface thread]
};

} // namespace halyard::formats::vst3
