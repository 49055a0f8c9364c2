/*
 * Exercises the effect's choice between sending MIDI through the host and through ports of its
 * own, with a fake wire in place of real ports. Opening a named port can finish after openPorts
 * returns, so those tests poll the state before going on. Parameter changes leave the effect as
 * blocks run, and the output is then looked for in host.events or on the wire. Input goes the
 * other way, from wire.input through the next block to the device's values and the host.
 */
#include "device/Indices.h"
#include "formats/vst2/Halyard.h"
#include "ports/MidiPorts.h"
#include "support/VirtualInstrument.h"
#include "unit/FakeHost.h"
#include "unit/FakePorts.h"
#include "unit/Hex.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace halyard::formats::vst2 {
namespace {

using test::eventually;

class PortsTest : public testing::Test {
protected:
    // The wire is built before the effect and goes after it: the effect's port threads use it
    // until the effect is gone.
    PortsTest() { test::useWire(&wire); }

    std::string display(std::size_t index) {
        std::array<char, vst::kParamDisplayCapacity> text{};
        effect.getParameterDisplay(static_cast<std::int32_t>(index), text.data());
        return text.data();
    }
    // Clears the host's record first, so what a test reads afterwards comes from the last block
    // alone. The clock then moves 12 ms, close to the 11.6 ms that 512 frames last at 44.1 kHz.
    void block() {
        host.clear();
        std::array<float, 512> audio{};
        std::array<float*, 2> channels{audio.data(), audio.data()};
        effect.processReplacing(channels.data(), channels.data(), 512);
        clock.advanceMs(12);
    }
    std::size_t sentCount() { return wire.sentCount(); }

    test::FakeWire wire;
    test::FakeHost host;
    platform::ManualClock clock{1'000'000, 10'000'000};
    Halyard effect{&test::FakeHost::callback, clock, &test::fakeSystem};
};

TEST_F(PortsTest, WithoutSettingsEverythingGoesThroughTheHost) {
    effect.openPorts({});
    EXPECT_EQ(display(device::kMidiPort), "Host");
    effect.setParameter(static_cast<std::int32_t>(device::kFirstPatchParameter), 1.0F);
    block();
    EXPECT_EQ(host.events.size(), 1U);
}

TEST_F(PortsTest, AMissingPortSaysSoAndLeavesTheHostPathWithNothingLost) {
    // Set before the ports open, so the change has to outlast the failed attempt and leave with
    // the first block.
    effect.setParameter(static_cast<std::int32_t>(device::kFirstPatchParameter), 1.0F);
    effect.openPorts({"Nowhere", ""});
    ASSERT_TRUE(
        eventually([&] { return effect.ports().state() != engine::DirectPorts::State::Opening; }));
    EXPECT_EQ(display(device::kMidiPort), "No such port");
    block();
    EXPECT_EQ(host.events.size(), 1U) << "the change made while the port opened";
}

TEST_F(PortsTest, AnOpenPortCarriesEveryMessageInOrderAndTheHostGetsNone) {
    effect.setParameter(static_cast<std::int32_t>(device::kMidiLink), 1.0F); // USB
    effect.openPorts({"fake", "fake"});
    ASSERT_TRUE(
        eventually([&] { return effect.ports().state() == engine::DirectPorts::State::Open; }));
    EXPECT_EQ(display(device::kMidiPort), "Fake Synth 1");

    // The port stalls while a whole restore waits: blocks keep running, the sender's ring fills,
    // the rest waits in the delivery, and all of it leaves once the port takes messages again.
    wire.stalled = true;
    const auto last = static_cast<std::int32_t>(device::kFirstAppendedControl);
    for (std::int32_t i = 16; i < last; ++i) {
        effect.setParameter(i, 1.0F);
    }
    for (int b = 0; b < 40; ++b) {
        block();
    }
    EXPECT_EQ(host.events.size(), 0U);
    EXPECT_EQ(sentCount(), 0U);
    EXPECT_GT(effect.delivery().waiting(), 0U) << "held back, not dropped";
    wire.stalled = false;
    // Every value reaches the instrument behind the port, in bulk packets.
    const auto allArrived = [&] {
        if (effect.delivery().waiting() > 0) {
            return false;
        }
        // A new instrument for each poll, since the replay starts again from the first message
        // sent.
        test::VirtualInstrument instrument;
        // The effect's port threads use the wire too, so the lock is held while its messages are
        // replayed.
        const std::lock_guard<std::mutex> guard(wire.mutex);
        for (const std::vector<std::uint8_t>& message : wire.sent) {
            instrument.receive(message);
        }
        for (std::int32_t i = 16; i < last; ++i) {
            const auto at = static_cast<std::size_t>(i);
            if (instrument.valueOf(effect.device(), at, 0x10000000U) !=
                effect.device().bits(at).intValue()) {
                return false;
            }
        }
        return true;
    };
    // Each poll runs a block, because running blocks is what moves the waiting values on towards
    // the port.
    ASSERT_TRUE(eventually([&] {
        block();
        return allArrived();
    })) << sentCount();
    EXPECT_EQ(host.events.size(), 0U);
    // Taken only now: allArrived locks the same mutex, and std::mutex must not be locked twice by
    // one thread.
    const std::lock_guard<std::mutex> guard(wire.mutex);
    // Ten bytes in hex with spaces between take 10 * 3 - 1 = 29 characters, so the comparison ends
    // with the address 01 00 00 00.
    EXPECT_EQ(test::hex(wire.sent.front()).substr(0, 29), "F0 41 10 00 53 12 01 00 00 00")
        << "index order: the setup first";
}

TEST_F(PortsTest, WhatTheInputPortReceivesUpdatesTheParameterAndTellsTheHost) {
    effect.openPorts({"fake", "fake"});
    ASSERT_TRUE(
        eventually([&] { return effect.ports().state() == engine::DirectPorts::State::Open; }));
    ASSERT_TRUE(wire.input != nullptr);
    // "SysCom: Master Level" (02 00 00 05) set to 0.
    const std::vector<std::uint8_t> dataSet{0xF0, 0x41, 0x10, 0x00, 0x53, 0x12, 0x02,
                                            0x00, 0x00, 0x05, 0x00, 0x79, 0xF7};
    // The message comes in on a thread of its own, and the join makes sure it has been handed over
    // before the block that applies it. Its checksum, hex 79, is 128 - (2 + 5), from the address
    // and data bytes.
    std::thread backend([&] { wire.input(dataSet); });
    backend.join();
    block();
    const std::size_t level = effect.device().indexOf("SysCom: Master Level");
    EXPECT_EQ(effect.device().bits(level).intValue(), 0U);
    ASSERT_EQ(host.automated.size(), 1U);
    EXPECT_EQ(host.automated[0].first, static_cast<std::int32_t>(level));
    // One more block gives the received value a chance to be sent out again.
    block();
    EXPECT_EQ(sentCount(), 0U) << "nothing goes back to the instrument";
}

} // namespace
} // namespace halyard::formats::vst2
