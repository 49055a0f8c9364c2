#pragma once

#include "device/RolandVSynthXT.h"
#include "engine/Delivery.h"
#include "engine/DirectPorts.h"
#include "engine/Librarian.h"
#include "engine/Receiver.h"
#include "platform/Settings.h"
#include "platform/TickClock.h"
#include "protocol/OutgoingMessage.h"
#include "protocol/RolandFactory.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace halyard::engine {

// The messages one block hands to the host, each due at its frame of the block; the frames never
// decrease. Messages that may all leave at the block's start are spread evenly over it (message
// i at frame i * frames / count); the rest leave at the frame the link allows (see Delivery).
struct HostMessages {
    std::span<const protocol::OutgoingMessage> messages;
    std::span<const std::int32_t> frames; // one per message

    [[nodiscard]] std::int32_t frame(std::size_t i) const noexcept {
        return i < frames.size() ? frames[i] : 0;
    }
};

// A value the instrument reported that changed a parameter, for the host to hear of.
struct ReportedValue {
    std::uint32_t index;
    float normalized;
};

// What every plug-in format shares: the instrument's parameters, the road of a host change to
// the instrument (Delivery), what the instrument sends back (Receiver) and the MIDI ports the
// plug-in opens itself (DirectPorts). A format translates its host's calls into these and
// decides nothing of its own.
//
// Threads, as tagged on each operation: host values may arrive on any host thread, even two at
// once; MIDI input and blocks come on the audio thread; reads of values and texts come from any
// host thread. What they share is guarded as Delivery describes.
//
// Owns, built in this order and destroyed in reverse: the message factory, the device, the
// receiver, the librarian, the delivery and the own ports (whose threads stop before anything
// above goes).
class Engine {
public:
    static constexpr std::size_t kMaxMessagesPerBlock = Delivery::kMaxMessagesPerBlock;
    static constexpr std::size_t kMaxReportedPerBlock = 256;

    // `portSystem` makes the MIDI system the own ports are opened in (this machine's, unless a test
    // gives its own).
    explicit Engine(const platform::TickClock& clock,
                    DirectPorts::System portSystem = &ports::openSystemPorts);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    Engine(Engine&&) = delete;
    Engine& operator=(Engine&&) = delete;

    // [any thread, immutable]
    [[nodiscard]] std::size_t parameterCount() const noexcept { return device_.parameterCount(); }
    [[nodiscard]] bool isIndex(std::size_t index) const noexcept {
        return index < device_.parameterCount();
    }
    // [any thread] Read-only: values and texts are read through the parameters.
    [[nodiscard]] const device::RolandVSynthXT& device() const noexcept { return device_; }

    // [host thread] Stores the host's value of parameter `index` and schedules what it sends.
    // An index outside the list and NaN are ignored; any other value is brought into 0..1.
    void setHostValue(std::size_t index, float value) noexcept;
    // [host thread] Stores integer `value` as the value of instrument parameter `index`, exactly,
    // and schedules what it sends (the librarian's loads; see Delivery::Change::storeInteger).
    // An index outside the list or of a control parameter is ignored.
    void setHostInteger(std::size_t index, std::uint32_t value) noexcept;
    // [host thread] The stored value of parameter `index`; 0 outside the list.
    [[nodiscard]] float hostValue(std::size_t index) const noexcept;
    // [host thread] Typed text read the parameter's own way into a normalized value; false (and
    // `normalized` untouched) when the text names none of its values or the index is outside.
    [[nodiscard]] bool parseValue(std::size_t index, std::string_view text,
                                  float& normalized) const noexcept;

    // [audio thread] Takes one whole incoming MIDI message. Answers true when it was consumed
    // (the instrument's own messages, which must not go back out), false when it is to be
    // passed on unchanged.
    bool takeMidi(std::span<const std::uint8_t> message) noexcept;
    // [audio thread] Runs one block of `frames` frames: reads what arrived at the own input
    // port, sends what is due (requests of a fetch after the host's changes) and applies what
    // the instrument reported. With the own output port open (or opening) the messages go there
    // and none is answered; otherwise they are answered for the host, who must take them in this
    // block. When `hostTakesMidi` is false nothing leaves for the host: the values keep waiting.
    // The answer lives until the next block.
    HostMessages runBlock(std::int32_t frames, bool hostTakesMidi) noexcept;
    // [audio thread] The values the instrument reported that changed a parameter in the last
    // block, for the host to hear of.
    [[nodiscard]] std::span<const ReportedValue> reported() const noexcept {
        return {reported_.data(), reportedCount_};
    }

    // [interface thread] The rate the host runs blocks at.
    void setSampleRate(float sampleRate) noexcept { delivery_.setSampleRate(sampleRate); }
    // [interface thread] The host turned the effect on: the first time, the ports the user's
    // settings name are opened (in the background).
    void resume() noexcept { openPorts(platform::loadSettings()); }
    // [interface thread] Opens the ports `settings` name (in the background), once.
    void openPorts(const platform::MidiSettings& settings) noexcept { ports_.open(settings); }

    // [host thread] Sends every patch parameter's stored value to the patch at `patchBase`, as
    // "Send All" sends them to the selected one: the librarian's write to a user patch, and the
    // patch it loads (sent whole, so that what sounds is what the parameters show).
    void sendPatch(std::uint32_t patchBase) noexcept;
    // [editor thread] The librarian's fetches (see Librarian for the threads).
    [[nodiscard]] Librarian& librarian() noexcept { return librarian_; }

    // [any thread] Read-only views for tests and benchmarks.
    [[nodiscard]] const Librarian& librarian() const noexcept { return librarian_; }
    [[nodiscard]] const Delivery& delivery() const noexcept { return delivery_; }
    [[nodiscard]] const Receiver& receiver() const noexcept { return receiver_; }
    [[nodiscard]] const DirectPorts& ports() const noexcept { return ports_; }

private:
    // [audio thread, under the delivery lock]
    std::size_t sendRequests(Delivery::Block& block, std::int64_t now,
                             std::span<protocol::OutgoingMessage> out,
                             std::span<std::int32_t> frames) noexcept;
    void applyReported(Delivery::Block& block, std::int64_t now) noexcept;

    const platform::TickClock& clock_;
    protocol::RolandFactory factory_;
    device::RolandVSynthXT device_;
    Receiver receiver_;
    Librarian librarian_;
    Delivery delivery_;
    // [audio thread] One block's messages, and what the instrument reported in it.
    std::array<protocol::OutgoingMessage, kMaxMessagesPerBlock> messages_{};
    std::array<std::int32_t, kMaxMessagesPerBlock> messageFrames_{};
    std::array<ReceivedValue, kMaxReportedPerBlock> received_{};
    std::array<ReportedValue, kMaxReportedPerBlock> reported_{};
    std::size_t reportedCount_ = 0;
    // Last: its threads stop before anything above goes.
    DirectPorts ports_;
};

} // namespace halyard::engine
