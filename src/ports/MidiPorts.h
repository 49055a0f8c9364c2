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
    Open,         // the port is connected and carries what is sent
    NoSuchPort,   // no port's name matches
    Busy,         // the port exists but another program holds it
    Error,        // the MIDI system refused or did not answer
    NoMidiSystem, // no MIDI system runs on this machine (see MidiPorts::missing)
};

[[nodiscard]] const char* describe(OpenStatus status) noexcept;

class MidiPorts;

// What a user reads when the port `wanted` could not be opened as `direction` ("output" or
// "input"), in words one can act on: that there is no MIDI system and what is missing, that no
// port of that name exists and which ones do, or that another program holds it. For tools and
// logs: it lists the ports, so never on the audio thread. Throws only for want of memory.
[[nodiscard]] std::string openFailure(std::string_view direction, std::string_view wanted,
                                      OpenStatus status, MidiPorts& midi);

// Messages an output takes on its own schedule (see MidiOutput::drive): the oldest first, each
// taken once the output has sent it whole. [port thread] Called from the output's one thread.
class MessageFeed {
public:
    MessageFeed() = default;
    virtual ~MessageFeed() = default;
    MessageFeed(const MessageFeed&) = delete;
    MessageFeed& operator=(const MessageFeed&) = delete;
    MessageFeed(MessageFeed&&) = delete;
    MessageFeed& operator=(MessageFeed&&) = delete;

    // The oldest message; empty when none waits.
    [[nodiscard]] virtual std::span<const std::uint8_t> front() noexcept = 0;
    // The oldest message has left.
    virtual void pop() noexcept = 0;
    // Whether the link has no byte limit (USB) rather than a DIN cable's.
    [[nodiscard]] virtual bool unlimited() const noexcept = 0;
};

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

    // [port thread] An output with a real-time cycle of its own (JACK) takes the messages of
    // `feed` itself, in order, paced to the link (ports::LinkPacer) on its own time, each only
    // once its cycle has room for the whole of it: a late cycle delays messages and loses none.
    // Answers false when it does not (the caller then sends with `send`). `drive(nullptr)` stops
    // taking them; once it returns, the feed is not touched again. The feed must outlive the
    // drive.
    virtual bool drive(MessageFeed* feed) noexcept { return feed == nullptr; }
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

    // What a user must start or install when no MIDI system answers ("no JACK server is
    // running, and there is no ALSA sequencer"); null when one does.
    [[nodiscard]] virtual const char* missing() const noexcept { return nullptr; }

    // The names of the ports one can send to, and receive from; empty when there are none or
    // the MIDI system does not answer.
    [[nodiscard]] virtual std::vector<std::string> outputs() noexcept = 0;
    [[nodiscard]] virtual std::vector<std::string> inputs() noexcept = 0;

    virtual Opened<MidiOutput> openOutput(std::string_view name) noexcept = 0;
    virtual Opened<MidiInput> openInput(std::string_view name, MessageHandler handler) noexcept = 0;
};

// This machine's MIDI system: JACK, else the ALSA sequencer on Linux (through RtMidi, with JACK's
// outputs our own); WinMM on Windows. Null only when memory ran out; without a MIDI system it
// lists nothing, opens nothing (NoMidiSystem) and says what is missing. The libraries' own
// complaints (JACK's and ALSA's error messages) are kept off the process's output while it asks
// them: what is missing is said here, in words a user can act on.
std::unique_ptr<MidiPorts> openSystemPorts() noexcept;

} // namespace halyard::ports
