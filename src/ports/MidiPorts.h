#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halyard::ports {

enum class OpenStatus {
    Open,       // the port is connected and carries what is sent
    NoSuchPort, // no port's name matches
    Busy,       // the port exists but another program holds it
    Error,      // the MIDI system refused or did not answer
};

[[nodiscard]] const char* describe(OpenStatus status) noexcept;

// An open output port; closing is destruction.
class MidiOutput {
public:
    MidiOutput() = default;
    virtual ~MidiOutput() = default;
    MidiOutput(const MidiOutput&) = delete;
    MidiOutput& operator=(const MidiOutput&) = delete;
    MidiOutput(MidiOutput&&) = delete;
    MidiOutput& operator=(MidiOutput&&) = delete;

    // [port thread] Sends one complete message (a system-exclusive message whole). Answers
    // false when the port could not take it now, having sent none of it: the caller keeps it
    // and tries again. One thread sends at a time.
    virtual bool send(std::span<const std::uint8_t> message) noexcept = 0;
    // [any thread, immutable] The full name of the port it is connected to.
    [[nodiscard]] virtual const std::string& name() const noexcept = 0;
};

// An open input port. It calls its handler until it is destroyed; once the destructor returns,
// no call is running or will come.
class MidiInput {
public:
    MidiInput() = default;
    virtual ~MidiInput() = default;
    MidiInput(const MidiInput&) = delete;
    MidiInput& operator=(const MidiInput&) = delete;
    MidiInput(MidiInput&&) = delete;
    MidiInput& operator=(MidiInput&&) = delete;

    // [any thread, immutable]
    [[nodiscard]] virtual const std::string& name() const noexcept = 0;
};

// [port thread] One complete message as it arrived (a system-exclusive message whole, from
// F0 to F7). The bytes are valid during the call only. Must not throw, and should return soon:
// with JACK it runs on JACK's real-time process thread (WinMM's callback thread on Windows,
// RtMidi's reading thread with ALSA), so copy the bytes out and decode elsewhere.
using MessageHandler = std::function<void(std::span<const std::uint8_t> message)>;

template <class Port> struct Opened {
    OpenStatus status = OpenStatus::Error;
    std::unique_ptr<Port> port; // set exactly when status is Open
};

// The MIDI ports of this machine. Ports are named by their full name or by any part of it,
// compared without regard to case (see `findPort`). Nothing here throws; use it from one
// thread at a time (the ports it opens are independent of it and of each other, and may
// outlive it).
class MidiPorts {
public:
    MidiPorts() = default;
    virtual ~MidiPorts() = default;
    MidiPorts(const MidiPorts&) = delete;
    MidiPorts& operator=(const MidiPorts&) = delete;
    MidiPorts(MidiPorts&&) = delete;
    MidiPorts& operator=(MidiPorts&&) = delete;

    // The names of the ports one can send to, and receive from; empty when there are none or
    // the MIDI system does not answer.
    [[nodiscard]] virtual std::vector<std::string> outputs() noexcept = 0;
    [[nodiscard]] virtual std::vector<std::string> inputs() noexcept = 0;

    virtual Opened<MidiOutput> openOutput(std::string_view name) noexcept = 0;
    virtual Opened<MidiInput> openInput(std::string_view name, MessageHandler handler) noexcept = 0;
};

// This machine's MIDI system: RtMidi (JACK, else the ALSA sequencer) on Linux, WinMM on Windows.
// Null only when memory ran out; without a MIDI system it lists nothing and opens nothing.
std::unique_ptr<MidiPorts> openSystemPorts() noexcept;

} // namespace halyard::ports
