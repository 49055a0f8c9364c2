/*
 * Checks the parameter rows that the setup and system builders produce for the device: their
 * addresses, value ranges, labels, display texts and the SysEx bytes a change turns into. Most
 * tests are table driven: a case names a builder and often a row, and a shared helper builds the
 * list, picks the row and compares it. The layout helpers read rows as built, while the message
 * and text helpers may first set a normalized value and then read back the integer and the result.
 * Those helpers build a list per case, so a value set in one case cannot reach the next.
 */
#include "device/Builders.h"
#include "device/RolandVSynthXT.h"
#include "params/ParameterValueBits.h"
#include "platform/TickClock.h"
#include "protocol/RolandFactory.h"
#include "unit/BlockRows.h"
#include "unit/Hex.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace halyard::device {
namespace {

using test::bitsAt;
using test::mutableBitsAt;
using test::shownText;

using Builder = params::ParameterList (*)(const RolandVSynthXT&);

// Setup and system addresses are absolute: nothing is added to them.
std::string messageOf(const params::ParameterValue& parameter) {
    // The 0 is the base address, so a row at 0100002F goes out with exactly the address bytes 01
    // 00 00 2F.
    return test::messageAt(parameter, 0);
}

// The shared checks of a block: its count, its prefix, the common fields, and one address after
// another in row order from the first to the last. None of these blocks crosses a 7-bit boundary,
// so a plain sum gives the next address (a missed carry would leave a lane above 7F and fail).
struct BlockCase {
    // Goes into the SCOPED_TRACE of the shared helper; without it a failure would point at a line
    // of the helper and not say which case was running.
    const char* what;
    Builder build;
    std::string_view prefix;
    std::size_t count;
    // Both are addresses where a row starts, so `last` is the start of the last row and not the
    // end of the block.
    std::uint32_t first, last;
};

// Takes the expected address from the row before: its address plus its size. The 53 rows of system
// common thus reach 02000037, which is 55 bytes on, because 52 steps plus the 3 extra bytes of the
// four-byte master tune make 55.
void expectBlockLayout(const RolandVSynthXT& device, const BlockCase& c) {
    SCOPED_TRACE(c.what);
    const params::ParameterList list = c.build(device);
    // Fatal, since with a wrong count the row checks would only repeat the same fault. The counts
    // in the cases are above zero, which also keeps `list.size() - 1` at the end from wrapping
    // around.
    ASSERT_EQ(list.size(), c.count);
    std::uint32_t next = c.first;
    for (std::size_t row = 0; row < list.size(); ++row) {
        // Has to be fatal: the next line takes a reference to the object behind this pointer.
        ASSERT_NE(list[row], nullptr) << "row " << row;
        const params::ParameterValueBits& p = bitsAt(list, row);
        EXPECT_EQ(p.address(), next) << p.name();
        EXPECT_TRUE(p.name().starts_with(c.prefix)) << p.name();
        EXPECT_EQ(p.status(), params::kStatusSysEx) << p.name();
        EXPECT_EQ(p.flags(), 0) << p.name();
        EXPECT_EQ(p.step(), 1U) << p.name();
        // A fresh row counts as unset even though intValue already returns a number within its
        // range, so "unset" is a state of its own and not a special value.
        EXPECT_TRUE(p.isUnset()) << p.name();
        EXPECT_GE(p.intValue(), p.minimum()) << p.name();
        EXPECT_LE(p.intValue(), p.maximum()) << p.name();
        // Goes on from where the row really is, so one shift in the block is reported at its place
        // and not again for the rows that follow it consistently.
        next = p.address() + p.size();
    }
    // The loop ties a row to its neighbour only. A row built with a wrong size, with the later
    // rows moved along with it, would pass there and is caught here.
    EXPECT_EQ(bitsAt(list, list.size() - 1).address(), c.last);
}

struct NamedRowCase {
    const char* what;
    Builder build;
    std::size_t row;
    // The case tables fill this nested aggregate without inner braces, so the values after the row
    // index go to its members in order: name, address, size, bits per byte, minimum, maximum,
    // default, display, label. A member added in the middle would shift the rest of the table
    // entries.
    test::ExpectedRow expected;
};

void expectNamedRow(const RolandVSynthXT& device, const NamedRowCase& c) {
    SCOPED_TRACE(c.what);
    const params::ParameterList list = c.build(device);
    // Keeps the index below inside the list when a builder returns fewer rows than the case counts
    // on.
    ASSERT_LT(c.row, list.size());
    test::expectRow(device, bitsAt(list, c.row), c.expected);
}

struct MessageCase {
    const char* what;
    Builder build;
    std::size_t row;
    std::string_view name;
    // A place from 0 to 1 within the row's range: 0 gives the minimum and 1 the maximum, 59 and 70
    // for the transpose value.
    float normalized;
    std::uint32_t value;
    // The whole message as spaced hex text. The byte before F7 brings the sum of the address and
    // value bytes to a multiple of 128: 01 + 00 + 00 + 2F + 7F + 51 is 256 in decimal.
    const char* message;
};

void expectMessage(const RolandVSynthXT& device, const MessageCase& c) {
    SCOPED_TRACE(c.what);
    params::ParameterList list = c.build(device);
    ASSERT_LT(c.row, list.size());
    params::ParameterValueBits& p = mutableBitsAt(list, c.row);
    // Comes before the value is set, so that an inserted or moved row stops the case with its name
    // and not with a puzzling difference in the message bytes.
    ASSERT_EQ(p.name(), c.name);
    p.setNormalized(c.normalized);
    // Separate from the message check, so that a wrong scaling can be told from a wrong encoding.
    EXPECT_EQ(p.intValue(), c.value);
    EXPECT_EQ(messageOf(p), c.message);
}

struct ValueTextCase {
    const char* what;
    Builder build;
    std::size_t row;
    std::string_view name;
    float normalized; // negative: keep the default
    std::uint32_t value;
    DisplaySlot display;
    const char* text;
};

// Checks the integer, the display and the shown text of one row, either at its default or after
// setting a normalized value. The list is not const because the row may be changed.
void expectValueText(const RolandVSynthXT& device, const ValueTextCase& c) {
    SCOPED_TRACE(c.what);
    params::ParameterList list = c.build(device);
    ASSERT_LT(c.row, list.size());
    params::ParameterValueBits& p = mutableBitsAt(list, c.row);
    ASSERT_EQ(p.name(), c.name);
    if (c.normalized >= 0.0F) {
        p.setNormalized(c.normalized);
    }
    // With a negative `normalized` nothing was set, and this reads the default: 64 for the
    // transpose value.
    EXPECT_EQ(p.intValue(), c.value);
    // Compares pointers, so it also passes when the device has no such display yet and both sides
    // are null. That is why the text check below needs a condition of its own.
    EXPECT_EQ(p.display(), device.display(c.display));
    // The catalogue may not hold this display yet; a row without one always shows "%d".
    if (c.display == DisplaySlot::None || p.display() != nullptr) {
        // The longest text expected in the cases, "Medium", takes 7 characters with its
        // terminator; the rest leaves room to see a longer wrong text in the failure.
        char text[32];
        p.getDisplay(sizeof text, text);
        EXPECT_STREQ(text, c.text);
    }
}

class SetupBlockTest : public ::testing::Test {
protected:
    // Must stay declared before device_, which is constructed from it: members are constructed in
    // declaration order and destroyed in reverse.
    platform::ManualClock clock_;
    RolandVSynthXT device_{clock_};
};

// Sixteen parts with three rows and seven single rows make 55. They take one byte each, so the
// last one starts 54 bytes after the first, at 36 in hex.
TEST_F(SetupBlockTest, Has55RowsAtConsecutiveAddressesFrom01000000To01000036) {
    expectBlockLayout(device_, {"setup", buildSetup, "Setup: ", 55, 0x01000000, 0x01000036});
}

TEST_F(SetupBlockTest, RowsSitWhereTheInstrumentExpectsThem) {
    // Part rows lie at 3 × (part − 1) + item, so the program number of part 10 is row 3 × 9 + 2 =
    // 29 at 0100001D. The cases sit at both ends and where the pattern changes, where a loop that
    // runs once too often or too seldom would show.
    const NamedRowCase cases[] = {
        {"first row: part 1 bank MSB", buildSetup, 0, "Setup: Part 1 Bank Select MSB", 0x01000000,
         1, 7, 0, 127, 0, DisplaySlot::None, "MSB"},
        {"part 1 bank LSB", buildSetup, 1, "Setup: Part 1 Bank Select LSB", 0x01000001, 1, 7, 0,
         127, 0, DisplaySlot::None, "LSB"},
        {"part 2 follows part 1", buildSetup, 3, "Setup: Part 2 Bank Select MSB", 0x01000003, 1, 7,
         0, 127, 0, DisplaySlot::None, "MSB"},
        {"part 10: two-digit number", buildSetup, 29, "Setup: Part 10 Program Number", 0x0100001D,
         1, 7, 0, 127, 0, DisplaySlot::None, "PC"},
        {"last part row", buildSetup, 47, "Setup: Part 16 Program Number", 0x0100002F, 1, 7, 0, 127,
         0, DisplaySlot::None, "PC"},
        {"first single row follows part 16", buildSetup, 48, "Setup: Transpose Switch", 0x01000030,
         1, 1, 0, 1, 0, DisplaySlot::DisplayOffOn, ""},
        {"transpose value is centred on 64", buildSetup, 49, "Setup: Transpose Value", 0x01000031,
         1, 7, 59, 70, 64, DisplaySlot::Display5n_6p, ""},
        {"octave shift has the setup prefix and its own address", buildSetup, 50,
         "Setup: Octave Shift", 0x01000032, 1, 7, 61, 67, 64, DisplaySlot::Display3n_3p, ""},
        {"sampling template starts at its minimum 1", buildSetup, 52, "Setup: Sampling Template",
         0x01000034, 1, 4, 1, 8, 1, DisplaySlot::None, ""},
        {"last row", buildSetup, 54, "Setup: Patch Palette Number", 0x01000036, 1, 3, 0, 7, 0,
         DisplaySlot::None, ""},
    };
    for (const NamedRowCase& c : cases) {
        expectNamedRow(device_, c);
    }
}

TEST_F(SetupBlockTest, OnlyThePartRowsCarryLabels) {
    const params::ParameterList list = buildSetup(device_);
    ASSERT_EQ(list.size(), 55U);
    const std::string_view partLabels[] = {"MSB", "LSB", "PC"};
    for (std::size_t row = 0; row < list.size(); ++row) {
        const params::ParameterValueBits& p = bitsAt(list, row);
        // Rows 0 to 47 repeat the three labels, so row 29 gives 29 % 3 = 2, "PC". From row 48 on
        // the label has to be empty.
        const std::string_view expected = row < 48 ? partLabels[row % 3] : "";
        EXPECT_EQ(p.label(), expected) << p.name();
    }
}

// The range is 1 to 8 and the default 1, so the place is (1 − 1) / (8 − 1) = 0. Scaling that
// forgot to subtract the minimum would not give 0 here.
TEST_F(SetupBlockTest, SamplingTemplateStartsAtNormalizedZero) {
    const params::ParameterList list = buildSetup(device_);
    ASSERT_EQ(list.size(), 55U);
    const params::ParameterValueBits& p = bitsAt(list, 52);
    ASSERT_EQ(p.name(), "Setup: Sampling Template");
    EXPECT_EQ(p.getNormalized(), 0.0F);
}

TEST_F(SetupBlockTest, ValuesShowAsTheInstrumentShowsThem) {
    // The texts count from the centre 64: 59 shows as -5 and 70 as +6. As the transpose range is
    // lopsided, its default lies at 5/11 and not at one half, so the first case leaves the row
    // untouched instead of setting 0.5.
    const ValueTextCase cases[] = {
        {"transpose starts at +0", buildSetup, 49, "Setup: Transpose Value", -1.0F, 64,
         DisplaySlot::Display5n_6p, "+0"},
        {"transpose minimum", buildSetup, 49, "Setup: Transpose Value", 0.0F, 59,
         DisplaySlot::Display5n_6p, "-5"},
        {"transpose maximum", buildSetup, 49, "Setup: Transpose Value", 1.0F, 70,
         DisplaySlot::Display5n_6p, "+6"},
        {"octave shift starts at +0", buildSetup, 50, "Setup: Octave Shift", -1.0F, 64,
         DisplaySlot::Display3n_3p, "+0"},
        {"sampling template shows a plain number", buildSetup, 52, "Setup: Sampling Template",
         -1.0F, 1, DisplaySlot::None, "1"},
    };
    for (const ValueTextCase& c : cases) {
        expectValueText(device_, c);
    }
}

TEST_F(SetupBlockTest, ChangesAreSentToTheirAbsoluteAddress) {
    // The first two cases send to the same address and differ in the value and the closing sum
    // alone: 7F with 51, 00 with 50.
    const MessageCase cases[] = {
        {"program number maximum", buildSetup, 47, "Setup: Part 16 Program Number", 1.0F, 127,
         "F0 41 10 00 53 12 01 00 00 2F 7F 51 F7"},
        {"program number minimum", buildSetup, 47, "Setup: Part 16 Program Number", 0.0F, 0,
         "F0 41 10 00 53 12 01 00 00 2F 00 50 F7"},
        {"part 1 program number", buildSetup, 2, "Setup: Part 1 Program Number", 1.0F, 127,
         "F0 41 10 00 53 12 01 00 00 02 7F 7E F7"},
        {"transpose switch on", buildSetup, 48, "Setup: Transpose Switch", 1.0F, 1,
         "F0 41 10 00 53 12 01 00 00 30 01 4E F7"},
    };
    for (const MessageCase& c : cases) {
        expectMessage(device_, c);
    }
}

// Has the same members as SetupBlockTest but is a suite of its own, which lets both hold tests of
// the same name, such as RowsSitWhereTheInstrumentExpectsThem.
class SystemBlockTest : public ::testing::Test {
protected:
    platform::ManualClock clock_;
    RolandVSynthXT device_{clock_};
};

TEST_F(SystemBlockTest, EachBlockHasItsCountAtConsecutiveAddresses) {
    // System common fills 56 bytes with 53 rows because master tune takes four. The controller
    // blocks have one byte per row, so 27 rows end at 1A and 72 rows at 47.
    const BlockCase cases[] = {
        {"system common", buildSysCom, "SysCom: ", 53, 0x02000000, 0x02000037},
        {"system controller 1", buildSysCtl1, "SysCtl1: ", 27, 0x02004000, 0x0200401A},
        {"system controller 2", buildSysCtl2, "SysCtl2: ", 72, 0x02005000, 0x02005047},
    };
    for (const BlockCase& c : cases) {
        expectBlockLayout(device_, c);
    }
}

TEST_F(SystemBlockTest, RowsSitWhereTheInstrumentExpectsThem) {
    // In system common the switch of a part is row 9 + 2 × (part − 1) with its channel right
    // after, so the channel of part 16 is row 40; its address is 3 higher, 43 or 2B in hex,
    // because of master tune. In system controller 2 a user knob is row 8 × (set − 1) + (knob −
    // 1): set 2 knob 1 is row 8, set 8 knob 8 is row 63.
    const NamedRowCase cases[] = {
        {"master tune takes four 4-bit bytes", buildSysCom, 0, "SysCom: Master Tune", 0x02000000, 4,
         4, 24, 2024, 1024, DisplaySlot::Display100n0_100p0, "cents"},
        {"master key shift follows master tune's four bytes", buildSysCom, 1,
         "SysCom: Master Key Shift", 0x02000004, 1, 7, 40, 88, 64, DisplaySlot::Display24n_24p, ""},
        {"master level starts at its maximum", buildSysCom, 2, "SysCom: Master Level", 0x02000005,
         1, 7, 0, 127, 127, DisplaySlot::None, ""},
        {"part 1 pair starts after receive bank select", buildSysCom, 9,
         "SysCom: Part 1 Receive Switch", 0x0200000C, 1, 1, 0, 1, 1, DisplaySlot::DisplayOffOn, ""},
        {"part 2 switch follows part 1 channel", buildSysCom, 11, "SysCom: Part 2 Receive Switch",
         0x0200000E, 1, 1, 0, 1, 1, DisplaySlot::DisplayOffOn, ""},
        {"part 16 channel ends the pairs", buildSysCom, 40, "SysCom: Part 16 Receive Channel",
         0x0200002B, 1, 4, 0, 15, 0, DisplaySlot::DisplayMidiChannel, ""},
        {"equalizer follows the pairs", buildSysCom, 41, "SysCom: EQ Low Freq", 0x0200002C, 1, 5, 0,
         19, 0, DisplaySlot::Display50p_4000p, "Hz"},
        {"system common last row", buildSysCom, 52, "SysCom: EQ Switch", 0x02000037, 1, 1, 0, 1, 1,
         DisplaySlot::DisplayOffOn, ""},
        {"system controller 1 first row", buildSysCtl1, 0, "SysCtl1: Transmit Program Change",
         0x02004000, 1, 1, 0, 1, 1, DisplaySlot::DisplayOffOn, ""},
        {"system controller 1 last row", buildSysCtl1, 26, "SysCtl1: Pedal 2 Polarity", 0x0200401A,
         1, 1, 0, 1, 0, DisplaySlot::DisplayStandardReverse, ""},
        {"system controller 2 first row", buildSysCtl2, 0,
         "SysCtl2: User Set 1 Knob 1 Parameter Assign", 0x02005000, 1, 5, 0, 23, 0,
         DisplaySlot::None, ""},
        {"knob comes inside the set", buildSysCtl2, 1,
         "SysCtl2: User Set 1 Knob 2 Parameter Assign", 0x02005001, 1, 5, 0, 23, 0,
         DisplaySlot::None, ""},
        {"set 2 knob 1", buildSysCtl2, 8, "SysCtl2: User Set 2 Knob 1 Parameter Assign", 0x02005008,
         1, 5, 0, 23, 0, DisplaySlot::None, ""},
        {"last user knob row", buildSysCtl2, 63, "SysCtl2: User Set 8 Knob 8 Parameter Assign",
         0x0200503F, 1, 5, 0, 23, 0, DisplaySlot::None, ""},
        {"system controller 2 last row", buildSysCtl2, 71, "SysCtl2: Knob 8 CC Assign", 0x02005047,
         1, 7, 0, 95, 51, DisplaySlot::DisplayCC01_CC95, ""},
    };
    for (const NamedRowCase& c : cases) {
        expectNamedRow(device_, c);
    }
}

// These rows give the controller numbers of the control-change parameters, so their names and
// defaults decide what the pad, Time Trip and knobs send until the host changes them.
TEST_F(SystemBlockTest, ControllerAssignmentsStartAtTheirDefaults) {
    struct AssignCase {
        Builder build;
        std::size_t row;
        std::string_view name;
        std::uint32_t def;
    };
    // The knob defaults are not one running count: they go from 19 at knob 4 to 48 at knob 5, so
    // all eight are listed.
    const AssignCase cases[] = {
        {buildSysCtl1, 16, "SysCtl1: Pad Assign X", 80},
        {buildSysCtl1, 17, "SysCtl1: Pad Assign Y", 81},
        {buildSysCtl1, 18, "SysCtl1: Time Trip Assign X", 82},
        {buildSysCtl1, 19, "SysCtl1: Time Trip Assign Y", 83},
        {buildSysCtl1, 20, "SysCtl1: Knob 1 Assign", 0},
        {buildSysCtl1, 21, "SysCtl1: Knob 2 Assign", 0},
        {buildSysCtl2, 64, "SysCtl2: Knob 1 CC Assign", 16},
        {buildSysCtl2, 65, "SysCtl2: Knob 2 CC Assign", 17},
        {buildSysCtl2, 66, "SysCtl2: Knob 3 CC Assign", 18},
        {buildSysCtl2, 67, "SysCtl2: Knob 4 CC Assign", 19},
        {buildSysCtl2, 68, "SysCtl2: Knob 5 CC Assign", 48},
        {buildSysCtl2, 69, "SysCtl2: Knob 6 CC Assign", 49},
        {buildSysCtl2, 70, "SysCtl2: Knob 7 CC Assign", 50},
        {buildSysCtl2, 71, "SysCtl2: Knob 8 CC Assign", 51},
    };
    for (const AssignCase& c : cases) {
        SCOPED_TRACE(c.name);
        const params::ParameterList list = c.build(device_);
        ASSERT_LT(c.row, list.size());
        const params::ParameterValueBits& p = bitsAt(list, c.row);
        EXPECT_EQ(p.name(), c.name);
        EXPECT_EQ(p.intValue(), c.def);
        // The row is sent as a 7-bit byte that could carry 127, but the assignment range ends at
        // 95.
        EXPECT_EQ(p.maximum(), 95U);
        EXPECT_EQ(p.display(), device_.display(DisplaySlot::DisplayCC01_CC95));
    }
}

TEST_F(SystemBlockTest, DefaultsReadBackAsTheirNormalizedPlace) {
    const params::ParameterList list = buildSysCom(device_);
    ASSERT_EQ(list.size(), 53U);
    // Master tune: (1024 − 24) / (2024 − 24) is exactly one half. Key shift below gives (64 − 40)
    // / (88 − 40), also one half, and master level starts at its maximum, hence 1.
    EXPECT_EQ(bitsAt(list, 0).getNormalized(), 0.5F);
    EXPECT_EQ(bitsAt(list, 1).getNormalized(), 0.5F);
    EXPECT_EQ(bitsAt(list, 2).getNormalized(), 1.0F);
}

TEST_F(SystemBlockTest, ChangesAreSentMostSignificantGroupFirst) {
    // 2024 is 7E8 in hex and goes out as 00 07 0E 08. The reverse order would leave the closing
    // sum unchanged, as a sum does not see order, so the message is compared as a whole.
    const MessageCase cases[] = {
        {"master tune maximum in four nibbles", buildSysCom, 0, "SysCom: Master Tune", 1.0F, 2024,
         "F0 41 10 00 53 12 02 00 00 00 00 07 0E 08 61 F7"},
        {"master key shift centre", buildSysCom, 1, "SysCom: Master Key Shift", 0.5F, 64,
         "F0 41 10 00 53 12 02 00 00 04 40 3A F7"},
        {"master key shift maximum", buildSysCom, 1, "SysCom: Master Key Shift", 1.0F, 88,
         "F0 41 10 00 53 12 02 00 00 04 58 22 F7"},
        {"system controller 1 last row", buildSysCtl1, 26, "SysCtl1: Pedal 2 Polarity", 1.0F, 1,
         "F0 41 10 00 53 12 02 00 40 1A 01 23 F7"},
        {"system controller 2 last row", buildSysCtl2, 71, "SysCtl2: Knob 8 CC Assign", 1.0F, 95,
         "F0 41 10 00 53 12 02 00 50 47 5F 08 F7"},
    };
    for (const MessageCase& c : cases) {
        expectMessage(device_, c);
    }
}

TEST_F(SystemBlockTest, ValuesShowAsTheInstrumentShowsThem) {
    // The patch transmit row ends at 17, so 16/17 is the place just below its maximum. The last
    // two values of that row have texts of their own, and mixing them up would show here.
    const ValueTextCase cases[] = {
        {"knob 5 CC starts at CC48", buildSysCtl2, 68, "SysCtl2: Knob 5 CC Assign", -1.0F, 48,
         DisplaySlot::DisplayCC01_CC95, "CC48"},
        {"keyboard sensitivity starts at Medium", buildSysCtl1, 3, "SysCtl1: Keyboard Sensitivity",
         -1.0F, 1, DisplaySlot::DisplayKeyboardSensitivity, "Medium"},
        {"patch transmit 16 follows the receive channel", buildSysCtl1, 5,
         "SysCtl1: Patch Transmit Channel", 16.0F / 17.0F, 16, DisplaySlot::DisplayPatchTransmit,
         "Rx-Ch"},
        {"patch transmit 17 is off", buildSysCtl1, 5, "SysCtl1: Patch Transmit Channel", 1.0F, 17,
         DisplaySlot::DisplayPatchTransmit, "Off"},
        {"user knob assignment shows a plain number", buildSysCtl2, 8,
         "SysCtl2: User Set 2 Knob 1 Parameter Assign", 1.0F, 23, DisplaySlot::None, "23"},
    };
    for (const ValueTextCase& c : cases) {
        expectValueText(device_, c);
    }
}

TEST_F(SystemBlockTest, MasterTuneDescribesItsWholeRow) {
    const params::ParameterList list = buildSysCom(device_);
    ASSERT_EQ(list.size(), 53U);
    // Ends before the display name, the one field that depends on whether the catalogue holds the
    // display.
    const std::string line = list[0]->describe();
    EXPECT_TRUE(line.starts_with("0x02000000,4,SysCom: Master Tune,cents,")) << line;
    if (device_.display(DisplaySlot::Display100n0_100p0) != nullptr) {
        // After the display name come bits per byte, minimum, maximum and step: 4, 24, 2024 and 1.
        EXPECT_EQ(line, "0x02000000,4,SysCom: Master Tune,cents,Display100n0_100p0,4,24,2024,1");
    }
}

} // namespace
} // namespace halyard::device
