#include "device/Indices.h"
#include "engine/Engine.h"
#include "ports/LinkPacer.h"
#include "unit/FakePorts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace halyard::engine {
namespace {

// "SysCom: Master Level" (02 00 00 05) set to 0, as the instrument sends it.
const std::vector<std::uint8_t> kDataSet{0xF0, 0x41, 0x10, 0x00, 0x53, 0x12, 0x02,
                                         0x00, 0x00, 0x05, 0x00, 0x79, 0xF7};

using test::eventually;

// An engine over the fake MIDI system, its clock moved only by the test. The wire is built
// before the engine and goes after it: the engine's port threads use it until the engine goes.
struct PortRig {
    PortRig() {
        test::useWire(&wire);
        engine.emplace(clock, &test::fakeSystem);
    }
    std::string display(std::size_t index) const {
        std::array<char, 64> text{};
        engine->device().parameter(index).getDisplay(text.size(), text.data());
        return text.data();
    }
    std::size_t block() { return engine->runBlock(512, true).messages.size(); }
    // Changes `count` patch parameters to `value`: every other one, so that each leaves as a
    // message of its own rather than in a bulk packet.
    void changeMany(std::size_t count, float value = 1.0F) {
        for (std::size_t i = 0; i < count; ++i) {
            engine->setHostValue(device::kFirstPatchParameter + 2 * i, value);
        }
    }

    test::FakeWire wire;
    platform::ManualClock clock{1'000'000, 10'000'000};
    std::optional<Engine> engine;
};

// What the settings name decides the road: the output port takes every message once it is open,
// and the host gets none; without one (none named, none found, one another program holds) the
// host gets them and "Int: MIDI Port" says why. An input port works with or without an output.
TEST(EnginePortsTest, TheSettingsChooseTheRoadAndMidiPortSaysWhich) {
    struct Case {
        const char* what;
        platform::MidiSettings settings;
        const char* shown;
        bool viaHost;
        bool input;
    };
    const Case cases[] = {
        {"no port named", {"", ""}, "Host", true, false},
        {"an output another program holds", {"busy", ""}, "Port busy", true, false},
        {"an output that does not exist", {"Nowhere", ""}, "No such port", true, false},
        {"only an input", {"", "fake"}, "Host", true, true},
        {"an output and an input", {"fake", "fake"}, "Fake Synth 1", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PortRig rig;
        rig.engine->openPorts(c.settings);
        ASSERT_TRUE(eventually([&] {
            return rig.engine->ports().state() != DirectPorts::State::Opening &&
                   (!c.input || rig.wire.inputOpen.load());
        }));
        EXPECT_EQ(rig.display(device::kMidiPort), c.shown);

        rig.engine->setHostValue(device::kFirstPatchParameter, 1.0F);
        EXPECT_EQ(rig.block(), c.viaHost ? 1U : 0U);
        if (!c.viaHost) {
            EXPECT_TRUE(eventually([&] { return rig.wire.sentCount() == 1; }));
        }

        if (c.input) {
            std::thread backend([&] { rig.wire.input(kDataSet); });
            backend.join();
            rig.block();
            const std::size_t level = rig.engine->device().indexOf("SysCom: Master Level");
            EXPECT_EQ(rig.engine->device().bits(level).intValue(), 0U);
            ASSERT_EQ(rig.engine->reported().size(), 1U);
            EXPECT_EQ(rig.engine->reported()[0].index, level);
        }
    }
}

// On a machine without a MIDI system, "Int: MIDI Port" says so and the host's path carries the
// messages.
TEST(EnginePortsTest, WithoutAMidiSystemMidiPortSaysSo) {
    platform::ManualClock clock{1'000'000, 10'000'000};
    Engine engine(clock, &test::absentSystem);
    engine.openPorts({"V-Synth", "V-Synth"});
    ASSERT_TRUE(eventually([&] { return engine.ports().state() != DirectPorts::State::Opening; }));
    std::array<char, 64> text{};
    engine.device().parameter(device::kMidiPort).getDisplay(text.size(), text.data());
    EXPECT_STREQ(text.data(), "No MIDI system");
    engine.setHostValue(device::kFirstPatchParameter, 1.0F);
    EXPECT_EQ(engine.runBlock(512, true).messages.size(), 1U);
}

// "Int: MIDI Link" moved after the port opened: the port's sender paces to what it says now.
TEST(EnginePortsTest, TheSendersPaceFollowsMidiLinkChangedAfterThePortOpened) {
    constexpr std::size_t kMessages = 100;
    // DIN to USB: on a clock that stands still, a DIN sender lets only its burst go; once the
    // link says USB, everything leaves.
    {
        PortRig rig;
        rig.engine->openPorts({"fake", ""});
        ASSERT_TRUE(
            eventually([&] { return rig.engine->ports().state() == DirectPorts::State::Open; }));
        rig.changeMany(kMessages);
        for (int b = 0; b < 20; ++b) {
            rig.block();
        }
        EXPECT_LT(rig.wire.sentCount(), 10U) << "DIN: the burst, then the clock must move";
        rig.engine->setHostValue(device::kMidiLink, 1.0F);
        EXPECT_TRUE(eventually([&] {
            rig.block();
            return rig.wire.sentCount() == kMessages;
        })) << rig.wire.sentCount();
    }
    // USB to DIN: on a clock that stands still, only the burst leaves once the link says DIN,
    // however much the blocks hand the port.
    {
        PortRig rig;
        rig.engine->setHostValue(device::kMidiLink, 1.0F);
        rig.engine->openPorts({"fake", ""});
        ASSERT_TRUE(
            eventually([&] { return rig.engine->ports().state() == DirectPorts::State::Open; }));
        rig.changeMany(10);
        ASSERT_TRUE(eventually([&] {
            rig.block();
            return rig.wire.sentCount() == 10;
        })) << "USB: no pace at all";
        rig.engine->setHostValue(device::kMidiLink, 0.0F);
        rig.block();
        rig.changeMany(kMessages, 0.0F);
        for (int b = 0; b < 20; ++b) {
            rig.block();
        }
        // Each message is 13 bytes: four fit the burst allowance.
        constexpr auto kBurstMessages = static_cast<std::size_t>(
            ports::LinkPacer::kBurstSeconds * ports::LinkPacer::kDinBytesPerSecond / 13.0);
        ASSERT_TRUE(eventually([&] { return rig.wire.sentCount() >= 10 + kBurstMessages; }));
        rig.engine.reset(); // its sender stops: what it sent is final
        EXPECT_EQ(rig.wire.sentCount(), 10 + kBurstMessages);
    }
}

} // namespace
} // namespace halyard::engine
