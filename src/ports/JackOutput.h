#pragma once

// Linux only: an output port of our own JACK client.
#if !defined(_WIN32)

#include "ports/LinkPacer.h"
#include "ports/MidiPorts.h"
#include "ports/SpscQueue.h"

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace halyard::ports {

// A MIDI output port of a JACK client of our own, connected to one port of the graph. Its
// process callback, on JACK's real-time thread, writes each message whole into the cycle's port
// buffer, only when the buffer has room for it (`jack_midi_max_event_size`); what does not fit
// stays for the next cycle, so a late cycle or an xrun delays messages and loses none.
//
// Two ways in. `drive(feed)` (the plug-in's port sender): the callback takes the feed's messages
// itself, paced to the link on JACK's frame time (LinkPacer: each at the frame offset the link
// allows it), so no thread of ours wakes on the wall clock. `send` (the tools, which pace on
// their own): the message is copied into a ring of our own (pieces of a fixed size, so a dump's
// longer messages fit too) and written whole in the next cycle with room, unpaced.
//
// The feed's pointer crosses threads as an atomic, and `drive(nullptr)` waits until the
// callback has left the cycle that may still read it (both sides use sequentially consistent
// order: a cycle either sees the feed gone, or is seen busy and waited for).
class JackOutput final : public MidiOutput {
public:
    // Opens our client, registers a port named `ours` and connects it to `target` (a full port
    // name), then waits until the connection carries messages. Answers the status: Open, or
    // Error when the server refused or the connection did not come live.
    static std::pair<OpenStatus, std::unique_ptr<JackOutput>> open(const std::string& target,
                                                                   const std::string& ours);

    ~JackOutput() override;
    JackOutput(const JackOutput&) = delete;
    JackOutput& operator=(const JackOutput&) = delete;
    JackOutput(JackOutput&&) = delete;
    JackOutput& operator=(JackOutput&&) = delete;

    // [port thread] One message whole, into the ring; false when the ring has no room for it
    // now (or never: longer than the ring or than a cycle's buffer).
    bool send(std::span<const std::uint8_t> message) noexcept override;
    [[nodiscard]] const std::string& name() const noexcept override { return target_; }
    bool drive(MessageFeed* feed) noexcept override;

private:
    // A share of one message in the ring: its first piece carries the message's whole length.
    struct Piece {
        static constexpr std::size_t kBytes = 250;
        std::uint32_t total = 0;
        std::uint16_t size = 0;
        std::array<std::uint8_t, kBytes> bytes{};
    };
    static constexpr std::uint32_t kPieces = 256;

    explicit JackOutput(std::string target) noexcept : target_(std::move(target)) {}

    // [JACK's process thread]
    static int process(jack_nframes_t frames, void* self) noexcept;
    void cycle(jack_nframes_t frames) noexcept;
    void writeFeed(MessageFeed& feed, void* buffer, jack_nframes_t frames) noexcept;
    void writeSent(void* buffer) noexcept;
    // [port thread] Waits while the cycles write what `send` accepted.
    void flush() noexcept;

    std::string target_;
    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    std::size_t largest_ = 0; // the longest message a cycle's buffer holds, learnt at opening
    bool accepted_ = false;   // [port thread] `send` took a message
    SpscQueue<Piece, kPieces> sent_;
    std::atomic<MessageFeed*> feed_{nullptr};
    std::atomic<bool> inCycle_{false};
    std::atomic<std::uint64_t> cycles_{0};
    std::atomic<std::size_t> bufferRoom_{0};
    // [JACK's process thread] The link's pace on JACK's frame time.
    LinkPacer pacer_;
    std::uint64_t frameTime_ = 0; // frames since the first cycle, past the wrap of JACK's count
    jack_nframes_t lastFrame_ = 0;
    bool timed_ = false;
};

} // namespace halyard::ports

#endif
