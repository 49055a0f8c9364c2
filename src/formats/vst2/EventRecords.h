#pragma once

#include "engine/Engine.h"
#include "vst/VstAbi.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace halyard::formats::vst2 {

// An events record of our own, laid out as a VstEvents record with room for as many events as a
// block sends, so that no block allocates one.
struct EventRecord {
    static constexpr std::size_t kCapacity = engine::Engine::kMaxMessagesPerBlock;

    std::int32_t numEvents;
    std::intptr_t reserved;
    std::array<vst::VstEvent*, kCapacity> events;

    [[nodiscard]] vst::VstEvents* record() noexcept {
        return reinterpret_cast<vst::VstEvents*>(this);
    }
};
static_assert(offsetof(EventRecord, events) == offsetof(vst::VstEvents, events),
              "the events record must read as a VstEvents record");

// [audio thread] The events of one block's messages for the host: a system-exclusive event
// points at its message's bytes (which live until the next block), a control change is copied
// into a MIDI event; each is due at its message's frame.
class OutputEvents {
public:
    // The record of `messages`; null when there are none. Valid until the next call.
    vst::VstEvents* build(const engine::HostMessages& messages) noexcept;

private:
    EventRecord list_{};
    std::array<vst::VstMidiSysexEvent, EventRecord::kCapacity> sysex_{};
    std::array<vst::VstMidiEvent, EventRecord::kCapacity> midi_{};
};

// [audio thread] The host's events that go back out when some of its list was consumed: gathered
// in order into a record of our own (the host's record is the host's), handed on whenever it
// fills, so that every event goes back exactly once and in order, however long the list.
class EchoList {
public:
    void clear() noexcept { list_.numEvents = 0; }
    // Adds `event`; a full record is first handed to `send` (void(vst::VstEvents*)).
    template <class Send> void add(vst::VstEvent* event, Send&& send) noexcept {
        if (static_cast<std::size_t>(list_.numEvents) == EventRecord::kCapacity) {
            flush(send);
        }
        list_.events[static_cast<std::size_t>(list_.numEvents++)] = event;
    }
    // Hands what was added since the last hand-over to `send`, if anything.
    template <class Send> void flush(Send&& send) noexcept {
        if (list_.numEvents > 0) {
            send(list_.record());
            list_.numEvents = 0;
        }
    }

private:
    EventRecord list_{};
};

} // namespace halyard::formats::vst2
