#pragma once

#include "Arguments.h"
#include "ports/MidiPorts.h"
#include "ports/PortSender.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace halyard::sysex {

// What the commands that talk to the instrument share (Transfer.cpp, Library.cpp).

// How long a port may refuse messages before a send gives up.
inline constexpr double kStallSeconds = 5.0;
// A send or receive longer than this shows its progress on a terminal.
inline constexpr double kProgressAfterSeconds = 1.0;

// This machine's MIDI system; null (having said why) when it cannot be had.
std::unique_ptr<ports::MidiPorts> systemPorts();
// Says why the MIDI `direction` ("output", "input") `name` did not open.
void reportOpenFailure(const char* direction, const std::string& name, ports::OpenStatus status);

// The data sets of a file's one patch, addressed to the patch `selection` ("Patch Select"
// value) instead of the one it was dumped from; nothing (having said why) when the file holds
// anything but one complete patch (Library.cpp).
std::optional<std::vector<std::vector<std::uint8_t>>>
patchTo(const std::vector<std::vector<std::uint8_t>>& messages, std::uint32_t selection,
        const std::string& path);

inline ports::PortSender::Link linkOf(const Arguments& arguments) {
    return arguments.usb ? ports::PortSender::Link::Usb : ports::PortSender::Link::Din;
}

// "sent 120/512 messages, 38%", rewritten in place on a terminal once the work has taken longer
// than a second; silent elsewhere (a pipe, a log).
class ProgressLine {
public:
    ProgressLine(const char* verb, std::size_t total, const char* unit)
        : verb_(verb), unit_(unit), total_(total), start_(std::chrono::steady_clock::now()),
          terminal_(isatty(STDERR_FILENO) == 1) {}

    void show(std::size_t done) {
        const auto now = std::chrono::steady_clock::now();
        if (!terminal_ || total_ == 0 ||
            std::chrono::duration<double>(now - start_).count() < kProgressAfterSeconds) {
            return;
        }
        const std::size_t percent = done * 100U / total_;
        if (shown_ && percent == lastPercent_ && done != total_) {
            return;
        }
        std::fprintf(stderr, "\r%s %zu/%zu %s, %zu%%", verb_, done, total_, unit_, percent);
        std::fflush(stderr);
        shown_ = true;
        lastPercent_ = percent;
    }
    // Ends the line, so that what follows starts on a fresh one.
    void finish() {
        if (shown_) {
            std::fprintf(stderr, "\n");
            shown_ = false;
        }
    }

private:
    const char* verb_;
    const char* unit_;
    std::size_t total_;
    std::chrono::steady_clock::time_point start_;
    bool terminal_;
    bool shown_ = false;
    std::size_t lastPercent_ = 0;
};

// What the input port delivers, handed from the backend's thread to the main thread. The
// handler holds the lock only to append a copy: a tool may take a lock there, the plug-in never.
class Inbox {
public:
    using Clock = std::chrono::steady_clock;

    void put(std::span<const std::uint8_t> message) {
        {
            const std::lock_guard lock(mutex_);
            messages_.emplace_back(message.begin(), message.end());
        }
        arrived_.notify_one();
    }
    // Waits until a message comes or `until`; answers those that came since the last call.
    std::vector<std::vector<std::uint8_t>> take(Clock::time_point until) {
        std::unique_lock lock(mutex_);
        arrived_.wait_until(lock, until, [&] { return !messages_.empty(); });
        std::vector<std::vector<std::uint8_t>> taken;
        taken.swap(messages_);
        return taken;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::vector<std::uint8_t>> messages_;
};

} // namespace halyard::sysex
