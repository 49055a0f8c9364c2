#include "HostCallback.h"

#include "EventLog.h"

#include <array>
#include <cstdio>
#include <string>
#include <utility>

namespace halyard::host {

using namespace vst;

namespace {

// Length of a MIDI message from its status byte; the event record always holds three bytes.
std::size_t midiLength(std::uint8_t status) {
    switch (status & 0xF0U) {
    case 0xC0:
    case 0xD0:
        return 2;
    case 0xF0:
        return status == 0xF1 || status == 0xF3 ? 2 : status == 0xF2 ? 3 : 1;
    default:
        return 3;
    }
}

void copy(EventLog& log, const VstEvent* event) {
    if (event == nullptr) {
        log.add({0, {}, "event pointer is null"}, false);
        return;
    }
    Event copied{event->deltaFrames, {}, {}};
    bool isSysEx = false;
    if (event->type == kVstMidiType) {
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        const auto status = static_cast<std::uint8_t>(midi->midiData[0]);
        for (std::size_t i = 0; i < midiLength(status); ++i) {
            copied.bytes.push_back(static_cast<std::uint8_t>(midi->midiData[i]));
        }
    } else if (event->type == kVstSysExType) {
        const auto* sysex = reinterpret_cast<const VstMidiSysexEvent*>(event);
        if (sysex->dumpBytes < 0 || (sysex->dumpBytes > 0 && sysex->sysexDump == nullptr)) {
            copied.note = "malformed system exclusive event: dumpBytes " +
                          std::to_string(sysex->dumpBytes) +
                          (sysex->sysexDump == nullptr ? ", no data" : "");
        } else {
            const auto* first = reinterpret_cast<const std::uint8_t*>(sysex->sysexDump);
            copied.bytes.assign(first, first + sysex->dumpBytes);
            isSysEx = true;
        }
    } else {
        copied.note = "event of type " + std::to_string(event->type) + ", " +
                      std::to_string(event->byteSize) + " bytes";
    }
    log.add(std::move(copied), isSysEx);
}

// Copies every event of the record the plug-in hands over; false when the record is malformed or
// a copy failed.
bool receive(EventLog& log, const VstEvents* events) noexcept {
    try {
        if (events == nullptr) {
            log.add({0, {}, "events record is null"}, false);
            return false;
        }
        if (events->numEvents < 0) {
            log.add({0, {}, "events record counts " + std::to_string(events->numEvents)}, false);
            return false;
        }
        // Declared with room for two pointers, allocated with room for all of them.
        vst::VstEvent* const* list = events->events;
        for (std::int32_t i = 0; i < events->numEvents; ++i) {
            copy(log, list[i]);
        }
        return true;
    } catch (...) {
        log.markLost();
        return false;
    }
}

} // namespace

std::intptr_t HALYARD_VSTCALL hostCallback(AEffect* effect, std::int32_t opcode, std::int32_t index,
                                           std::intptr_t /*value*/, void* ptr, float opt) noexcept {
    switch (opcode) {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterAutomate:
        printNotification("automate %d %.6g\n", static_cast<int>(index), static_cast<double>(opt));
        return 0;
    case audioMasterBeginEdit:
        printNotification("begin edit %d\n", static_cast<int>(index));
        return 1;
    case audioMasterEndEdit:
        printNotification("end edit %d\n", static_cast<int>(index));
        return 1;
    case audioMasterProcessEvents:
        // `user` is set right after the entry point returns; events sent before that have no
        // log to go to.
        if (effect == nullptr || effect->user == nullptr) {
            return 0;
        }
        return receive(*static_cast<EventLog*>(effect->user), static_cast<const VstEvents*>(ptr))
                   ? 1
                   : 0;
    default:
        return 0;
    }
}

} // namespace halyard::host
