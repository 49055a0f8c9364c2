#pragma once

#include "ports/SpscQueue.h"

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
// The ring is one single-producer single-consumer ring (ports::SpscQueue). A burst that would
// fill it (the interface thread stalled while the user drags) must not lose a gesture's end,
// nor its last value: a value is taken only while more than kReservedForEnds places are free;
// otherwise it waits as the one held value, replaced by each newer value of the same
// parameter, and goes in before the next begin or end. Only when even the reserved places are
// gone is a step lost, and counted.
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

    // [any thread] Steps lost for want of room, since the queue was made.
    [[nodiscard]] std::size_t lost() const noexcept {
        return lost_.load(std::memory_order_relaxed);
    }

private:
    // [editor thread] Puts `gesture` in when more than `keepFree` places are free.
    bool push(const Gesture& gesture, std::uint32_t keepFree) noexcept;
    void pushHeld(std::uint32_t keepFree) noexcept;

    ports::SpscQueue<Gesture, kSlots> ring_;
    std::optional<Gesture> held_; // [editor thread]
    std::atomic<std::size_t> lost_{0};
};

} // namespace halyard::formats::vst3
