/*
 * Stores copied events until print() writes and drops them, and writes edit notifications straight
 * to stdout without storing them.
 */
#include "EventLog.h"

#include <array>
#include <cstdio>
#include <utility>

namespace halyard::host {

void EventLog::add(Event event, bool sysex) {
    if (sysex) {
        // Must come before the move below, which takes the bytes out of `event`.
        sysex_.insert(sysex_.end(), event.bytes.begin(), event.bytes.end());
    }
    received_.push_back(std::move(event));
}

void EventLog::print(const std::string& context) {
    for (const Event& event : received_) {
        std::printf("  %s delta %d:", context.c_str(), static_cast<int>(event.deltaFrames));
        for (const std::uint8_t byte : event.bytes) {
            std::printf(" %02X", static_cast<unsigned>(byte));
        }
        if (!event.note.empty()) {
            std::printf(" %s", event.note.c_str());
        }
        std::printf("\n");
    }
    // The system-exclusive bytes and the lost mark stay: they cover the whole run.
    received_.clear();
}

void printNotification(const char* format, int index, double value) noexcept {
    // A longer line is cut to 63 characters.
    std::array<char, 64> line{};
    std::snprintf(line.data(), line.size(), format, index, value);
    std::fputs(line.data(), stdout);
    std::fflush(stdout);
}

} // namespace halyard::host
