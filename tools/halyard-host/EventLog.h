#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halyard::host {

// One event the plug-in emitted, copied out of the plug-in's records.
struct Event {
    std::int32_t deltaFrames;
    std::vector<std::uint8_t> bytes; // empty for an event that is not MIDI
    std::string note;                // what was wrong or unusual, printed after the bytes
};

// What the plug-in emitted since the last print, and every system-exclusive byte of the run.
// It knows no plug-in format: the host callback of a format copies each event in.
class EventLog {
public:
    // Keeps `event`; its bytes also join the system-exclusive bytes when `sysex`. Called inside
    // the plug-in's call, which owns the records only until it returns. May throw (memory).
    void add(Event event, bool sysex);
    // A copy failed (out of memory): some events were not recorded.
    void markLost() noexcept { lost_ = true; }

    // Prints and forgets what arrived since the last call, each line prefixed by `context`.
    void print(const std::string& context);

    [[nodiscard]] const std::vector<std::uint8_t>& sysex() const { return sysex_; }
    [[nodiscard]] bool lost() const { return lost_; }

private:
    std::vector<Event> received_;
    std::vector<std::uint8_t> sysex_;
    bool lost_ = false;
};

// Prints one notification line at once (begin edit, automate, end edit), flushed: a test reads
// them while the host runs, and they may come from a plug-in's editor thread. `format` takes the
// parameter's index and then the value.
void printNotification(const char* format, int index, double value = 0.0) noexcept;

} // namespace halyard::host
