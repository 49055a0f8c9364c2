/*
 * Pins landmarks of the device's parameter list by hand: names and addresses where blocks start
 * and end, the flag and status of each index, and the effect of the control parameters on the send
 * interval and the patch base. Each test gets its own device on a manual clock, so a value set in
 * one test does not reach the next. The result of setNormalizedAt is checked as closely as its
 * effect, because a control can take effect on the device and still return false.
 */
#include "device/Indices.h"
#include "device/RolandVSynthXT.h"
#include "params/ParameterValue.h"
#include "platform/TickClock.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace halyard::device {
namespace {

class DeviceMapTest : public testing::Test {
protected:
    // Declared before the device, which is constructed with it.
    platform::ManualClock clock;
    RolandVSynthXT device{clock};
};

struct PlaceCase {
    std::size_t index;
    const char* name;
    // The plug-in's own controls carry 0xFFFFFFFF in place of a device address. From index 223 the
    // addresses start again at 0, because patch parameters are relative to the base of a patch.
    std::uint32_t address;
};

// Where the blocks start and end in the host's list, and the places the rest of the system leans
// on. The golden files pin every line; these name the ones worth reading.
TEST_F(DeviceMapTest, BlocksSitAtTheirIndices) {
    // Low address bytes stop at 0x7F: index 2339 is at 0x207F and 2340 at 0x2100. Zones repeat at
    // a fixed distance in both columns. An oscillator zone takes 637 - 530 = 107 indices and 0x100
    // of address, so zone 16 ends at 530 + 16 * 107 - 1 = 2241. An envelope zone takes 130 indices
    // and 0x200.
    const PlaceCase cases[] = {
        {0, "Int: Maximum Parameter Rate", 0xFFFFFFFF},
        {15, "Int: Knob E8", 0xFFFFFFFF},
        {16, "Setup: Part 1 Bank Select MSB", 0x01000000},
        {70, "Setup: Patch Palette Number", 0x01000036},
        {71, "SysCom: Master Tune", 0x02000000},
        {123, "SysCom: EQ Switch", 0x02000037},
        {124, "SysCtl1: Transmit Program Change", 0x02004000},
        {150, "SysCtl1: Pedal 2 Polarity", 0x0200401A},
        {151, "SysCtl2: User Set 1 Knob 1 Parameter Assign", 0x02005000},
        {222, "SysCtl2: Knob 8 CC Assign", 0x02005047},
        {223, "PchCom: Patch Name 1", 0x00000000},
        {321, "PchCom: Matrix Control 8 Sens 2", 0x00000071},
        {322, "PchMFX: MFX Type", 0x00000200},
        {357, "PchMFX: MFX Parameter 32", 0x00000300},
        {358, "PchCho: Chorus Type", 0x00000400},
        {372, "PchCho: Chorus Parameter 12", 0x0000042F},
        {373, "PchRev: Reverb Type", 0x00000600},
        {398, "PchRev: Reverb Parameter 24", 0x0000065E},
        {399, "PchCtl1: Beam Type", 0x00000800},
        {412, "PchCtl2: Zone 1 Knob Set", 0x00000900},
        {428, "PchSMod: Master Switch", 0x00000A00},
        {529, "PchSMod: Track 4 Step 16 Value", 0x00000A65},
        {530, "PchOsc Z[1]: Structure Type", 0x00001000},
        {636, "PchOsc Z[1]: Osc2 Sub Oscillator Level", 0x0000107E},
        {637, "PchOsc Z[2]: Structure Type", 0x00001100},
        {2241, "PchOsc Z[16]: Osc2 Sub Oscillator Level", 0x00001F7E},
        {2242, "PchEnv Z[1]: Env1 (Osc1 Pitch) Attack Time", 0x00002000},
        {2339, "PchEnv Z[1]: Env10 (COSM1 Prm2) Decay Velocity Sensitivity", 0x0000207F},
        {2340, "PchEnv Z[1]: Env10 (COSM1 Prm2) Release Velocity Sensitivity", 0x00002100},
        {2372, "PchEnv Z[2]: Env1 (Osc1 Pitch) Attack Time", 0x00002200},
        {2502, "PchEnv Z[3]: Env1 (Osc1 Pitch) Attack Time", 0x00002400},
        {4290, "PchEnv Z[16]: Env10 (COSM1 Prm2) Release Velocity Sensitivity", 0x00003F00},
        {4321, "PchEnv Z[16]: Env13 (TVA Level) Time Keyfollow", 0x00003F28},
        {4322, "PchLFO Z[1]: LFO1 (Osc1) Waveform", 0x00004000},
        {4881, "PchLFO Z[16]: LFO5 (TVA) Key Sync", 0x00004F27},
        {4882, "PchCOSM1 Z[1]: COSM Switch", 0x00005000},
        {5170, "PchCOSM2 Z[1]: COSM Switch", 0x00006000},
        {5457, "PchCOSM2 Z[16]: COSM Parameter 16", 0x00006F3E},
        {5458, "PchArp Z[1]: Control Switch", 0x00007000},
        {6001, "PchArp Z[16]: Step 32 Velocity", 0x00007F40},
    };
    ASSERT_EQ(device.parameterCount(), kParameterCount);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const params::ParameterValue& parameter = device.parameter(c.index);
        EXPECT_EQ(parameter.name(), c.name);
        EXPECT_EQ(parameter.address(), c.address);
    }
}

TEST_F(DeviceMapTest, KindsAndFlagsFollowTheBlocks) {
    for (std::size_t i = 0; i < device.parameterCount(); ++i) {
        SCOPED_TRACE(i);
        const params::ParameterValue& parameter = device.parameter(i);
        // Patch parameters fill the list up to the controls appended behind them, so the range
        // needs both limits.
        const bool patch = i >= kFirstPatchParameter && i < kFirstAppendedControl;
        ASSERT_EQ(parameter.hasFlag(params::kPatchRelative), patch);
        // Three outcomes: no status for the first controls and the appended ones, control change
        // from kFirstControlChange up to kControlCount, and SysEx for the rest. Index 16, the
        // first Setup parameter, is SysEx.
        const std::uint8_t status = i < kFirstControlChange || i >= kFirstAppendedControl
                                        ? params::kStatusNone
                                    : i < kControlCount ? params::kStatusControlChange
                                                        : params::kStatusSysEx;
        ASSERT_EQ(parameter.status(), status);
        ASSERT_EQ(device.bits(i).step(), 1U);
        // Nothing has been set on this device yet, so a default value still counts as unset.
        ASSERT_TRUE(parameter.isUnset());
    }
}

TEST_F(DeviceMapTest, ControlParametersSteerTheSendPath) {
    // The interval is in clock ticks and frequency() is ticks per second, so a hundredth of it is
    // 10 ms.
    EXPECT_EQ(device.minSendInterval(), clock.frequency() / 100) << "10 ms until the rate is set";
    EXPECT_FALSE(device.setNormalizedAt(kMaximumParameterRate, 0.0F));
    EXPECT_EQ(device.minSendInterval(), 0);
    EXPECT_FALSE(device.setNormalizedAt(kMaximumParameterRate, 1.0F));
    // The top of the range is one full second, and the parameter reads 1000 there, so it counts
    // milliseconds.
    EXPECT_EQ(device.minSendInterval(), clock.frequency());
    EXPECT_EQ(device.bits(kMaximumParameterRate).intValue(), 1000U);

    // Dividing by 527 turns choice 15, counted from 0, into a normalized value. Choice 0 has base
    // 0x10000000 and choice 15 has 0x100F0000, so these slots lie 0x10000 apart.
    EXPECT_FALSE(device.setNormalizedAt(kPatchSelect, 15.0F / 527.0F));
    EXPECT_EQ(device.patchBase(), 0x100F0000U);
    EXPECT_FALSE(device.setNormalizedAt(kPatchSelect, 0.0F));
    EXPECT_EQ(device.patchBase(), 0x10000000U);

    // The control-change controls are the ones here that return true; the patch parameter and the
    // appended controls below return false.
    for (std::size_t control = kFirstControlChange; control < kControlCount; ++control) {
        EXPECT_TRUE(device.setNormalizedAt(control, 1.0F)) << control;
    }
    EXPECT_FALSE(device.setNormalizedAt(kFirstPatchParameter, 1.0F));
    EXPECT_FALSE(device.setNormalizedAt(kMidiLink, 1.0F)) << "applied, never sent";
    EXPECT_FALSE(device.setNormalizedAt(kSendAll, 1.0F));
    EXPECT_FALSE(device.setNormalizedAt(kParameterCount, 1.0F)) << "outside the list";

    // The rate's default of 10 ms reads back as 0.01.
    const platform::ManualClock other;
    // The fixture's device has had its rate and patch changed above, so the defaults have to be
    // read from a new one.
    const RolandVSynthXT fresh(other);
    EXPECT_EQ(fresh.parameter(kMaximumParameterRate).getNormalized(), 0.01F);
    std::array<char, 16> text{};
    fresh.parameter(kPatchSelect).getDisplay(text.size(), text.data());
    EXPECT_STREQ(text.data(), "Temp (Part 1)");

    // The controls appended after the map show their choices by name, and default to the first.
    struct Case {
        std::size_t index;
        const char* name;
        float value;
        const char* display;
    };
    const Case cases[] = {
        {kMidiLink, "Int: MIDI Link", 0.0F, "DIN"},
        {kMidiLink, "Int: MIDI Link", 1.0F, "USB"},
        {kSendAll, "Int: Send All", 0.0F, "Off"},
        {kSendAll, "Int: Send All", 1.0F, "Send"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        EXPECT_EQ(fresh.parameter(c.index).name(), c.name);
        EXPECT_EQ(fresh.bits(c.index).intValue(), 0U);
        // Formats the case's value without storing it: the device is const, and the second case of
        // the same control still finds 0 above.
        fresh.parameter(c.index).formatNormalized(text.size(), text.data(), c.value);
        EXPECT_STREQ(text.data(), c.display);
    }
}

} // namespace
} // namespace halyard::device
