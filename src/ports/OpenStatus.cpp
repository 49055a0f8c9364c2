#include "ports/MidiPorts.h"

namespace halyard::ports {

const char* describe(OpenStatus status) noexcept {
    switch (status) {
    case OpenStatus::Open:
        return "open";
    case OpenStatus::NoSuchPort:
        return "no such port";
    case OpenStatus::Busy:
        return "busy";
    case OpenStatus::Error:
        return "error";
    case OpenStatus::NoMidiSystem:
        return "no MIDI system";
    }
    return "unknown";
}

} // namespace halyard::ports
