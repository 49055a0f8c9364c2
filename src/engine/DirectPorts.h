#pragma once

#include "params/ParameterValueStatus.h"
#include "platform/Settings.h"
#include "platform/Thread.h"
#include "platform/TickClock.h"
#include "ports/MidiPorts.h"
#include "ports/PortSender.h"
#include "ports/SpscQueue.h"
#include "protocol/OutgoingMessage.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace halyard::engine {

// The MIDI ports the plug-in opens itself, for hosts that pass no SysEx to or from plug-ins.
//
// The settings name an output and an input port. Opening happens on a thread of its own (a JACK
// connection takes a moment to become live, and the host's thread must not wait for it); until
// it ends, the output is "opening" and the effect's messages wait in the delivery. Once open, the
// audio thread hands each message to the port sender's fixed ring and never waits on the port;
// a port that cannot be opened leaves the effect on the host's MIDI output and says why in
// "Int: MIDI Port".
//
// What arrives at the input port is copied, on the backend's thread, into a fixed ring of whole
// messages that the audio thread reads: the same road as the host's MIDI input from there on.
// The ring (77 KiB) is made only when the settings name an input port: most hosts pass SysEx
// themselves, and their effects never need it.
class DirectPorts final : public params::StatusText {
public:
    enum class State : std::uint8_t { Host, Opening, Open, NoSuchPort, Busy, NoMidiSystem };

    // The longest message the input ring carries: a reply of 256 data bytes and its framing.
    static constexpr std::size_t kMaxInputMessage = 300;
    struct InputMessage {
        std::uint16_t length;
        std::array<std::uint8_t, kMaxInputMessage> bytes;
    };

    // Where the ports come from: this machine's MIDI system, or a test's.
    using System = std::unique_ptr<ports::MidiPorts> (*)() noexcept;

    DirectPorts(const platform::TickClock& clock, System system) noexcept
        : clock_(clock), makeSystem_(system) {}
    ~DirectPorts() override;
    DirectPorts(const DirectPorts&) = delete;
    DirectPorts& operator=(const DirectPorts&) = delete;
    DirectPorts(DirectPorts&&) = delete;
    DirectPorts& operator=(DirectPorts&&) = delete;

    // [interface thread] Opens the ports `settings` name, in the background; nothing when none
    // is named or they were opened before.
    void open(const platform::MidiSettings& settings) noexcept;

    // [audio thread] Whether the effect's messages go to our own port (or wait for it to open)
    // instead of the host.
    [[nodiscard]] bool holdsOutput() const noexcept {
        const State state = state_.load(std::memory_order_acquire);
        return state == State::Opening || state == State::Open;
    }
    // [audio thread] How many messages `send` takes now: none while the port opens.
    [[nodiscard]] std::size_t room() const noexcept;
    // [audio thread] Hands one message to the sender; false when it had no room.
    bool send(const protocol::OutgoingMessage& message) noexcept;
    // [audio thread] Paces what the sender sends to a DIN cable, or not (USB).
    void setUsb(bool usb) noexcept;
    // [audio thread] Calls `take(bytes)` for up to `limit` messages from the input port.
    template <typename Take> void drainInput(std::size_t limit, Take take) noexcept {
        InputRing* ring = input_.load(std::memory_order_acquire);
        for (std::size_t n = 0; ring != nullptr && n < limit; ++n) {
            const InputMessage* message = ring->front();
            if (message == nullptr) {
                return;
            }
            take(std::span<const std::uint8_t>(message->bytes.data(), message->length));
            ring->pop();
        }
    }

    // [any thread] "Host", the output port's name, "Port busy", "No such port", "No MIDI
    // system".
    int write(std::size_t capacity, char* buffer) const noexcept override;
    [[nodiscard]] State state() const noexcept { return state_.load(std::memory_order_acquire); }

private:
    using InputRing = ports::SpscQueue<InputMessage, 256>;

    static void run(void* self) noexcept;
    // [port thread] The opening thread.
    void openPorts() noexcept;
    // [port thread] The input port's own thread.
    void received(std::span<const std::uint8_t> message) noexcept;

    const platform::TickClock& clock_;
    System makeSystem_;
    platform::MidiSettings settings_;
    std::unique_ptr<ports::MidiPorts> system_;
    std::unique_ptr<ports::MidiOutput> output_;
    std::unique_ptr<ports::PortSender> sender_; // set before state_ becomes Open
    std::unique_ptr<ports::MidiInput> input_port_;
    // Made by `open` when an input port is named, before the opener starts; the audio thread
    // reads it through `input_`, published with release.
    std::unique_ptr<InputRing> inputRing_;
    std::atomic<InputRing*> input_{nullptr};
    std::atomic<State> state_{State::Host};
    std::atomic<bool> usb_{false};
    bool started_ = false;
    platform::Thread opener_; // joined first on destruction, before what it opens goes
};

} // namespace halyard::engine
