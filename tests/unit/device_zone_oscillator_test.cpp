/*
 * Checks the parameter list that buildPchOsc makes for one zone's oscillator settings: its layout,
 * its encoding into SysEx messages and the text it shows. Each test builds its own list from the
 * fixture's device and looks at rows by index or by full name. The layout tests walk addresses,
 * compare chosen rows with fixed expectations and hold oscillator 2 against oscillator 1. The
 * later tests change a row, through a normalized value or raw data bytes, and then read back its
 * integer, its message or its display text. Zones are passed counting from 0, while the names
 * count from 1.
 */
#include "device/Builders.h"
#include "device/RolandVSynthXT.h"
#include "params/ParameterValueBits.h"
#include "platform/TickClock.h"
#include "protocol/RolandFactory.h"
#include "unit/BlockRows.h"
#include "unit/Hex.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace halyard::device {
namespace {

using test::bitsAt;
using test::mutableBitsAt;
using test::shownText;

// 17 zone settings, 42 rows for each of two oscillators and 3 detune and sub oscillator rows for
// each: 17 + 84 + 6 = 107. The row indices used below depend on this order.
constexpr std::size_t kRowsPerZone = 107;
// Row addresses are offsets within the patch, so a message needs this base added: row address
// 0x1000 goes out as 10 00 10 00.
constexpr std::uint32_t kTempPatch = 0x10000000;

std::string messageOf(const params::ParameterValue& parameter) {
    return test::messageAt(parameter, kTempPatch);
}

// GoogleTest constructs the fixture anew for each test, so no device state passes from one test to
// the next.
class ZoneOscillatorBlockTest : public ::testing::Test {
protected:
    // Must stay declared before device_, because members are constructed in declaration order and
    // device_ is initialised from this clock.
    platform::ManualClock clock_;
    RolandVSynthXT device_{clock_};
};

// Follows a running address through each zone. A wrong size, a missing row or two swapped rows of
// different sizes shows up as a mismatch at the next row.
TEST_F(ZoneOscillatorBlockTest, EveryZoneHas107RowsFillingItsBaseWithoutGaps) {
    for (int zone = 0; zone < 16; ++zone) {
        SCOPED_TRACE("zone " + std::to_string(zone + 1));
        const params::ParameterList list = buildPchOsc(device_, zone);
        ASSERT_EQ(list.size(), kRowsPerZone);
        // Zones lie 0x100 apart: zone index 2 starts at 0x1200 and index 15 at 0x1F00.
        const std::uint32_t base = 0x1000U + static_cast<std::uint32_t>(zone) * 0x100U;
        const std::string prefix = "PchOsc Z[" + std::to_string(zone + 1) + "]: ";
        std::uint32_t next = base;
        for (std::size_t row = 0; row < list.size(); ++row) {
            ASSERT_NE(list[row], nullptr) << "row " << row;
            const params::ParameterValueBits& p = bitsAt(list, row);
            EXPECT_EQ(p.address(), next) << p.name();
            EXPECT_TRUE(p.name().starts_with(prefix)) << p.name();
            EXPECT_EQ(p.status(), params::kStatusSysEx) << p.name();
            EXPECT_EQ(p.flags(), 0) << p.name(); // the patch assembly marks them patch-relative
            EXPECT_EQ(p.step(), 1U) << p.name();
            // Advances by the row's byte size, not by 1. The two wave numbers take 4 bytes and the
            // two start offsets 8, so 107 rows fill 107 + 2 * 3 + 2 * 7 = 127 bytes, which is
            // 0x7F.
            next += p.size();
        }
        // The block ends at 7E: nothing carries into the next zone's base.
        EXPECT_EQ(next, base + 0x7FU);
    }
}

// The zone counts from 0 here while the expected name counts from 1, so zone 15 goes with "Z[16]".
struct NamedRowCase {
    const char* what;
    int zone;
    std::size_t row;
    test::ExpectedRow expected;
};

TEST_F(ZoneOscillatorBlockTest, RowsSitWhereTheInstrumentExpectsThem) {
    // The initialisers after the row index fill the nested expected row in its member order, so
    // reordering those members would silently shift the numbers. A wave gain row reads as 1 byte,
    // 7 bits per byte, range 52 to 76, default 64.
    const NamedRowCase cases[] = {
        {"zone 1 first row", 0, 0, "PchOsc Z[1]: Structure Type", 0x1000, 1, 2, 0, 2, 0,
         DisplaySlot::Display1p_3p, ""},
        {"zone 1 last row", 0, 106, "PchOsc Z[1]: Osc2 Sub Oscillator Level", 0x107E, 1, 7, 0, 127,
         0, DisplaySlot::None, ""},
        {"zone 2 first row", 1, 0, "PchOsc Z[2]: Structure Type", 0x1100, 1, 2, 0, 2, 0,
         DisplaySlot::Display1p_3p, ""},
        {"zone 16 first row", 15, 0, "PchOsc Z[16]: Structure Type", 0x1F00, 1, 2, 0, 2, 0,
         DisplaySlot::Display1p_3p, ""},
        {"zone 16 last row", 15, 106, "PchOsc Z[16]: Osc2 Sub Oscillator Level", 0x1F7E, 1, 7, 0,
         127, 0, DisplaySlot::None, ""},
        {"last zone setting", 0, 16, "PchOsc Z[1]: Output Assign", 0x1010, 1, 7, 0, 2, 0,
         DisplaySlot::DisplayOutputAssign, ""},
        {"first oscillator 1 item", 0, 17, "PchOsc Z[1]: Osc1 Switch", 0x1011, 1, 1, 0, 1, 0,
         DisplaySlot::DisplayOffOn, ""},
        {"zone 3 oscillator 1 wave gain", 2, 19, "PchOsc Z[3]: Osc1 Wave Gain", 0x1213, 1, 7, 52,
         76, 64, DisplaySlot::Display12n_12p, "dB"},
        {"fine tune has its label", 0, 25, "PchOsc Z[1]: Osc1 Fine Tune", 0x1019, 1, 7, 14, 114, 64,
         DisplaySlot::Display50n_50p, "cent"},
        {"wave number takes four bytes", 0, 40, "PchOsc Z[1]: Osc1 Wave Number", 0x1028, 4, 4, 0,
         999, 0, DisplaySlot::DisplayWaveNumber, ""},
        {"start offset takes eight bytes", 0, 41, "PchOsc Z[1]: Osc1 Start Offset", 0x102C, 8, 4, 0,
         4294967295U, 0, DisplaySlot::DisplayStartOffset, ""},
        {"one-byte rows resume after start offset", 0, 42, "PchOsc Z[1]: Osc1 Time", 0x1034, 1, 7,
         1, 127, 64, DisplaySlot::Display63n_63p, ""},
        {"last oscillator 1 item", 0, 58, "PchOsc Z[1]: Osc1 Time Trip Beat Keep", 0x1044, 1, 1, 0,
         1, 0, DisplaySlot::DisplayOffOn, ""},
        {"first oscillator 2 item", 0, 59, "PchOsc Z[1]: Osc2 Switch", 0x1045, 1, 1, 0, 1, 0,
         DisplaySlot::DisplayOffOn, ""},
        {"zone 16 oscillator 2 wave gain", 15, 61, "PchOsc Z[16]: Osc2 Wave Gain", 0x1F47, 1, 7, 52,
         76, 64, DisplaySlot::Display12n_12p, "dB"},
        {"oscillator 2 start offset", 0, 83, "PchOsc Z[1]: Osc2 Start Offset", 0x1060, 8, 4, 0,
         4294967295U, 0, DisplaySlot::DisplayStartOffset, ""},
        {"last oscillator 2 item", 0, 100, "PchOsc Z[1]: Osc2 Time Trip Beat Keep", 0x1078, 1, 1, 0,
         1, 0, DisplaySlot::DisplayOffOn, ""},
        {"oscillator 1 detune follows both oscillators", 0, 101, "PchOsc Z[1]: Osc1 Detune", 0x1079,
         1, 7, 1, 127, 64, DisplaySlot::Display63n_63p, ""},
        {"oscillator 1 sub octave", 0, 102, "PchOsc Z[1]: Osc1 Sub Oscillator Octave", 0x107A, 1, 2,
         0, 3, 0, DisplaySlot::DisplaySubOscOctave, ""},
        {"oscillator 2 sub octave", 0, 105, "PchOsc Z[1]: Osc2 Sub Oscillator Octave", 0x107D, 1, 2,
         0, 3, 0, DisplaySlot::DisplaySubOscOctave, ""},
    };
    for (const NamedRowCase& c : cases) {
        SCOPED_TRACE(c.what);
        const params::ParameterList list = buildPchOsc(device_, c.zone);
        ASSERT_EQ(list.size(), kRowsPerZone);
        test::expectRow(device_, bitsAt(list, c.row), c.expected);
    }
}

// Compares the two oscillators row by row, so an edit to one that is not made to the other fails
// here. Only the name digit and the address may differ.
TEST_F(ZoneOscillatorBlockTest, Oscillator2RepeatsOscillator1AfterIt) {
    const params::ParameterList list = buildPchOsc(device_, 4);
    ASSERT_EQ(list.size(), kRowsPerZone);
    struct Run {
        const char* what;
        // Row r of oscillator 1 is paired with row r + rowStep. In the second run rows 101 to 103
        // pair with 104 to 106.
        std::size_t firstRow, count, rowStep;
        std::uint32_t addressStep;
    };
    // The address step is in bytes, not rows: 42 rows with one of 4 bytes and one of 8 take 42 + 3
    // + 7 = 52 bytes, or 0x34.
    const Run runs[] = {
        {"the 42 oscillator items", 17, 42, 42, 0x34},
        {"detune and sub oscillator", 101, 3, 3, 3},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        for (std::size_t row = run.firstRow; row < run.firstRow + run.count; ++row) {
            const params::ParameterValueBits& one = bitsAt(list, row);
            const params::ParameterValueBits& two = bitsAt(list, row + run.rowStep);
            std::string expectedName(one.name());
            const std::size_t at = expectedName.find("Osc1 ");
            // Has to stop the test: npos + 3 would wrap round to index 2 and overwrite a letter of
            // the prefix.
            ASSERT_NE(at, std::string::npos) << one.name();
            // Offset 3 from the match is the digit, so "Osc1 Switch" becomes "Osc2 Switch".
            expectedName[at + 3] = '2';
            EXPECT_EQ(two.name(), expectedName);
            EXPECT_EQ(two.address(), one.address() + run.addressStep) << two.name();
            EXPECT_EQ(two.size(), one.size()) << two.name();
            EXPECT_EQ(two.bitsPerByte(), one.bitsPerByte()) << two.name();
            EXPECT_EQ(two.minimum(), one.minimum()) << two.name();
            EXPECT_EQ(two.maximum(), one.maximum()) << two.name();
            EXPECT_EQ(two.intValue(), one.intValue()) << two.name();
            EXPECT_EQ(two.display(), one.display()) << two.name();
            EXPECT_EQ(two.label(), one.label()) << two.name();
        }
    }
}

TEST_F(ZoneOscillatorBlockTest, BuildingAZoneTwiceGivesEqualLists) {
    const params::ParameterList first = buildPchOsc(device_, 9);
    const params::ParameterList second = buildPchOsc(device_, 9);
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t row = 0; row < first.size(); ++row) {
        EXPECT_EQ(first[row]->describe(), second[row]->describe());
    }
}

// The normalized number goes in; the integer and the complete message in hex are what must come
// out.
struct MessageCase {
    const char* what;
    int zone;
    std::size_t row;
    float normalized;
    std::uint32_t value;
    const char* message;
};

// Multi-byte values are split into 4-bit groups, highest first: 999 is 0x3E7 and is sent as 00 03
// 0E 07. The byte before F7 is the Roland checksum, which brings the sum of address and data to a
// multiple of 0x80. For the first case 10 + 00 + 10 + 00 + 02 is 0x22, and 0x80 - 0x22 gives 5E.
TEST_F(ZoneOscillatorBlockTest, MessagesCarryTheValueMostSignificantGroupFirst) {
    const MessageCase cases[] = {
        {"structure type 3 in zone 1", 0, 0, 1.0F, 2, "F0 41 10 00 53 12 10 00 10 00 02 5E F7"},
        {"wave number 999 in four 4-bit groups", 0, 40, 1.0F, 999,
         "F0 41 10 00 53 12 10 00 10 28 00 03 0E 07 20 F7"},
        {"start offset maximum fills all eight groups", 0, 41, 1.0F, 4294967295U,
         "F0 41 10 00 53 12 10 00 10 2C 0F 0F 0F 0F 0F 0F 0F 0F 3C F7"},
        {"zone 16 last row", 15, 106, 1.0F, 127, "F0 41 10 00 53 12 10 00 1F 7E 7F 54 F7"},
        {"zone 2 first row", 1, 0, 0.0F, 0, "F0 41 10 00 53 12 10 00 11 00 00 5F F7"},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.what);
        params::ParameterList list = buildPchOsc(device_, c.zone);
        ASSERT_EQ(list.size(), kRowsPerZone);
        params::ParameterValueBits& p = mutableBitsAt(list, c.row);
        p.setNormalized(c.normalized);
        // Checked apart from the message so that a scaling error can be told from an encoding
        // error. The start offset maximum is the delicate case: 4294967295 has no exact float form
        // and rounds up to 4294967296, which no longer fits in 32 bits.
        EXPECT_EQ(p.intValue(), c.value);
        EXPECT_EQ(messageOf(p), c.message);
    }
}

// Takes the opposite direction first: eight data bytes are decoded, then the same value is encoded
// again. The digits 1, 2, 3 give 1 * 256 + 2 * 16 + 3 = 291, and the message must carry the same
// eight bytes.
TEST_F(ZoneOscillatorBlockTest, StartOffset291IsSentAsHexDigits) {
    params::ParameterList list = buildPchOsc(device_, 0);
    ASSERT_EQ(list.size(), kRowsPerZone);
    params::ParameterValueBits& startOffset = mutableBitsAt(list, 41);
    ASSERT_EQ(startOffset.name(), "PchOsc Z[1]: Osc1 Start Offset");
    const std::array<std::uint8_t, 8> data = {0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03};
    startOffset.decodeData(data.size(), data.data(), 0);
    EXPECT_EQ(startOffset.intValue(), 291U);
    EXPECT_EQ(messageOf(startOffset),
              "F0 41 10 00 53 12 10 00 10 2C 00 00 00 00 00 01 02 03 2E F7");
}

// Finds a row by its exact full name and returns nullptr when there is none. The pointer belongs
// to the list and is valid only while the list keeps that row. The cast is unchecked, so the list
// may hold nothing but ParameterValueBits.
params::ParameterValueBits* named(params::ParameterList& list, std::string_view name) {
    for (auto& parameter : list) {
        if (parameter->name() == name) {
            return static_cast<params::ParameterValueBits*>(parameter.get());
        }
    }
    return nullptr;
}

struct ValueCase {
    const char* what;
    std::string_view name;
    float normalized; // negative: keep the default
    std::uint32_t value;
    const char* text;
};

TEST_F(ZoneOscillatorBlockTest, ValuesShowAsTheInstrumentShowsThem) {
    // Normalized 0.5 over the range 0 to 2 lands on 1, the middle value. The centred rows store 64
    // for a shown zero.
    const ValueCase cases[] = {
        {"output assign has three values, the middle one is Main", "PchOsc Z[1]: Output Assign",
         0.5F, 1, "Main"},
        {"coarse tune starts centred", "PchOsc Z[1]: Osc1 Coarse Tune", -1.0F, 64, "+0"},
        {"structure type starts at its first type", "PchOsc Z[1]: Structure Type", -1.0F, 0, "1"},
        {"start offset maximum in lowercase hex", "PchOsc Z[1]: Osc2 Start Offset", 1.0F,
         4294967295U, "ffffffff"},
        {"keyfollow centre", "PchOsc Z[1]: TVA Pan Keyfollow", -1.0F, 64, "+0"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.what);
        params::ParameterList list = buildPchOsc(device_, 0);
        params::ParameterValueBits* p = named(list, c.name);
        ASSERT_NE(p, nullptr);
        // Zero is a real setting, the minimum, so only negative numbers can mean "leave it alone".
        if (c.normalized >= 0.0F) {
            p->setNormalized(c.normalized);
        }
        EXPECT_EQ(p->intValue(), c.value);
        // Without a display function only the integer is checked for that case.
        if (p->display() != nullptr) { // the catalogue may not be built yet
            char text[32];
            p->getDisplay(sizeof text, text);
            EXPECT_STREQ(text, c.text);
        }
    }
}

} // namespace
} // namespace halyard::device
