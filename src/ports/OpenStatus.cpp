/*
 * Turns the result of opening a MIDI port into text: a short phrase for the status alone, or a
 * whole message for a user. The longer message asks the MidiPorts object for details, so a failed
 * open can tell what is missing or which ports could have been named.
 */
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

std::string openFailure(std::string_view direction, std::string_view wanted, OpenStatus status,
                        MidiPorts& midi) {
    const std::string port = "MIDI " + std::string(direction) + " \"" + std::string(wanted) + "\"";
    switch (status) {
    case OpenStatus::NoMidiSystem: {
        const char* missing = midi.missing();
        return std::string("no MIDI system: ") +
               (missing != nullptr ? missing : "none answers on this machine");
    }
    case OpenStatus::NoSuchPort: {
        // Every direction other than exactly "input" lists the outputs. The word also goes into
        // the text, with an s added for the plural.
        const std::vector<std::string> names =
            direction == "input" ? midi.inputs() : midi.outputs();
        std::string text =
            "no MIDI " + std::string(direction) + " matches \"" + std::string(wanted) + "\"";
        if (names.empty()) {
            return text + "; there is no MIDI " + std::string(direction) + " at all";
        }
        text += "; the " + std::string(direction) + "s are: ";
        // Names A and B come out as "A", "B": only the first goes without the comma.
        for (std::size_t i = 0; i < names.size(); ++i) {
            text += (i > 0 ? ", \"" : "\"") + names[i] + "\"";
        }
        return text;
    }
    case OpenStatus::Busy:
        return "the " + port + " is busy: another program holds it";
    case OpenStatus::Open:
    case OpenStatus::Error:
        break;
    }
    return "cannot open the " + port + ": the MIDI system refused or did not answer";
}

} // namespace halyard::ports
