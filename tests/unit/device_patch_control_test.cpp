/*
 * Checks the controller, knob set, sound modify and arpeggio blocks of a patch, each built
 * directly by its own builder function. Free helpers turn a stored integer into a normalized
 * value, a display text or a complete message, and the tests compare these with literals. Blocks
 * made of repeated parts, the four tracks and the sixteen zones, are compared row by row with
 * their first part, whose ends are pinned by separate address tables. Text checks run only where
 * the device supplies the display.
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

using params::ParameterList;
using params::ParameterValueBits;

// A const list of pointers would still give out writable parameters, so the return type carries
// the const. The cast is unchecked and relies on the builder creating ParameterValueBits; a row
// past the end makes the list's at() throw.
const ParameterValueBits& at(const ParameterList& list, std::size_t row) {
    return static_cast<const ParameterValueBits&>(*list.at(row));
}

// Chosen for lists that are not const, in tests which go on to set a value.
ParameterValueBits& at(ParameterList& list, std::size_t row) {
    return static_cast<ParameterValueBits&>(*list.at(row));
}

// The normalized value that stores `value`.
float normalizedFor(const ParameterValueBits& p, std::uint32_t value) {
    // The subtraction is unsigned, so the value must not lie below the minimum, and the range must
    // hold more than one value or the divisor is zero. With a range of 61 to 67, 64 becomes 3 / 6
    // = 0.5. The division is done in double and rounded to float once, at the end.
    return static_cast<float>(static_cast<double>(value - p.minimum()) /
                              static_cast<double>(p.maximum() - p.minimum()));
}

// What the host would show for `value`.
std::string shown(const ParameterValueBits& p, std::uint32_t value) {
    // The text is formatted from the value passed in, and the parameter keeps its current one.
    // Returning a std::string copies the characters out of the local buffer before it disappears.
    char text[64];
    p.formatNormalized(sizeof text, text, normalizedFor(p, value));
    return text;
}

// The DT1 message of the parameter's current value in the first temporary patch.
std::string messageOf(const ParameterValueBits& p) {
    return test::messageAt(p, RolandVSynthXT::kFirstTempPatch);
}

// Every row is a DT1 parameter left unmarked for the patch assembly, and lies right after the
// previous one.
void expectDataSetRowsWithoutGaps(const ParameterList& list) {
    // An empty list passes this loop without a single check, so the number of rows has to be
    // asserted separately.
    for (std::size_t row = 0; row < list.size(); ++row) {
        SCOPED_TRACE(std::string(list[row]->name()));
        EXPECT_EQ(list[row]->status(), params::kStatusSysEx);
        EXPECT_EQ(list[row]->flags(), 0);
        EXPECT_EQ(at(list, row).step(), 1U);
        if (row > 0) {
            // Plain addition is enough as long as a block's last address byte does not pass 7F,
            // which holds for the blocks checked here: they end at 0x080C, 0x090F, 0x0A65 and, for
            // the arpeggio, at 40 in the last byte. A longer block would need the 7-bit carry.
            EXPECT_EQ(list[row]->address(), list[row - 1]->address() + list[row - 1]->size());
        }
    }
}

// The clock is declared ahead of the device because the device is constructed with it. Each test
// gets its own pair and builds the lists it needs.
class PatchControlBlockTest : public ::testing::Test {
protected:
    platform::ManualClock clock;
    RolandVSynthXT device{clock};
};

struct BlockCase {
    const char* what;
    // A pointer to the builder lets one loop run the same checks on several blocks. It fits only
    // builders that take the device alone; the arpeggio builder also wants a zone and has its own
    // tests.
    ParameterList (*build)(const RolandVSynthXT&);
    std::size_t count;
    const char* firstName;
    std::uint32_t firstOffset;
    const char* lastName;
    std::uint32_t lastOffset;
};

// The count, both ends and the absence of gaps fix every address of a block between them. Rows of
// one byte make this easy to verify: 102 sound modify rows from 0x0A00 end at 0x0A00 + 101 =
// 0x0A65.
TEST_F(PatchControlBlockTest, BlocksHaveTheirCountsEndsAndNoGaps) {
    const BlockCase cases[] = {
        {"controllers", buildPchCtl1, 13, "PchCtl1: Beam Type", 0x0800,
         "PchCtl1: Arpeggio End Point", 0x080C},
        {"knob sets", buildPchCtl2, 16, "PchCtl2: Zone 1 Knob Set", 0x0900,
         "PchCtl2: Zone 16 Knob Set", 0x090F},
        {"sound modify", buildPchSMod, 102, "PchSMod: Master Switch", 0x0A00,
         "PchSMod: Track 4 Step 16 Value", 0x0A65},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ParameterList list = c.build(device);
        // Must be fatal, because front() and back() below are undefined on an empty list.
        ASSERT_EQ(list.size(), c.count);
        EXPECT_EQ(list.front()->name(), c.firstName);
        EXPECT_EQ(list.front()->address(), c.firstOffset);
        EXPECT_EQ(list.back()->name(), c.lastName);
        EXPECT_EQ(list.back()->address(), c.lastOffset);
        expectDataSetRowsWithoutGaps(list);
    }
}

// A signed setting is stored around 64, since a data byte has no room for a sign: -3 to +3 travels
// as 61 to 67.
TEST_F(PatchControlBlockTest, OctaveRangeCentresOnSixtyFour) {
    ParameterList list = buildPchCtl1(device);
    ParameterValueBits& range = at(list, 10);
    EXPECT_EQ(range.name(), "PchCtl1: Arpeggio Octave Range");
    EXPECT_EQ(range.address(), 0x080AU);
    EXPECT_EQ(range.display(), device.display(DisplaySlot::Display3n_3p));
    EXPECT_EQ(range.intValue(), 64U);
    range.setNormalized(0.0F);
    EXPECT_EQ(range.intValue(), 61U);
    range.setNormalized(1.0F);
    EXPECT_EQ(range.intValue(), 67U);
    // The message holds the value set last, 67 or 43 hex, so this line depends on following
    // setNormalized(1.0F). Its checksum is 80 - (10 + 08 + 0A + 43) = 1B, in hex.
    EXPECT_EQ(messageOf(range), "F0 41 10 00 53 12 10 00 08 0A 43 1B F7");
    // The pointer comparison above also holds when both sides are null. Without a display there is
    // no special text to compare.
    if (range.display() != nullptr) {
        EXPECT_EQ(shown(range, 61), "-3");
        EXPECT_EQ(shown(range, 64), "+0");
        EXPECT_EQ(shown(range, 67), "+3");
    }
}

// The stored value counts from zero and the text from one, so the message carries 0F for an end
// point shown as 16.
TEST_F(PatchControlBlockTest, EndPointStartsAtFifteenShownAsSixteen) {
    const ParameterList list = buildPchCtl1(device);
    const ParameterValueBits& end = at(list, 12);
    EXPECT_EQ(end.name(), "PchCtl1: Arpeggio End Point");
    EXPECT_EQ(end.display(), device.display(DisplaySlot::Display1p_32p));
    EXPECT_EQ(end.intValue(), 15U);
    EXPECT_EQ(end.maximum(), 31U);
    EXPECT_EQ(messageOf(end), "F0 41 10 00 53 12 10 00 08 0C 0F 4D F7");
    if (end.display() != nullptr) {
        EXPECT_EQ(shown(end, 15), "16");
    }
}

TEST_F(PatchControlBlockTest, MotifCoversEightPatterns) {
    ParameterList list = buildPchCtl1(device);
    ParameterValueBits& motif = at(list, 5);
    EXPECT_EQ(motif.name(), "PchCtl1: Arpeggio Motif");
    EXPECT_EQ(motif.display(), device.display(DisplaySlot::DisplayArpeggioMotif));
    motif.setNormalized(1.0F);
    EXPECT_EQ(motif.intValue(), 7U);
    // Eight patterns are stored as 0 to 7, so the middle of the range is 0.5 * 7 = 3.5, between
    // two patterns. This pins the rounding.
    motif.setNormalized(0.5F);
    EXPECT_EQ(motif.intValue(), 4U) << "3.5 rounds up";
    if (motif.display() != nullptr) {
        EXPECT_EQ(shown(motif, 7), "Auto");
        EXPECT_EQ(shown(motif, 4), "Note-Order");
    }
}

// Checks the two values on either side of the split: 7 is the last preset and 8 the first user
// set, whose number starts again at 1.
TEST_F(PatchControlBlockTest, KnobSetsSplitIntoPresetAndUserSets) {
    const ParameterList list = buildPchCtl2(device);
    const ParameterValueBits& last = at(list, 15);
    EXPECT_EQ(last.display(), device.display(DisplaySlot::DisplayKnobSet));
    EXPECT_EQ(last.maximum(), 15U);
    if (last.display() != nullptr) {
        EXPECT_EQ(shown(last, 7), "Preset8");
        EXPECT_EQ(shown(last, 8), "User1");
    }
}

// Rows are addressed by number because a name need not be unique: two rows of a track are both
// called Zone, and a search by name could not tell them apart.
struct NamedRowCase {
    const char* what;
    std::size_t row;
    const char* name;
    std::uint32_t offset;
};

// Two rows of the block's own come first, then four tracks of 25 rows. Track 4 therefore starts at
// row 2 + 3 * 25 = 77, and since the rows take one byte each, that is also its offset from 0x0A00,
// 4D in hex.
TEST_F(PatchControlBlockTest, SoundModifyTracksStartAndEndInPlace) {
    const NamedRowCase cases[] = {
        {"key sync, the block's last own setting", 1, "PchSMod: Key Sync", 0x0A01},
        {"track 1 starts", 2, "PchSMod: Track 1 Switch", 0x0A02},
        {"the first Zone item", 8, "PchSMod: Track 1 Zone", 0x0A08},
        {"the second Zone item keeps the same name", 10, "PchSMod: Track 1 Zone", 0x0A0A},
        {"steps count with two digits", 11, "PchSMod: Track 1 Step 01 Value", 0x0A0B},
        {"track 1 ends", 26, "PchSMod: Track 1 Step 16 Value", 0x0A1A},
        {"track 2 starts", 27, "PchSMod: Track 2 Switch", 0x0A1B},
        {"track 4 starts", 77, "PchSMod: Track 4 Switch", 0x0A4D},
        {"track 4 ends", 101, "PchSMod: Track 4 Step 16 Value", 0x0A65},
    };
    const ParameterList list = buildPchSMod(device);
    ASSERT_EQ(list.size(), 102U);
    for (const NamedRowCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(list.at(c.row)->name(), c.name);
        EXPECT_EQ(list.at(c.row)->address(), c.offset);
    }
}

// Takes track 1 as the pattern and expects tracks 2 to 4 to differ from it in name and address
// alone. A wrong row in track 1 itself would pass if it were repeated, which is why the table
// above checks literal rows.
TEST_F(PatchControlBlockTest, SoundModifyTracksRepeatTrackOne) {
    constexpr std::size_t kFirstTrackRow = 2;
    constexpr std::size_t kTrackRows = 25;
    const ParameterList list = buildPchSMod(device);
    ASSERT_EQ(list.size(), kFirstTrackRow + 4 * kTrackRows);
    for (std::size_t track = 2; track <= 4; ++track) {
        for (std::size_t item = 0; item < kTrackRows; ++item) {
            const ParameterValueBits& one = at(list, kFirstTrackRow + item);
            const ParameterValueBits& copy =
                at(list, kFirstTrackRow + (track - 1) * kTrackRows + item);
            SCOPED_TRACE(std::string(copy.name()));
            std::string expectedName(one.name());
            // The 8 characters replaced are "Track 1 " with its closing space. If a name lacked
            // them, find() would answer npos and replace() would throw, which fails the test.
            expectedName.replace(expectedName.find("Track 1 "), 8,
                                 "Track " + std::to_string(track) + " ");
            EXPECT_EQ(copy.name(), expectedName);
            // Using the row count as the address step works only because a track's 25 rows take 25
            // bytes: track 2 starts at 0x0A02 + 25 = 0x0A1B.
            EXPECT_EQ(copy.address(), one.address() + (track - 1) * kTrackRows);
            EXPECT_EQ(copy.size(), one.size());
            EXPECT_EQ(copy.bitsPerByte(), one.bitsPerByte());
            EXPECT_EQ(copy.minimum(), one.minimum());
            EXPECT_EQ(copy.maximum(), one.maximum());
            EXPECT_EQ(copy.intValue(), one.intValue());
            EXPECT_EQ(copy.display(), one.display());
        }
    }
}

// The minimum is 1 and not 0, which leaves 63 steps on either side of 64 and makes the shown range
// symmetrical.
TEST_F(PatchControlBlockTest, StepValuesCentreOnSixtyFour) {
    ParameterList list = buildPchSMod(device);
    ParameterValueBits& step = at(list, 101);
    EXPECT_EQ(step.display(), device.display(DisplaySlot::Display63n_63p));
    EXPECT_EQ(step.intValue(), 64U);
    EXPECT_EQ(step.minimum(), 1U);
    step.setNormalized(1.0F);
    EXPECT_EQ(messageOf(step), "F0 41 10 00 53 12 10 00 0A 65 7F 02 F7");
    if (step.display() != nullptr) {
        EXPECT_EQ(shown(step, 1), "-63");
        EXPECT_EQ(shown(step, 64), "+0");
        EXPECT_EQ(shown(step, 127), "+63");
    }
}

// Adds nothing to the fixture; it only gives the arpeggio tests a suite name of their own.
class ArpeggioBlockTest : public PatchControlBlockTest {};

struct ZoneRowCase {
    const char* what;
    int zone; // 0 to 15
    std::size_t row;
    const char* name;
    std::uint32_t offset;
};

// A zone has two rows of one byte followed by 32 velocities of two bytes, so the last row, 33,
// lies at 2 + 31 * 2 = 64, or 0x40. Zones are passed from 0 but named from 1, and zone 15 starts
// at 0x7000 + 15 * 0x100 = 0x7F00.
TEST_F(ArpeggioBlockTest, ZonesOneAndSixteenStartAndEndInPlace) {
    const ZoneRowCase cases[] = {
        {"zone 1 starts", 0, 0, "PchArp Z[1]: Control Switch", 0x7000},
        {"steps count without a leading zero", 0, 2, "PchArp Z[1]: Step 1 Velocity", 0x7002},
        {"zone 1 ends", 0, 33, "PchArp Z[1]: Step 32 Velocity", 0x7040},
        {"zone 16 starts", 15, 0, "PchArp Z[16]: Control Switch", 0x7F00},
        {"zone 16 ends, the last parameter of the device", 15, 33, "PchArp Z[16]: Step 32 Velocity",
         0x7F40},
    };
    for (const ZoneRowCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ParameterList list = buildPchArp(device, c.zone);
        ASSERT_EQ(list.size(), 34U);
        EXPECT_EQ(list.at(c.row)->name(), c.name);
        EXPECT_EQ(list.at(c.row)->address(), c.offset);
    }
}

TEST_F(ArpeggioBlockTest, EveryZoneRepeatsZoneOneOnItsOwnPage) {
    constexpr std::string_view kZoneOnePrefix = "PchArp Z[1]: ";
    const ParameterList one = buildPchArp(device, 0);
    // Starts at zone 0 although that is the reference, so the reference itself goes through the
    // gap check as well.
    for (int zone = 0; zone < 16; ++zone) {
        SCOPED_TRACE("zone " + std::to_string(zone + 1));
        const ParameterList list = buildPchArp(device, zone);
        ASSERT_EQ(list.size(), one.size());
        expectDataSetRowsWithoutGaps(list);
        const std::string prefix = "PchArp Z[" + std::to_string(zone + 1) + "]: ";
        for (std::size_t row = 0; row < list.size(); ++row) {
            EXPECT_EQ(list[row]->name(),
                      prefix + std::string(one[row]->name().substr(kZoneOnePrefix.size())));
            // A step of 0x100 raises the third address byte by one. Sixteen zones take it from 70
            // to 7F, the highest value a 7-bit byte can hold.
            EXPECT_EQ(list[row]->address(),
                      one[row]->address() + 0x100U * static_cast<std::uint32_t>(zone));
            EXPECT_EQ(at(list, row).maximum(), at(one, row).maximum());
            EXPECT_EQ(list[row]->display(), one[row]->display());
        }
    }
}

struct VelocityCase {
    const char* what;
    int zone;
    std::size_t row;
    std::uint32_t value;
    const char* message;
    const char* text;
};

// The value 128, shown as a tie, does not fit in one 7-bit data byte, hence the two groups: 128 is
// 0x80 and is sent as 08 00, while 127 is 0x7F and is sent as 07 0F.
TEST_F(ArpeggioBlockTest, StepVelocitiesTravelAsTwoFourBitGroups) {
    const VelocityCase cases[] = {
        {"a tie in zone 16's last step", 15, 33, 128, "F0 41 10 00 53 12 10 00 7F 40 08 00 29 F7",
         "Tie"},
        {"a rest in zone 1's first step", 0, 2, 0, "F0 41 10 00 53 12 10 00 70 02 00 00 7E F7",
         "Rest"},
        {"the loudest played velocity", 0, 2, 127, "F0 41 10 00 53 12 10 00 70 02 07 0F 68 F7",
         "127"},
    };
    for (const VelocityCase& c : cases) {
        SCOPED_TRACE(c.what);
        ParameterList list = buildPchArp(device, c.zone);
        ParameterValueBits& step = at(list, c.row);
        EXPECT_EQ(step.display(), device.display(DisplaySlot::DisplayStepVelocity));
        // Goes from integer to float and back through the parameter; the next check shows that the
        // rounding returns the same step.
        step.setNormalized(normalizedFor(step, c.value));
        EXPECT_EQ(step.intValue(), c.value);
        EXPECT_EQ(messageOf(step), c.message);
        if (step.display() != nullptr) {
            EXPECT_EQ(shown(step, c.value), c.text);
        }
    }
}

} // namespace
} // namespace halyard::device
