#include "device/Address.h"
#include "device/Indices.h"
#include "formats/vst2/Halyard.h"
#include "params/ParameterValueBits.h"
#include "unit/FakeHost.h"
#include "unit/Hex.h"
#include "unit/LinkCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace halyard::formats::vst2 {
namespace {

constexpr std::int64_t kTicksPerSecond = 1'000'000;
constexpr double kDinBytesPerSecond = 3125.0;

// What the instrument holds: every data byte a DT1 wrote (checksum checked) and the last value of
// every controller.
class InstrumentImage {
public:
    void receive(const std::vector<std::uint8_t>& bytes) {
        if (bytes.size() == 4 && bytes[0] == 0xB0) { // a control change, as the host saw it
            controllers_[bytes[1]] = bytes[2];
            return;
        }
        ASSERT_GE(bytes.size(), 13U);
        ASSERT_EQ(hexHead(bytes), "F0 41 10 00 53 12");
        ASSERT_EQ(bytes.back(), 0xF7);
        unsigned sum = 0;
        for (std::size_t i = 6; i + 1 < bytes.size(); ++i) {
            sum += bytes[i];
        }
        ASSERT_EQ(sum % 128, 0U) << "checksum of " << test::hex(bytes);
        const std::uint32_t address = std::uint32_t{bytes[6]} << 24U |
                                      std::uint32_t{bytes[7]} << 16U |
                                      std::uint32_t{bytes[8]} << 8U | bytes[9];
        for (std::size_t i = 10; i + 2 < bytes.size(); ++i) {
            memory_[device::advance7(address, static_cast<std::uint32_t>(i - 10))] = bytes[i];
        }
    }

    // True when the image holds `value` of `parameter` at `base` (the patch base or controller).
    [[nodiscard]] bool holds(const params::ParameterValueBits& parameter, std::uint32_t value,
                             std::uint32_t base) const {
        if (parameter.status() == params::kStatusControlChange) {
            const auto found = controllers_.find(static_cast<std::uint8_t>(base));
            return found != controllers_.end() && found->second == (value & 0x7FU);
        }
        std::array<std::uint8_t, 8> bytes{};
        parameter.encodeValue(value, bytes.size(), bytes.data(), 0);
        const std::uint32_t address = parameter.address() + base;
        for (std::uint32_t i = 0; i < parameter.size(); ++i) {
            const auto found = memory_.find(device::advance7(address, i));
            if (found == memory_.end() || found->second != bytes[i]) {
                return false;
            }
        }
        return true;
    }

private:
    static std::string hexHead(const std::vector<std::uint8_t>& bytes) {
        return test::hex(std::span(bytes).first(6));
    }

    std::unordered_map<std::uint32_t, std::uint8_t> memory_;
    std::map<std::uint8_t, std::uint8_t> controllers_;
};

// One emitted message with the time it left: the block's sample position plus its delta, and the
// clock reading of its block.
struct Sent {
    double seconds;
    std::int64_t ticks;
    std::vector<std::uint8_t> bytes;
};

// The effect, a host, the instrument behind it and a clock that follows the audio blocks.
class Rig {
public:
    explicit Rig(float sampleRate = 44100.0F) : sampleRate_(sampleRate) {
        effect.dispatcher(vst::effSetSampleRate, 0, 0, nullptr, sampleRate);
    }

    std::int32_t index(const char* name) const {
        const std::size_t found = effect.device().indexOf(name);
        EXPECT_LT(found, effect.device().parameterCount()) << "no parameter " << name;
        return static_cast<std::int32_t>(found);
    }
    const params::ParameterValueBits& bits(std::int32_t at) const {
        return effect.device().bits(static_cast<std::size_t>(at));
    }
    void set(std::int32_t at, float value) { effect.setParameter(at, value); }
    void set(const char* name, float value) { set(index(name), value); }

    // Runs one block: the clock reads the block's start, then moves by its length.
    std::vector<std::string> block(std::int32_t frames) {
        host.clear();
        buffer_.resize(static_cast<std::size_t>(frames > 0 ? frames : 1));
        std::array<float*, 2> channels{buffer_.data(), buffer_.data()};
        const std::int64_t ticks = clock.now();
        effect.processReplacing(channels.data(), channels.data(), frames);
        for (const test::SeenEvent& event : host.events) {
            image.receive(event.bytes);
            sent.push_back({(samples_ + event.deltaFrames) / sampleRate_, ticks, event.bytes});
        }
        samples_ += frames;
        clock.set(kStart + static_cast<std::int64_t>(samples_ * kTicksPerSecond / sampleRate_));
        return host.lines();
    }
    // Runs blocks until nothing waits (or `limit` blocks); answers the blocks it ran.
    int drain(std::int32_t frames, int limit = 100'000) {
        int blocks = 0;
        while (effect.delivery().waiting() > 0 && blocks < limit) {
            block(frames);
            ++blocks;
        }
        return blocks;
    }
    [[nodiscard]] double seconds() const { return samples_ / sampleRate_; }

    static constexpr std::int64_t kStart = 10 * kTicksPerSecond;
    test::FakeHost host;
    platform::ManualClock clock{kTicksPerSecond, kStart};
    Halyard effect{&test::FakeHost::callback, clock};
    InstrumentImage image;
    std::vector<Sent> sent;

private:
    double sampleRate_;
    double samples_ = 0.0;
    std::vector<float> buffer_;
};

std::size_t totalBytes(const std::vector<Sent>& sent) {
    std::size_t bytes = 0;
    for (const Sent& message : sent) {
        bytes += test::wireSize(message.bytes);
    }
    return bytes;
}

// The addresses a message writes: each data byte's of a DT1 (a bulk packet writes many), or 0xB0
// and the controller of a control change.
std::vector<std::uint32_t> targets(const std::vector<std::uint8_t>& bytes) {
    if (bytes[0] == 0xB0) {
        return {0xB000U | bytes[1]};
    }
    const std::uint32_t address = std::uint32_t{bytes[6]} << 24U | std::uint32_t{bytes[7]} << 16U |
                                  std::uint32_t{bytes[8]} << 8U | bytes[9];
    std::vector<std::uint32_t> written;
    for (std::size_t i = 10; i + 2 < bytes.size(); ++i) {
        written.push_back(device::advance7(address, static_cast<std::uint32_t>(i - 10)));
    }
    return written;
}

TEST(DeliveryTest, HeldBackControlChangesGetTheSameCareAsDataSets) {
    Rig rig;
    const std::int32_t pad = rig.index("Int: Pad X");
    rig.set(pad, 1.0F);
    EXPECT_EQ(rig.block(512), std::vector<std::string>{"0: B0 50 7F 00"});
    rig.set(pad, 1.0F);
    rig.clock.advanceMs(20);
    EXPECT_EQ(rig.block(512), std::vector<std::string>{}) << "the same value is not sent again";
    rig.set(pad, 0.5F);
    rig.block(64);
    rig.set(pad, 0.25F); // inside the 10 ms window of the send before
    rig.set(pad, 0.0F);
    EXPECT_EQ(rig.block(64), std::vector<std::string>{});
    rig.drain(64);
    ASSERT_EQ(rig.sent.size(), 3U);
    EXPECT_EQ(test::hex(rig.sent.back().bytes), "B0 50 00 00") << "the last value, on its own";
    EXPECT_GE(rig.sent[2].ticks - rig.sent[1].ticks, 10'000);
}

TEST(DeliveryTest, AControlChangeWaitingBehindAFullBlockIsNotLost) {
    Rig rig;
    rig.set("Int: MIDI Link", 1.0F); // USB: only the 255 per block limit
    // Every other parameter, so that each leaves alone rather than in a bulk packet.
    for (std::int32_t i = 300; i < 900; i += 2) {
        rig.set(i, 1.0F);
    }
    rig.set("Int: Pad X", 1.0F);
    EXPECT_EQ(rig.block(512).size(), 255U);
    const std::vector<std::string> second = rig.block(512);
    ASSERT_EQ(second.size(), 46U);
    EXPECT_EQ(second.back().substr(second.back().find(' ') + 1), "B0 50 7F 00");
}

TEST(DeliveryTest, PatchSelectDoesNotMoveOrLoseWaitingChanges) {
    Rig rig;
    const std::int32_t level = rig.index("PchCom: Portamento Time");
    rig.set(level, 0.0F);
    rig.block(64); // sent to Temp 1; the next change of it is held back for 10 ms
    rig.set(level, 1.0F);
    rig.set("Int: Patch Select", 1.0F / 527.0F); // Temp 2
    rig.set(level, 0.5F);
    rig.set("Int: Patch Select", 2.0F / 527.0F); // Temp 3
    rig.set(level, 0.25F);
    rig.drain(64);
    const params::ParameterValueBits& parameter = rig.bits(level);
    EXPECT_TRUE(rig.image.holds(parameter, 127, 0x10000000U)) << "Temp 1 keeps its change";
    EXPECT_TRUE(rig.image.holds(parameter, parameter.toInteger(0.5F), 0x10010000U));
    EXPECT_TRUE(rig.image.holds(parameter, parameter.toInteger(0.25F), 0x10020000U));
    EXPECT_EQ(rig.sent.size(), 4U);
}

TEST(DeliveryTest, SendAllAndARestoreReachTheInstrumentPacedToTheLink) {
    struct Case {
        const char* what;
        bool usb;
        bool restore; // the host sets every value instead of "Send All"
    };
    const Case cases[] = {
        {"Send All on DIN", false, false},
        {"Send All on USB", true, false},
        {"restore on DIN", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(48000.0F);
        rig.set("Int: MIDI Link", c.usb ? 1.0F : 0.0F);
        rig.set("Int: Patch Select", 16.0F / 527.0F); // User 001
        if (c.restore) {
            for (std::int32_t i = 16; i < static_cast<std::int32_t>(device::kFirstAppendedControl);
                 ++i) {
                rig.set(i, static_cast<float>(i % 3) / 2.0F);
            }
        } else {
            rig.set("Int: Send All", 1.0F);
            rig.set("Int: Send All", 0.0F); // moving back does nothing
        }
        const int blocks = rig.drain(480);
        // Every parameter but the 14 performance controls (which only Send All skips) waits, so
        // each run of the address map leaves as one bulk packet.
        std::size_t packets = 0;
        for (const Sent& message : rig.sent) {
            packets += protocol::isBulkPacket(message.bytes) ? 1U : 0U;
        }
        EXPECT_EQ(packets, rig.sent.size()) << "nothing leaves alone";
        EXPECT_GE(packets, 100U);
        for (std::int32_t i = 16; i < static_cast<std::int32_t>(device::kFirstAppendedControl);
             ++i) {
            const params::ParameterValueBits& parameter = rig.bits(i);
            const std::uint32_t base = parameter.hasFlag(params::kPatchRelative) ? 0x20000000U : 0;
            ASSERT_TRUE(rig.image.holds(parameter, parameter.intValue(), base)) << parameter.name();
        }
        EXPECT_EQ(test::linkFault(rig.sent, c.usb), "");
        // The cable's time and 20 ms after each packet but the last, and the block the last one
        // leaves in.
        const double cable =
            (c.usb ? 0.0 : static_cast<double>(totalBytes(rig.sent)) / kDinBytesPerSecond) +
            0.020 * (static_cast<double>(packets) - 1.0);
        const double block = 480.0 / 48000.0;
        EXPECT_LE(rig.seconds(), cable + block) << "as fast as the link allows";
        EXPECT_GE(rig.seconds(), cable * 0.98);
        EXPECT_GE(blocks, 1);
        rig.set("Int: Send All", 1.0F);
        EXPECT_GT(rig.effect.delivery().waiting(), 5000U) << "each move up sends all again";
    }
}

// Random host activity on the manual clock, then quiet. The instrument must end with every
// parameter's last value at the patch (or controller) it was made for; no address may be written
// twice within the interval; on DIN no window may carry more than the cable plus the burst.
struct Expected {
    std::uint32_t value;
    std::uint32_t base;
};

void runScenario(std::uint32_t seed, bool restore) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const std::array<float, 3> rates{44100.0F, 48000.0F, 96000.0F};
    const float sampleRate = rates[random() % rates.size()];
    Rig rig(sampleRate);
    const bool usb = random() % 4 == 0;
    rig.set("Int: MIDI Link", usb ? 1.0F : 0.0F);
    const std::array<std::uint32_t, 3> intervals{0, 10, 25};
    const std::uint32_t intervalMs = intervals[random() % intervals.size()];
    rig.set("Int: Maximum Parameter Rate", static_cast<float>(intervalMs) / 1000.0F);
    const std::int32_t maxFrames = std::array<std::int32_t, 4>{1, 64, 512, 4096}[random() % 4];

    // A pool of parameters: performance controls, system and patch parameters.
    std::vector<std::int32_t> pool{2, 3, 8, 15};
    std::uniform_int_distribution<std::int32_t> anyIndex(
        16, static_cast<std::int32_t>(device::kFirstAppendedControl) - 1);
    while (pool.size() < 40) {
        const std::int32_t candidate = anyIndex(random);
        // Controller assignments would move the performance controls: leave them alone here.
        const auto at = static_cast<std::size_t>(candidate);
        const bool assignment = (at >= device::kPadAssignX && at <= device::kKnob2Assign) ||
                                (at >= device::kKnob1CcAssign && at <= device::kKnob8CcAssign);
        if (!assignment) {
            pool.push_back(candidate);
        }
    }
    std::map<std::int32_t, Expected> expected;
    std::uint32_t patchBase = 0x10000000U;
    auto hostSets = [&](std::int32_t at, float value) {
        rig.set(at, value);
        const params::ParameterValueBits& parameter = rig.bits(at);
        std::uint32_t base = 0;
        if (parameter.status() == params::kStatusControlChange) {
            base = rig.effect.device().controllerSetting(static_cast<std::size_t>(at))->intValue();
        } else if (parameter.hasFlag(params::kPatchRelative)) {
            base = patchBase;
        }
        expected[at] = {parameter.intValue(), base};
    };
    std::uniform_real_distribution<float> anyValue(0.0F, 1.0F);
    std::uniform_int_distribution<std::int32_t> anyFrames(1, maxFrames);
    if (restore) {
        for (std::int32_t i = 16; i < static_cast<std::int32_t>(device::kFirstAppendedControl);
             ++i) {
            hostSets(i, anyValue(random));
        }
    }
    for (int step = 0; step < 300; ++step) {
        switch (random() % 6) {
        case 0: { // a burst of changes
            const auto burst = 1 + random() % 30;
            for (std::uint32_t k = 0; k < burst; ++k) {
                hostSets(pool[random() % pool.size()], anyValue(random));
            }
            break;
        }
        case 1: { // "Patch Select"
            const auto selection = static_cast<std::uint32_t>(random() % 528);
            rig.set("Int: Patch Select", static_cast<float>(selection) / 527.0F);
            patchBase = device::RolandVSynthXT::patchBaseFor(selection);
            break;
        }
        case 2: // a quiet spell
            for (int quiet = 0; quiet < 20; ++quiet) {
                rig.block(anyFrames(random));
            }
            break;
        default: // one change per block, as automation does
            hostSets(pool[random() % pool.size()], anyValue(random));
            rig.block(anyFrames(random));
            break;
        }
    }
    // Quiet afterwards, in blocks of at least 256 frames so that the test stays quick.
    const std::int32_t quietFrames = std::max(maxFrames, 256);
    rig.drain(quietFrames);
    ASSERT_EQ(rig.effect.delivery().waiting(), 0U);

    for (const auto& [at, want] : expected) {
        EXPECT_TRUE(rig.image.holds(rig.bits(at), want.value, want.base))
            << rig.bits(at).name() << " = " << want.value << " at " << std::hex << want.base;
    }
    std::map<std::uint32_t, std::int64_t> lastSend;
    const std::int64_t interval = intervalMs * kTicksPerSecond / 1000;
    for (const Sent& message : rig.sent) {
        for (const std::uint32_t address : targets(message.bytes)) {
            const auto [it, first] = lastSend.try_emplace(address, message.ticks);
            if (!first) {
                EXPECT_GE(message.ticks - it->second, interval) << test::hex(message.bytes);
                it->second = message.ticks;
            }
        }
    }
    EXPECT_EQ(test::linkFault(rig.sent, usb), "");
}

TEST(DeliveryPropertyTest, TheInstrumentEndsWithEveryLastValueNeverFloodedNorTooOften) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        runScenario(seed, false);
    }
}

TEST(DeliveryPropertyTest, ARestoreOfEveryValueAmidOtherChanges) {
    for (std::uint32_t seed = 101; seed <= 103; ++seed) {
        runScenario(seed, true);
    }
}

// Two host threads change disjoint parameters while blocks run; afterwards the instrument holds
// every parameter's last value.
TEST(DeliveryPropertyTest, TwoProducerThreadsLoseNothing) {
    Rig rig;
    rig.set("Int: Maximum Parameter Rate", 0.005F);
    constexpr int kChanges = 20'000;
    std::vector<std::int32_t> firsts{300, 2000};
    std::array<std::vector<float>, 2> last{};
    std::atomic<int> running{2};
    auto produce = [&](std::size_t which) {
        std::mt19937 random(static_cast<std::uint32_t>(which + 7));
        last[which].assign(64, -1.0F);
        for (int change = 0; change < kChanges; ++change) {
            const auto n = random() % 64;
            const float value = static_cast<float>(random() % 1000) / 999.0F;
            rig.set(firsts[which] + static_cast<std::int32_t>(n), value);
            last[which][n] = value;
        }
        running.fetch_sub(1);
    };
    std::thread a(produce, 0);
    std::thread b(produce, 1);
    while (running.load() > 0) {
        rig.block(256);
    }
    a.join();
    b.join();
    rig.drain(256);
    for (std::size_t which = 0; which < 2; ++which) {
        for (std::size_t n = 0; n < 64; ++n) {
            if (last[which][n] < 0.0F) {
                continue;
            }
            const std::int32_t at = firsts[which] + static_cast<std::int32_t>(n);
            const params::ParameterValueBits& parameter = rig.bits(at);
            const std::uint32_t base = parameter.hasFlag(params::kPatchRelative) ? 0x10000000U : 0;
            EXPECT_TRUE(rig.image.holds(parameter, parameter.toInteger(last[which][n]), base))
                << parameter.name();
        }
    }
}

} // namespace
} // namespace halyard::formats::vst2
