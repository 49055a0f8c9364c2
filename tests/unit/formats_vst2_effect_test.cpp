/*
 * Drives the effect as a host does and checks its identity, its texts and the MIDI it sends for
 * parameter changes. A change is stored at once but waits in the effect until processReplacing
 * runs; the fake host then records the events, and block() answers them as lines of sample offset
 * and bytes. Blocks do not move the clock, so a test that sends one parameter twice must advance
 * it past the send interval or set the interval to zero. Tests with many messages also select USB.
 */
#include "device/Indices.h"
#include "device/RolandVSynthXT.h"
#include "formats/vst2/Halyard.h"
#include "support/VirtualInstrument.h"
#include "unit/AllocationCounter.h"
#include "unit/FakeHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace halyard::formats::vst2 {
namespace {

using Lines = std::vector<std::string>;

// The effect driven the way a host drives it, on a clock that moves only when the test says.
// The clock starts well past one send interval, so the first rate test of every parameter passes.
class EffectTest : public testing::Test {
protected:
    // One tick is a microsecond, so the default interval of 10 ms is 10,000 ticks.
    static constexpr std::int64_t kTicksPerSecond = 1'000'000;

    test::FakeHost host;
    // Declared before the effect, so that it is destroyed after the effect that was given it.
    platform::ManualClock clock{kTicksPerSecond, 10 * kTicksPerSecond};
    Halyard effect{&test::FakeHost::callback, clock};

    std::int32_t index(const char* name) const {
        const std::size_t found = effect.device().indexOf(name);
        // EXPECT reports an unknown name but does not stop the test; the index returned then lies
        // outside the list.
        EXPECT_LT(found, effect.device().parameterCount()) << "no parameter " << name;
        return static_cast<std::int32_t>(found);
    }
    void set(const char* name, float value) { effect.setParameter(index(name), value); }
    // No byte budget: tests that are not about pacing see every due message in the next block.
    void useUsb() { set("Int: MIDI Link", 1.0F); }
    // Runs one block and answers the events the host saw in it.
    Lines block(std::int32_t frames = 512) {
        // Clearing first leaves exactly this block's events in the host, where tests can still
        // inspect them after the call.
        host.clear();
        std::vector<float> left(static_cast<std::size_t>(frames));
        std::vector<float> right(static_cast<std::size_t>(frames));
        std::array<float*, 2> inputs{left.data(), right.data()};
        // Outputs share the input buffers, so these blocks run in place.
        std::array<float*, 2> outputs{left.data(), right.data()};
        effect.processReplacing(inputs.data(), outputs.data(), frames);
        return host.lines();
    }
    std::intptr_t dispatch(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0,
                           void* ptr = nullptr, float opt = 0.0F) {
        // Goes through the function pointer in the effect's record, the entry a real host uses,
        // rather than the C++ methods.
        return effect.effect()->dispatcher(effect.effect(), opcode, index, value, ptr, opt);
    }
    std::string text(std::int32_t opcode, std::int32_t index = 0) {
        std::array<char, 128> buffer{};
        // The filler makes the effect supply the terminator itself; a zeroed buffer would hide a
        // missing one.
        buffer.fill('#');
        dispatch(opcode, index, 0, buffer.data());
        return buffer.data();
    }
};

TEST_F(EffectTest, IdentityAsTheHostReadsIt) {
    const vst::AEffect& record = *effect.effect();
    EXPECT_EQ(record.magic, vst::kEffectMagic);
    EXPECT_EQ(record.numParams, static_cast<std::int32_t>(device::kParameterCount));
    EXPECT_EQ(record.numPrograms, 1);
    EXPECT_EQ(record.numInputs, 2);
    EXPECT_EQ(record.numOutputs, 2);
    // Compared as a whole, so an extra flag fails as well as a missing one.
    EXPECT_EQ(record.flags,
              vst::effFlagsCanReplacing | vst::effFlagsIsSynth | vst::effFlagsHasEditor);
    EXPECT_EQ(record.uniqueID, 0x484C5944); // 'HLYD'
    EXPECT_EQ(record.version, 1);
    EXPECT_EQ(record.ioRatio, 1.0F);
    EXPECT_EQ(text(vst::effGetEffectName), "Halyard");
    EXPECT_EQ(text(vst::effGetVendorString), "Marlpit Audio");
    EXPECT_EQ(text(vst::effGetProductString), "Halyard 0.1");
    EXPECT_EQ(dispatch(vst::effGetVendorVersion), 16);
    EXPECT_EQ(dispatch(vst::effGetPlugCategory), vst::kPlugCategSynth);
    EXPECT_EQ(dispatch(vst::effGetVstVersion), 2400);
    EXPECT_EQ(text(vst::effGetProgramName), "Default");
}

TEST_F(EffectTest, CanDoAnswers) {
    struct Case {
        const char* text;
        std::int32_t answer;
    };
    // 0xbeef0000 is negative as a 32-bit integer. The dispatcher's wider answer must carry the
    // same sign, or the comparison fails on a 64-bit build.
    const Case cases[] = {
        {"hasCockosExtensions", static_cast<std::int32_t>(0xbeef0000U)},
        {"sendVstMidiEvent", 1},
        {"receiveVstMidiEvent", 1},
        {"receiveVstEvents", -1},
        {"", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(effect.canDo(c.text), c.answer);
        EXPECT_EQ(dispatch(vst::effCanDo, 0, 0, const_cast<char*>(c.text)), c.answer);
    }
    // A missing text is answered 0, unlike an empty or unknown one, which gets -1.
    EXPECT_EQ(effect.canDo(nullptr), 0);
    EXPECT_EQ(dispatch(vst::effCanDo), 0);
}

TEST_F(EffectTest, ProgramNameKeepsTwentyFourCharacters) {
    // Thirty characters, of which A to X are the 24 kept; the terminator makes 25 bytes, so index
    // 25 must keep its filler.
    char name[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
    dispatch(vst::effSetProgramName, 0, 0, name);
    std::array<char, 32> buffer{};
    buffer.fill('#');
    dispatch(vst::effGetProgramName, 0, 0, buffer.data());
    EXPECT_STREQ(buffer.data(), "ABCDEFGHIJKLMNOPQRSTUVWX");
    EXPECT_EQ(buffer[24], '\0');
    EXPECT_EQ(buffer[25], '#') << "writes exactly 25 bytes";
}

TEST_F(EffectTest, ParameterTextsReachTheHostWhole) {
    EXPECT_EQ(text(vst::effGetParamName, 0), "Int: Maximum Parameter Rate");
    EXPECT_EQ(text(vst::effGetParamLabel, 0), "ms");
    EXPECT_EQ(text(vst::effGetParamDisplay, 0), "10");
    EXPECT_EQ(text(vst::effGetParamName, 530), "PchOsc Z[1]: Structure Type");
    // The longest names still fit the 64 characters a host shows.
    std::size_t longest = 0;
    // Comparing each text with the device's own name catches a name cut short on its way through
    // the dispatcher.
    for (std::int32_t i = 0; i < effect.effect()->numParams; ++i) {
        const std::string name = text(vst::effGetParamName, i);
        ASSERT_EQ(name, effect.device().parameter(static_cast<std::size_t>(i)).name()) << i;
        longest = std::max(longest, name.size());
    }
    EXPECT_LE(longest, 64U);
    std::array<char, 80> buffer{};
    buffer.fill('#');
    // This name is shorter than 63 characters, so the zero at index 63 comes from padding and not
    // from the terminator. 64 characters and a terminator make the 65 bytes.
    dispatch(vst::effGetParamName, 2, 0, buffer.data());
    EXPECT_EQ(buffer[64], '\0');
    EXPECT_EQ(buffer[63], '\0') << "the name is zero-filled to its full size";
    EXPECT_EQ(buffer[65], '#') << "writes exactly 65 bytes";
}

TEST_F(EffectTest, ReaperValueTextRequest) {
    const std::int32_t tune = index("SysCom: Master Tune");
    std::array<char, 16> buffer{};
    // The request nests one opcode in another: the index carries effGetParamDisplay, the value
    // carries the parameter's index and opt the value to format. 0xbeef means it was handled.
    EXPECT_EQ(dispatch(vst::effVendorSpecific, vst::effGetParamDisplay, tune, buffer.data(), 0.75F),
              0xbeef);
    EXPECT_STREQ(buffer.data(), "50.0");
    EXPECT_EQ(effect.getParameter(tune), 0.5F) << "the request changes nothing";
    EXPECT_TRUE(effect.device().parameter(static_cast<std::size_t>(tune)).isUnset());
    // Without a buffer, or with a nested opcode other than the display one, the answer is 0.
    EXPECT_EQ(dispatch(vst::effVendorSpecific, vst::effGetParamDisplay, tune, nullptr, 0.5F), 0);
    EXPECT_EQ(dispatch(vst::effVendorSpecific, vst::effGetParamName, tune, buffer.data(), 0.5F), 0);
    for (const std::intptr_t outside :
         {std::intptr_t{-1}, static_cast<std::intptr_t>(device::kParameterCount)}) {
        buffer.fill('#');
        // A valid request first puts text into the buffer, so the empty string below proves that
        // the refused request cleared it rather than leaving it alone.
        EXPECT_EQ(dispatch(vst::effVendorSpecific, vst::effGetParamDisplay, 0, buffer.data(), 0.5F),
                  0xbeef);
        EXPECT_EQ(
            dispatch(vst::effVendorSpecific, vst::effGetParamDisplay, outside, buffer.data(), 0.5F),
            0);
        EXPECT_STREQ(buffer.data(), "") << outside;
    }
    // Any float may be asked about; it is formatted like any other value.
    EXPECT_EQ(effect.vendorSpecific(vst::effGetParamDisplay, tune, buffer.data(),
                                    std::numeric_limits<float>::quiet_NaN()),
              0xbeef);
}

TEST_F(EffectTest, FirstChangeIsAlwaysSentThenOnlyRealChanges) {
    set("SysCom: Master Key Shift", 0.5F); // equals the default
    // The checksum brings address and data to a multiple of 128: 02+00+00+04+40 is 0x46, or 70,
    // and 128-70 is 58, or 0x3A.
    EXPECT_EQ(block(), Lines{"0: F0 41 10 00 53 12 02 00 00 04 40 3A F7"});
    set("SysCom: Master Key Shift", 0.505F); // maps to the same 64
    // 0.5 gives 64 and 1.0 gives 88, so 0.005 more is only about a quarter of a step.
    EXPECT_EQ(block(), Lines{});
    // Passes the 10 ms interval, so that only the comparison of values decides whether the next
    // change is sent.
    clock.advanceMs(20);
    set("SysCom: Master Key Shift", 1.0F);
    EXPECT_EQ(block(), Lines{"0: F0 41 10 00 53 12 02 00 00 04 58 22 F7"});
}

TEST_F(EffectTest, AChangeInsideTheRateWindowWaitsAndLeavesWithoutAnotherCall) {
    set("SysCom: Master Key Shift", 0.0F);
    EXPECT_EQ(block().size(), 1U);
    clock.advanceMs(5);
    set("SysCom: Master Key Shift", 0.75F);
    set("SysCom: Master Key Shift", 1.0F); // replaces the waiting value
    // The host reads the new value back although the instrument still holds the old one.
    EXPECT_EQ(effect.getParameter(index("SysCom: Master Key Shift")), 1.0F) << "stored at once";
    EXPECT_EQ(block(), Lines{}) << "5 ms after the last send";
    clock.advanceMs(4);
    EXPECT_EQ(block(), Lines{}) << "9 ms";
    clock.advanceMs(1);
    // The limit is inclusive: a change is due when exactly 10 ms have passed. The 0.75 that was
    // replaced never leaves.
    EXPECT_EQ(block(), Lines{"0: F0 41 10 00 53 12 02 00 00 04 58 22 F7"}) << "10 ms: the latest";
    clock.advanceMs(50);
    EXPECT_EQ(block(), Lines{}) << "sent once";
}

TEST_F(EffectTest, TheIntervalIsPerParameterAndZeroLetsEverythingThrough) {
    set("SysCom: Master Key Shift", 0.0F);
    set("SysCom: Master Level", 0.0F);
    EXPECT_EQ(block().size(), 2U) << "two parameters within 10 ms are both sent";

    set("Int: Maximum Parameter Rate", 0.0F);
    EXPECT_EQ(effect.device().minSendInterval(), 0);
    EXPECT_EQ(block(), Lines{}) << "the rate itself is never sent";
    // The clock stands still through this loop, so any interval above zero would hold back the
    // second send. Each value differs from the one before, or it would be skipped as unchanged.
    for (const float value : {0.25F, 0.5F, 0.75F, 1.0F}) {
        set("SysCom: Master Key Shift", value);
        EXPECT_EQ(block().size(), 1U) << "no interval: each block sends the change";
    }

    set("Int: Maximum Parameter Rate", 1.0F);
    // The parameter's full range is one second, which puts the default 10 ms at 0.01.
    EXPECT_EQ(effect.device().minSendInterval(), kTicksPerSecond);
    EXPECT_EQ(effect.getParameter(0), 1.0F);
}

TEST_F(EffectTest, PatchSelectMovesPatchParametersAndSendsNothing) {
    const char* structure = "PchOsc Z[1]: Structure Type";
    set(structure, 1.0F); // 2, at the first temporary patch
    // The address is the first temporary patch's base, 10 00 00 00, plus the parameter's offset,
    // 10 00.
    EXPECT_EQ(block(), Lines{"0: F0 41 10 00 53 12 10 00 10 00 02 5E F7"});

    struct Case {
        std::uint32_t selection;
        const char* address;
    };
    // The cases sit on the edges: the last temporary patch, the first user patch, the first one
    // after a group of 128, and the last of all.
    const Case cases[] = {
        {15, "10 0F 10 00"},  // Temp (Part 16)
        {16, "20 00 10 00"},  // User (001)
        {144, "21 00 10 00"}, // User (129)
        {527, "23 7F 10 00"}, // User (512)
    };
    set("Int: Maximum Parameter Rate", 0.0F);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selection);
        set("Int: Patch Select", static_cast<float>(c.selection) / 527.0F);
        EXPECT_EQ(block(), Lines{}) << "the selection itself is never sent";
        set(structure, 0.0F);
        const Lines lines = block();
        // Must stop the test here, since the next line reads the first element.
        ASSERT_EQ(lines.size(), 1U);
        // The eleven characters after the header's 12 are the four address bytes with their
        // spaces.
        EXPECT_EQ(lines[0].substr(lines[0].find("12 ") + 3, 11), c.address);
        set(structure, 1.0F);
        // Sends the move back to 1.0 now, so that the next case's 0.0 is a real change and its
        // block holds just one message.
        block();
    }
    // A system parameter is written at its own address whatever the selection.
    set("SysCom: Master Level", 0.0F);
    EXPECT_EQ(block(), Lines{"0: F0 41 10 00 53 12 02 00 00 05 00 79 F7"});
}

TEST_F(EffectTest, PatchBasesOfEverySelection) {
    using device::RolandVSynthXT;
    // Address bytes hold seven bits, so user patches carry into the top byte after 7F. Selection
    // 143 is user patch 127 counted from zero, giving 20 7F; 144 gives 21 00 and not 20 80.
    // Selection 527 is 511, or 3*128+127, giving 23 7F.
    EXPECT_EQ(RolandVSynthXT::patchBaseFor(0), 0x10000000U);
    EXPECT_EQ(RolandVSynthXT::patchBaseFor(15), 0x100F0000U);
    EXPECT_EQ(RolandVSynthXT::patchBaseFor(16), 0x20000000U);
    EXPECT_EQ(RolandVSynthXT::patchBaseFor(143), 0x207F0000U);
    EXPECT_EQ(RolandVSynthXT::patchBaseFor(144), 0x21000000U);
    EXPECT_EQ(RolandVSynthXT::patchBaseFor(527), 0x237F0000U);
    EXPECT_EQ(effect.device().patchBase(), 0x10000000U) << "until Patch Select is first set";
}

TEST_F(EffectTest, PerformanceControlsSendControlChangesOnTheirAssignedControllers) {
    set("Int: Maximum Parameter Rate", 0.0F);
    useUsb();
    set("Int: Pad X", 1.0F);
    set("Int: Knob E5", 1.0F);
    set("Int: Knob 1", 1.0F);
    set("Int: Knob E1", 64.0F / 127.0F);
    // Four messages over four frames land one frame apart. 64/127 arrives as 0x40.
    EXPECT_EQ(block(4),
              (Lines{"0: B0 50 7F 00", "1: B0 30 7F 00", "2: B0 00 7F 00", "3: B0 10 40 00"}));
    set("SysCtl1: Pad Assign X", 1.0F / 95.0F);
    set("Int: Pad X", 0.0F);
    // The new assignment leaves first, and Pad X then goes out on controller 1 instead of 0x50. In
    // the other order the instrument would get controller 1 before knowing that the pad had moved
    // to it.
    EXPECT_EQ(block(2), (Lines{"0: F0 41 10 00 53 12 02 00 40 10 01 2D F7", "1: B0 01 00 00"}));
    // The assignment names its settings once; check they point at the right ones.
    EXPECT_EQ(effect.device().parameter(device::kPadAssignX).name(), "SysCtl1: Pad Assign X");
    EXPECT_EQ(effect.device().parameter(device::kKnob2Assign).name(), "SysCtl1: Knob 2 Assign");
    EXPECT_EQ(effect.device().parameter(device::kKnob1CcAssign).name(),
              "SysCtl2: Knob 1 CC Assign");
    EXPECT_EQ(effect.device().parameter(device::kKnob8CcAssign).name(),
              "SysCtl2: Knob 8 CC Assign");
}

TEST_F(EffectTest, EventsCarryTheirRecordsFields) {
    set("Int: Maximum Parameter Rate", 0.0F);
    set("SysCom: Master Key Shift", 0.5F);
    block();
    ASSERT_EQ(host.events.size(), 1U);
    // One entry per hand-over to the host: a single call with a single event.
    EXPECT_EQ(host.numEvents, std::vector<std::int32_t>{1});
    const test::SeenEvent& sysex = host.events[0];
    EXPECT_EQ(sysex.type, vst::kVstSysExType);
    // byteSize is the size of the event structure, not of the 13 bytes of the message.
    EXPECT_EQ(sysex.byteSize, static_cast<std::int32_t>(sizeof(vst::VstMidiSysexEvent)));
    EXPECT_EQ(sysex.bytes.size(), 13U);
    EXPECT_EQ(sysex.bytes.front(), 0xF0);
    EXPECT_EQ(sysex.bytes.back(), 0xF7);

    set("Int: Knob E1", 64.0F / 127.0F);
    block();
    ASSERT_EQ(host.events.size(), 1U);
    EXPECT_EQ(host.events[0].type, vst::kVstMidiType);
    EXPECT_EQ(host.events[0].byteSize, 32);
    // The short event has a fixed four-byte field, so an unused zero follows the three bytes of
    // the control change.
    EXPECT_EQ(host.events[0].bytes, (std::vector<std::uint8_t>{0xB0, 0x10, 0x40, 0x00}));
}

TEST_F(EffectTest, MessagesAreSpreadEvenlyOverTheBlock) {
    struct Case {
        std::int32_t messages;
        std::int32_t frames;
        std::vector<std::int32_t> deltas;
    };
    // The spacing is frames divided by messages in whole numbers: 512/3 is 170, giving 0, 170 and
    // 340. With 4 frames for 5 messages it is 0, so all share the first sample, as they do in a
    // block without frames.
    const Case cases[] = {
        {3, 512, {0, 170, 340}},
        {5, 4, {0, 0, 0, 0, 0}},
        {2, 0, {0, 0}},
        {1, 64, {0}},
    };
    set("Int: Maximum Parameter Rate", 0.0F);
    useUsb();
    // Flips the value from case to case. The cases reuse the parameters from 300 up, and a
    // repeated value would not be sent.
    int toggle = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        ++toggle;
        for (std::int32_t i = 0; i < c.messages; ++i) {
            effect.setParameter(300 + i, static_cast<float>(toggle % 2));
        }
        block(c.frames);
        std::vector<std::int32_t> deltas;
        for (const auto& event : host.events) {
            deltas.push_back(event.deltaFrames);
        }
        EXPECT_EQ(deltas, c.deltas);
    }
}

TEST_F(EffectTest, ARestoreOfEveryParameterReachesTheInstrumentInIndexOrder) {
    useUsb();
    set("Int: Maximum Parameter Rate", 0.0F);
    // Every parameter is still unset, so each first change is sent: a host restoring a project.
    const auto count = static_cast<std::int32_t>(device::kFirstAppendedControl);
    // Starting at 16 leaves out the performance controls, which send control changes; the address
    // bytes read below exist only in data sets.
    for (std::int32_t i = 16; i < count; ++i) {
        effect.setParameter(i, 0.0F);
    }
    test::VirtualInstrument instrument;
    std::vector<std::uint32_t> addresses;
    // The cap ends the loop if the queue stops draining; the check of waiting() afterwards then
    // fails instead of the test hanging.
    for (int b = 0; b < 1000 && effect.delivery().waiting() > 0; ++b) {
        EXPECT_LE(block().size(), 255U) << "at most 255 per block";
        for (const test::SeenEvent& event : host.events) {
            instrument.receive(event.bytes);
            addresses.push_back(std::uint32_t{event.bytes[6]} << 24U |
                                std::uint32_t{event.bytes[7]} << 16U |
                                std::uint32_t{event.bytes[8]} << 8U | event.bytes[9]);
        }
    }
    EXPECT_EQ(effect.delivery().waiting(), 0U);
    EXPECT_EQ(instrument.badMessages(), 0U);
    // Parameters were set by rising index, so addresses that never fall show that the queue kept
    // that order.
    EXPECT_TRUE(std::is_sorted(addresses.begin(), addresses.end())) << "index order";
    ASSERT_FALSE(addresses.empty());
    EXPECT_EQ(addresses.front(), 0x01000000U) << "the setup first";
    for (std::int32_t i = 16; i < count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // Patch Select was never set, so patch parameters belong at the first temporary patch.
        EXPECT_EQ(instrument.valueOf(effect.device(), at, 0x10000000U),
                  effect.device().bits(at).intValue())
            << effect.device().parameter(at).name() << ": none dropped";
    }
    // "PchCom: Patch Scale Tune for C#" at 0.0 (its minimum 28): two nibbles at the first
    // temporary patch, the 256th value, which the ring of old dropped.
    EXPECT_EQ(effect.device().parameter(16 + 255).name(), "PchCom: Patch Scale Tune for C#");
    // 28 is 0x1C, so the two bytes are 01 and 0C.
    EXPECT_EQ(instrument.byteAt(0x10000034U), 0x01U);
    EXPECT_EQ(instrument.byteAt(0x10000035U), 0x0CU);
}

TEST_F(EffectTest, AudioPassesThroughUnchangedAlsoInPlace) {
    constexpr std::int32_t kFrames = 64;
    std::array<float, kFrames> inLeft{};
    std::array<float, kFrames> inRight{};
    // The channels get different ramps, so swapped outputs would be noticed.
    for (std::size_t i = 0; i < kFrames; ++i) {
        inLeft[i] = static_cast<float>(i) * 0.01F - 0.3F;
        inRight[i] = -static_cast<float>(i) * 0.02F;
    }
    std::array<float, kFrames> outLeft{};
    std::array<float, kFrames> outRight{};
    std::array<float*, 2> inputs{inLeft.data(), inRight.data()};
    std::array<float*, 2> outputs{outLeft.data(), outRight.data()};
    set("SysCom: Master Level", 0.0F); // also while events are sent
    effect.processReplacing(inputs.data(), outputs.data(), kFrames);
    EXPECT_EQ(outLeft, inLeft);
    EXPECT_EQ(outRight, inRight);
    EXPECT_EQ(host.events.size(), 1U);

    // A copy is needed because the in-place call may write over the very buffer it is compared
    // with.
    const std::array<float, kFrames> before = inLeft;
    effect.processReplacing(inputs.data(), inputs.data(), kFrames);
    EXPECT_EQ(inLeft, before);
}

TEST_F(EffectTest, IncomingMidiIsHandedBackOnce) {
    vst::VstMidiEvent note{};
    note.type = vst::kVstMidiType;
    note.byteSize = 32;
    // 0x90 is above the range of a signed char, hence the cast.
    note.midiData[0] = static_cast<char>(0x90);
    note.midiData[1] = 60;
    note.midiData[2] = 100;
    vst::VstEvents events{};
    events.numEvents = 1;
    // The list holds pointers to the general event type, whose leading type and size fields tell
    // the receiver which kind it really is.
    events.events[0] = reinterpret_cast<vst::VstEvent*>(&note);
    EXPECT_EQ(dispatch(vst::effProcessEvents, 0, 0, &events), 0);
    // Compares pointers: the host gets back the very record it sent, once, without an audio block
    // in between.
    EXPECT_EQ(host.records, std::vector<const vst::VstEvents*>{&events});
}

TEST_F(EffectTest, AnEmptyQueueCallsNoHost) {
    block();
    EXPECT_TRUE(host.records.empty());
    // A value of 1 switches processing on, upon which the effect tells the host that it wants
    // MIDI.
    dispatch(vst::effMainsChanged, 0, 1);
    ASSERT_EQ(host.otherCalls.size(), 1U);
    EXPECT_EQ(host.otherCalls[0],
              (std::pair<std::int32_t, std::intptr_t>{vst::audioMasterWantMidi, 1}));
}

TEST_F(EffectTest, HostValuesOutsideTheRangeAreMadeSafe) {
    const std::int32_t level = index("SysCom: Master Level");
    // NaN fails every comparison, so clamping alone could let it through. It is dropped before
    // being stored, which is why the parameter stays unset.
    effect.setParameter(level, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(block(), Lines{}) << "NaN is ignored";
    EXPECT_TRUE(effect.device().parameter(static_cast<std::size_t>(level)).isUnset());
    effect.setParameter(level, 1.5F);
    EXPECT_EQ(block(), Lines{"0: F0 41 10 00 53 12 02 00 00 05 7F 7A F7"}) << "clamped to 1";
    clock.advanceMs(20);
    effect.setParameter(level, -3.0F);
    EXPECT_EQ(block(), Lines{"0: F0 41 10 00 53 12 02 00 00 05 00 79 F7"}) << "clamped to 0";
}

TEST_F(EffectTest, IndicesOutsideTheListChangeNothing) {
    const auto count = static_cast<std::int32_t>(device::kParameterCount);
    // One below the list, one past its end and the largest index, tried on both the methods and
    // the record's function pointers.
    for (const std::int32_t outside : {-1, count, std::numeric_limits<std::int32_t>::max()}) {
        SCOPED_TRACE(outside);
        effect.setParameter(outside, 1.0F);
        effect.effect()->setParameter(effect.effect(), outside, 1.0F);
        EXPECT_EQ(effect.getParameter(outside), 0.0F);
        EXPECT_EQ(effect.effect()->getParameter(effect.effect(), outside), 0.0F);
        EXPECT_EQ(text(vst::effGetParamName, outside), "");
        EXPECT_EQ(text(vst::effGetParamLabel, outside), "");
        EXPECT_EQ(text(vst::effGetParamDisplay, outside), "");
        EXPECT_EQ(dispatch(vst::effCanBeAutomated, outside), 0);
    }
    EXPECT_EQ(dispatch(vst::effCanBeAutomated, count - 1), 1);
    // Nothing may have been queued by the refused calls either.
    EXPECT_EQ(block(), Lines{});
}

TEST_F(EffectTest, TypedValuesSetTheParameterThroughTheChangePath) {
    struct Case {
        const char* what;
        const char* parameter;
        const char* typed;
        std::intptr_t answer;
        const char* shown; // the display afterwards
    };
    set("Int: Maximum Parameter Rate", 0.0F); // every change of the table goes through
    // The rows share one effect and run in order: the refused texts must leave what earlier rows
    // set, the last row expecting the -3 of the second. Reordering them changes the expected
    // displays.
    const Case cases[] = {
        {"a signed number", "SysCom: Master Key Shift", "+12", 1, "+12"},
        {"a negative number", "SysCom: Master Key Shift", "-3", 1, "-3"},
        {"a value name without case", "SysCom: EQ Switch", "on", 1, "On"},
        {"a word that is no value", "SysCom: EQ Switch", "maybe", 0, "On"},
        {"an empty text", "SysCom: Master Key Shift", "", 0, "-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::array<char, 32> typed{};
        std::snprintf(typed.data(), typed.size(), "%s", c.typed);
        EXPECT_EQ(dispatch(vst::effString2Parameter, index(c.parameter), 0, typed.data()),
                  c.answer);
        EXPECT_EQ(text(vst::effGetParamDisplay, index(c.parameter)), c.shown);
    }
    // With no text the call answers whether the index is in the list: 1 for index 0, 0 for the
    // first one past the end.
    EXPECT_EQ(dispatch(vst::effString2Parameter, 0, 0, nullptr), 1);
    EXPECT_EQ(dispatch(vst::effString2Parameter, static_cast<std::int32_t>(device::kParameterCount),
                       0, nullptr),
              0);
    // The changes went the way of any host change: the last one reaches the instrument.
    EXPECT_FALSE(block().empty());
}

TEST_F(EffectTest, HostPathsAllocateNothingAlsoWithAFullBacklog) {
    std::array<char, 16> textBuffer{};
    std::array<float, 512> left{};
    std::array<float, 512> right{};
    std::array<float*, 2> channels{left.data(), right.data()};
    const std::int32_t tune = index("SysCom: Master Tune");
    const std::int32_t pad = index("Int: Pad X");
    const auto count = static_cast<std::int32_t>(device::kFirstAppendedControl);
    std::size_t allocations = 0;
    std::size_t before = 0;
    // Recording would grow the host's vectors and be counted as allocations; eventCount goes on
    // counting without it.
    host.record = false;
    {
        const test::AllocationCounter counter;
        effect.processReplacing(channels.data(), channels.data(), 512); // nothing waits
        // Every parameter waits at once (a restore), then held-back changes on top of it.
        for (std::int32_t i = 16; i < count; ++i) {
            effect.setParameter(i, 1.0F);
        }
        // The clock stands still, so these repeated changes meet parameters that are still waiting
        // and must replace their values without growing the queue.
        for (int i = 0; i < 300; ++i) {
            effect.setParameter(tune, static_cast<float>(i % 2));
            effect.setParameter(pad, static_cast<float>(i % 2));
        }
        effect.getParameterDisplay(tune, textBuffer.data());
        effect.processReplacing(channels.data(), channels.data(), 512);
        // The restore leaves in bulk packets on USB ...
        set("Int: MIDI Link", 1.0F);
        set("Int: Maximum Parameter Rate", 0.0F);
        for (int b = 0; b < 1000 && effect.delivery().waiting() > 0; ++b) {
            effect.processReplacing(channels.data(), channels.data(), 512);
        }
        // ... and a block full of single messages: parameters too far apart to share a packet.
        for (std::int32_t i = 16; i < count; i += 20) {
            // These were left at 1.0 by the restore, so 0.0 is a real change for each. A step of
            // 20 picks 300 parameters, more than one block may carry.
            effect.setParameter(i, 0.0F);
        }
        before = host.eventCount;
        effect.processReplacing(channels.data(), channels.data(), 512);
        // Read before the expectations, whose own allocations must not be counted.
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0U);
    // 300 changes less the 255 that fit one block leave 45 waiting.
    EXPECT_EQ(effect.delivery().waiting(), 300U - 255U);
    EXPECT_EQ(host.eventCount - before, 255U) << "a full block of single messages";
}

} // namespace
} // namespace halyard::formats::vst2
