/*
 * Keeps copies of what a plug-in sends through the VST 2 host callback, so a test can compare them
 * once the call is over. The constructor publishes its instance through a file-local pointer, the
 * static callback finds it there and files each opcode in its own list, and lines() turns the
 * copied events into text. A call that arrives while no host is current is answered 0 and recorded
 * nowhere.
 */
#include "unit/FakeHost.h"

#include "unit/Hex.h"

namespace halyard::test {

namespace {
FakeHost* gCurrent = nullptr;
} // namespace

FakeHost::FakeHost() {
    gCurrent = this;
}

FakeHost::~FakeHost() {
    gCurrent = nullptr;
}

std::intptr_t FakeHost::callback(vst::AEffect* /*effect*/, std::int32_t opcode, std::int32_t index,
                                 std::intptr_t value, void* ptr, float opt) {
    FakeHost* host = gCurrent;
    if (host == nullptr) {
        return 0;
    }
    switch (opcode) {
    case vst::audioMasterVersion:
        return host->versionAnswer;
    case vst::audioMasterProcessEvents: {
        const auto* record = static_cast<const vst::VstEvents*>(ptr);
        // Counted ahead of the record check, so the total also grows while recording is off.
        host->eventCount += static_cast<std::size_t>(record->numEvents);
        if (!host->record) {
            return 1;
        }
        host->records.push_back(record);
        host->numEvents.push_back(record->numEvents);
        const auto* const* list = record->events;
        for (std::int32_t i = 0; i < record->numEvents; ++i) {
            const vst::VstEvent* event = list[i];
            SeenEvent seen{event->type, event->byteSize, event->deltaFrames, {}};
            if (event->type == vst::kVstSysExType) {
                const auto* sysex = reinterpret_cast<const vst::VstMidiSysexEvent*>(event);
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(sysex->sysexDump);
                // The event holds only a pointer to its dump, so dumpBytes bytes are copied out
                // while the plug-in still owns them.
                seen.bytes.assign(bytes, bytes + sysex->dumpBytes);
            } else if (event->type == vst::kVstMidiType) {
                const auto* midi = reinterpret_cast<const vst::VstMidiEvent*>(event);
                for (const char byte : midi->midiData) {
                    // char may be signed: a status byte 0x90 can read as -112, and the cast turns
                    // it back into 0x90.
                    seen.bytes.push_back(static_cast<std::uint8_t>(byte));
                }
            }
            host->events.push_back(std::move(seen));
        }
        return 1;
    }
    case vst::audioMasterAutomate:
        host->automated.emplace_back(index, opt);
        return 0;
    default:
        host->otherCalls.emplace_back(opcode, value);
        return 0;
    }
}

std::vector<std::string> FakeHost::lines() const {
    std::vector<std::string> result;
    for (const SeenEvent& event : events) {
        result.push_back(std::to_string(event.deltaFrames) + ": " + hex(event.bytes));
    }
    return result;
}

// Empties what was recorded but leaves versionAnswer and record as the test set them.
void FakeHost::clear() {
    events.clear();
    records.clear();
    numEvents.clear();
    otherCalls.clear();
    automated.clear();
    eventCount = 0;
}

} // namespace halyard::test
