/*
 * Turns one block's outgoing messages into a VstEvents record held in the object's own fixed
 * arrays, so building it allocates nothing. The first byte of a message chooses the kind of event,
 * and the record's pointers lead into those arrays, which the next build overwrites.
 */
#include "formats/vst2/EventRecords.h"

#include "protocol/RolandFactory.h"

namespace halyard::formats::vst2 {

vst::VstEvents* OutputEvents::build(const engine::HostMessages& messages) noexcept {
    if (messages.messages.empty()) {
        return nullptr;
    }
    list_.numEvents = 0;
    list_.reserved = 0;
    const std::size_t count = messages.messages.size() < EventRecord::kCapacity
                                  ? messages.messages.size()
                                  : EventRecord::kCapacity;
    for (std::size_t i = 0; i < count; ++i) {
        const protocol::OutgoingMessage& message = messages.messages[i];
        // Tested before the status byte is read, since an empty message has no byte 0.
        if (message.empty()) {
            continue;
        }
        const std::int32_t delta = messages.frame(i);
        const std::uint8_t status = message.data()[0];
        vst::VstEvent* event = nullptr;
        if (status == protocol::kSysExStart) {
            vst::VstMidiSysexEvent& sysex = sysex_[i];
            sysex = {};
            sysex.type = vst::kVstSysExType;
            sysex.byteSize = static_cast<std::int32_t>(sizeof(vst::VstMidiSysexEvent));
            sysex.deltaFrames = delta;
            sysex.dumpBytes = static_cast<std::int32_t>(message.size());
            // The interface declares the pointer non-const; hosts only read it.
            sysex.sysexDump = const_cast<char*>(reinterpret_cast<const char*>(message.data()));
            event = reinterpret_cast<vst::VstEvent*>(&sysex);
        } else if ((status & 0xF0U) == 0xB0U && message.size() >= 3) {
            // The mask drops the channel: 0xB3 & 0xF0 is 0xB0, so a control change on any channel
            // lands here.
            vst::VstMidiEvent& midi = midi_[i];
            midi = {};
            midi.type = vst::kVstMidiType;
            midi.byteSize = static_cast<std::int32_t>(sizeof(vst::VstMidiEvent));
            midi.deltaFrames = delta;
            for (std::size_t b = 0; b < 3; ++b) {
                midi.midiData[b] = static_cast<char>(message.data()[b]);
            }
            event = reinterpret_cast<vst::VstEvent*>(&midi);
        }
        if (event != nullptr) {
            // Slots follow the message index, the list its own count: with message 1 empty,
            // messages 0 and 2 become events 0 and 1.
            list_.events[static_cast<std::size_t>(list_.numEvents++)] = event;
        }
    }
    return list_.record();
}

} // namespace halyard::formats::vst2
