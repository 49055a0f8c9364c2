#pragma once

#include "engine/Engine.h"
#include "platform/TickClock.h"
#include "support/VirtualInstrument.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halyard::test {

// One message the engine handed to the host, with the time it left: the block's sample position
// plus its frame, and the clock reading of its block.
struct SentMessage {
    double seconds;
    std::int64_t ticks;
    Message bytes;
};

// The engine as a format drives it, on a clock that follows the audio blocks, wired to a virtual
// instrument: what the engine hands to the host reaches the instrument, and what the instrument
// answers comes back as MIDI input before the next block.
class EngineRig {
public:
    static constexpr std::int64_t kTicksPerSecond = 1'000'000;
    static constexpr std::int64_t kStart = 10 * kTicksPerSecond;

    explicit EngineRig(float sampleRate = 44100.0F,
                       std::size_t packet = VirtualInstrument::kMaxPacketData);

    // The index of the parameter of that full name (a failed expectation when there is none).
    [[nodiscard]] std::size_t index(std::string_view name) const;
    void set(std::size_t at, float value) { engine.setHostValue(at, value); }
    void set(std::string_view name, float value) { set(index(name), value); }
    // Sets the parameter to the normalized value of its integer `value`.
    void setInteger(std::string_view name, std::uint32_t value);
    [[nodiscard]] std::string display(std::size_t at) const;
    [[nodiscard]] std::uint32_t intValue(std::string_view name) const;

    // Hands `message` to the engine's MIDI input as a host does; answers whether it was consumed.
    bool input(const Message& message);
    // One block: the instrument's answers go in first, then the block runs and what it hands to
    // the host reaches the instrument; the clock then moves by the block's length. Answers the
    // block's messages as "frame: hex" lines.
    std::vector<std::string> block(std::int32_t frames = 441);
    // Runs blocks until nothing waits (or `limit` blocks); answers the blocks it ran.
    int drain(std::int32_t frames = 441, int limit = 100'000);
    [[nodiscard]] double seconds() const { return samples_ / sampleRate_; }

    platform::ManualClock clock{kTicksPerSecond, kStart};
    engine::Engine engine{clock};
    VirtualInstrument instrument;
    bool hostTakesMidi = true;
    bool deliverAnswers = true;
    std::vector<Message> answers;                // the instrument's, for the next block
    std::vector<SentMessage> sent;               // every message the host was handed
    std::vector<engine::ReportedValue> reported; // every value the host heard of

private:
    double sampleRate_;
    double samples_ = 0.0;
};

} // namespace halyard::test
