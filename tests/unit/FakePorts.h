#pragma once

#include "ports/MidiPorts.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace halyard::test {

// What the fake MIDI system's ports do, as a test sees it: the messages its output took, a switch
// that makes the output refuse, and the input's handler, which the test calls as a backend
// thread would.
struct FakeWire {
    std::mutex mutex;
    std::vector<std::vector<std::uint8_t>> sent;
    std::atomic<bool> stalled{false};
    ports::MessageHandler input;
    std::atomic<bool> inputOpen{false}; // set once `input` may be called

    std::size_t sentCount() {
        const std::lock_guard<std::mutex> guard(mutex);
        return sent.size();
    }
};

// Polls `done` until it holds or five seconds pass: the port threads answer in their own time.
template <typename Done> bool eventually(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

// Makes `wire` the one the fake system's ports use; it must outlive every port opened on it.
void useWire(FakeWire* wire) noexcept;

// A MIDI system with one output and one input, both "Fake Synth 1": the name "fake" opens them,
// "busy" finds a port another program holds, any other name finds none.
std::unique_ptr<ports::MidiPorts> fakeSystem() noexcept;

// A machine without a MIDI system: it lists nothing, opens nothing and says what is missing.
std::unique_ptr<ports::MidiPorts> absentSystem() noexcept;

} // namespace halyard::test
