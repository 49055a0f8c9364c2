#include "device/RolandVSynthXT.h"
#include "params/ParameterDisplayBigInteger.h"
#include "params/ParameterDisplayFloat.h"
#include "params/ParameterDisplayInteger.h"
#include "params/ParameterValueBits.h"
#include "platform/TickClock.h"
#include "unit/AllocationCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace halyard::params {
namespace {

ParameterDisplayInteger::Names keyNames() {
    constexpr std::array<const char*, 12> kNotes = {"C",  "C#", "D",  "D#", "E",  "F",
                                                    "F#", "G",  "G#", "A",  "A#", "B"};
    ParameterDisplayInteger::Names names;
    for (int key = 0; key < 128; ++key) {
        names[key] =
            std::string(kNotes[static_cast<std::size_t>(key % 12)]) + std::to_string(key / 12 - 1);
    }
    return names;
}

// Displays shaped like the catalogue's, each on a parameter range like the ones the map gives
// it (often wider or narrower than the display's own).
struct Fixture {
    ParameterDisplayInteger offOnDisplay{"DisplayOffOn", "%d", 0, 1, 0, {{0, "Off"}, {1, "On"}}};
    ParameterDisplayInteger signedDisplay{"Display24n_24p", "%+d", -24, 24, 0, {}};
    ParameterDisplayFloat centsDisplay{"Display100n0_100p0", -100.0F, 100.0F, 0.0F, {}};
    ParameterDisplayInteger lfoOffsetDisplay{"DisplayLFOOffset", "%+d", -100, 100, 50, {}};
    ParameterDisplayBigInteger hexDisplay{"DisplayStartOffset", "%08x", 0, 4294967295LL, 0, {}};
    ParameterDisplayInteger keyDisplay{"DisplayC1n_G9p", "%d", 0, 127, 0, keyNames()};
    ParameterDisplayInteger waveDisplay{"DisplayWaveNumber", "%d", 0, 999, 0, {{0, "Off"}}};
    ParameterDisplayInteger asciiDisplay{"DisplayASCII", "%c", 32, 127, 0, {}};
    ParameterDisplayInteger depthDisplay{"DisplayRandomPitchDepth",
                                         "%d",
                                         0,
                                         4,
                                         0,
                                         {{0, "0"}, {1, "5"}, {2, "10"}, {3, "20"}, {4, "30"}}};
    ParameterDisplayInteger coarseDisplay{"Display2000p_20000p", "%d", 2000, 20000, 0, {}};
    ParameterDisplayInteger skipDisplay{"Skip", "%d", 0, 2, 0, {{0, "A"}, {1, "B"}, {2, "C"}}};

    static ParameterValueBits make(const ParameterDisplay* display, std::uint32_t minimum,
                                   std::uint32_t maximum) {
        return {kStatusSysEx, 0, 1, "P", "", 0, display, 7, minimum, minimum, maximum};
    }

    ParameterValueBits offOn = make(&offOnDisplay, 0, 1);
    ParameterValueBits signed24 = make(&signedDisplay, 40, 88);
    ParameterValueBits cents = make(&centsDisplay, 24, 2024);
    ParameterValueBits lfoOffset = make(&lfoOffsetDisplay, 0, 4);
    ParameterValueBits startOffset = make(&hexDisplay, 0, 4294967295U);
    ParameterValueBits key = make(&keyDisplay, 0, 127);
    ParameterValueBits wave = make(&waveDisplay, 0, 999);
    ParameterValueBits ascii = make(&asciiDisplay, 32, 127);
    ParameterValueBits depth = make(&depthDisplay, 0, 4);
    ParameterValueBits coarse = make(&coarseDisplay, 0, 8);
    ParameterValueBits skipping = make(&skipDisplay, 0, 1); // shows A and C, never B
    ParameterValueBits plain = make(nullptr, 0, 127);
};

struct ParseCase {
    const char* what;
    const ParameterValueBits* parameter;
    const char* text;
    std::uint32_t integer;
};

TEST(ParseTextTest, ReadsEveryKindOfDisplayText) {
    const Fixture f;
    const ParseCase cases[] = {
        {"a value name", &f.offOn, "On", 1},
        {"a value name in another case", &f.offOn, "oFF", 0},
        {"a signed number", &f.signed24, "+12", 76},
        {"a negative number", &f.signed24, "-3", 61},
        {"a positive number without its sign", &f.signed24, "12", 76},
        {"spaces around a number", &f.signed24, "  -3\t", 61},
        {"a fraction between two values takes the nearest", &f.signed24, "5.4", 69},
        {"beyond the top takes the top", &f.signed24, "+30", 88},
        {"beyond the bottom takes the bottom", &f.signed24, "-99", 40},
        {"a one-decimal value", &f.cents, "-3.5", 989},
        {"more decimals than shown take the nearest", &f.cents, "12.34", 1147},
        {"a whole number on a decimal display", &f.cents, "50", 1524},
        {"a step of 50: exact", &f.lfoOffset, "+50", 3},
        {"a step of 50: between steps", &f.lfoOffset, "-30", 1},
        {"hex digits", &f.startOffset, "80000000", 2147483648U},
        {"hex with 0x and capitals", &f.startOffset, "0x0000FFFF", 65535},
        {"hex top", &f.startOffset, "ffffffff", 4294967295U},
        {"a note name with a sharp", &f.key, "F#3", 54},
        {"the lowest note", &f.key, "C-1", 0},
        {"a note name in small letters", &f.key, "g9", 127},
        {"a number where a name shows", &f.wave, "0", 0},
        {"the name of that number", &f.wave, "off", 0},
        {"a number without a name", &f.wave, "500", 500},
        {"a character", &f.ascii, "A", 65},
        {"a space is a character", &f.ascii, " ", 32},
        {"a name that reads like a number wins over the number", &f.depth, "20", 3},
        {"display steps wider than one: the nearest", &f.coarse, "5000", 1},
        {"display steps wider than one: exact", &f.coarse, "6500", 2},
        {"no display: the integer", &f.plain, "100", 100},
        {"no display: below the range", &f.plain, "-5", 0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.what);
        float normalized = -1.0F;
        ASSERT_TRUE(c.parameter->parseText(c.text, normalized)) << c.text;
        EXPECT_EQ(c.parameter->toInteger(normalized), c.integer) << c.text;
    }
}

// Both integer displays read a typed text by one rule: a name the display shows wins over the
// same text read as a number; any other text is a number in the display's notation, and one
// beyond the range takes the nearest end.
TEST(ParseTextTest, IntegerDisplaysReadANameBeforeANumber) {
    // The number 1 shows as "1", and so does the named top value.
    const ParameterDisplayInteger small{"Small", "%d", 0, 20, 0, {{20, "1"}, {19, "Half"}}};
    const ParameterValueBits smallParameter = Fixture::make(&small, 0, 20);
    // The same on the 64-bit display, over a range past a 32-bit int: 9 shows as "9", and so
    // does the named top value.
    const ParameterDisplayBigInteger big{"Big", "%lld", 0, 4294967295LL, 0, {{4294967295LL, "9"}}};
    const ParameterValueBits bigParameter = Fixture::make(&big, 0, 4294967295U);
    struct Case {
        const char* what;
        const ParameterValueBits* parameter;
        const char* text;
        std::uint32_t integer;
    };
    const Case cases[] = {
        {"32-bit: a name that is also a number shown", &smallParameter, "1", 20},
        {"32-bit: the same name with spaces", &smallParameter, " 1 ", 20},
        {"32-bit: a plain number", &smallParameter, "5", 5},
        {"32-bit: a word name", &smallParameter, "half", 19},
        {"32-bit: above the range", &smallParameter, "30", 20},
        {"32-bit: below the range", &smallParameter, "-4", 0},
        {"64-bit: a name that is also a number shown", &bigParameter, "9", 4294967295U},
        {"64-bit: a plain number", &bigParameter, "8", 8},
        {"64-bit: a plain number past a 32-bit int", &bigParameter, "2147483648", 2147483648U},
        {"64-bit: above the range", &bigParameter, "4294967296", 4294967295U},
        {"64-bit: below the range", &bigParameter, "-1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float normalized = -1.0F;
        ASSERT_TRUE(c.parameter->parseText(c.text, normalized)) << c.text;
        EXPECT_EQ(c.parameter->toInteger(normalized), c.integer) << c.text;
    }
}

struct RefusedCase {
    const char* what;
    const ParameterValueBits* parameter;
    const char* text;
};

TEST(ParseTextTest, RefusesTextThatMeansNoValueAndChangesNothing) {
    const Fixture f;
    const RefusedCase cases[] = {
        {"empty", &f.signed24, ""},
        {"only spaces", &f.signed24, "   "},
        {"a word", &f.signed24, "abc"},
        {"a number with text after it", &f.signed24, "12abc"},
        {"a lone sign", &f.signed24, "+"},
        {"a lone point", &f.cents, "."},
        {"two signs", &f.signed24, "+-3"},
        {"two points", &f.cents, "1.2.3"},
        {"an exponent", &f.cents, "1e3"},
        {"infinity", &f.cents, "inf"},
        {"not a number", &f.cents, "nan"},
        {"a decimal comma", &f.cents, "1,5"},
        {"a name of another display", &f.signed24, "On"},
        {"a name with a letter more", &f.offOn, "Onn"},
        {"a number where every value has a name", &f.offOn, "1"},
        {"a number no name spells", &f.depth, "15"},
        {"no such note", &f.key, "H3"},
        {"two characters", &f.ascii, "AB"},
        {"not hex", &f.startOffset, "xyz"},
        {"a signed hex number", &f.startOffset, "-1"},
        {"a name the parameter cannot reach", &f.skipping, "B"},
        {"no display: a word", &f.plain, "Off"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        float normalized = 0.25F;
        EXPECT_FALSE(c.parameter->parseText(c.text, normalized)) << '"' << c.text << '"';
        EXPECT_EQ(normalized, 0.25F);
    }
}

TEST(ParseTextTest, AllocatesNothing) {
    const Fixture f;
    float normalized = 0.0F;
    const test::AllocationCounter counter;
    EXPECT_TRUE(f.key.parseText("F#3", normalized));
    EXPECT_TRUE(f.cents.parseText("-3.5", normalized));
    EXPECT_TRUE(f.startOffset.parseText("80000000", normalized));
    EXPECT_FALSE(f.offOn.parseText("maybe", normalized));
    EXPECT_EQ(counter.count(), 0U);
}

// Every parameter of the map, through every display it uses: the text of a value reads back as
// the same integer and shows the same text. Ranges up to 256 values are read whole, wider ones
// at their ends and a few places between. The one exception is a text the display writes for
// two values; the test lists where that happens.
TEST(ParseTextTest, DisplayTextsOfTheWholeMapReadBackAsTheirIntegers) {
    const platform::ManualClock clock;
    const device::RolandVSynthXT device{clock};
    std::set<std::string> ambiguous;
    std::size_t checked = 0;
    for (std::size_t index = 0; index < device.parameterCount(); ++index) {
        const ParameterValueBits& p = device.bits(index);
        const std::uint32_t span = p.maximum() - p.minimum();
        std::vector<std::uint32_t> offsets;
        if (span <= 256) {
            for (std::uint32_t offset = 0; offset <= span; ++offset) {
                offsets.push_back(offset);
            }
        } else {
            offsets = {0U, 1U, span / 3, span / 2, span - 1, span};
        }
        for (const std::uint32_t offset : offsets) {
            const std::uint32_t integer = p.minimum() + offset;
            const auto normalized =
                static_cast<float>(static_cast<double>(offset) / static_cast<double>(span));
            std::array<char, 64> text{};
            p.formatNormalized(text.size(), text.data(), normalized);
            float parsed = -1.0F;
            ASSERT_TRUE(p.parseText(text.data(), parsed))
                << index << ' ' << p.name() << ": \"" << text.data() << '"';
            std::array<char, 64> again{};
            p.formatNormalized(again.size(), again.data(), parsed);
            ASSERT_STREQ(again.data(), text.data()) << index << ' ' << p.name();
            if (p.toInteger(parsed) != p.toInteger(normalized)) {
                ambiguous.insert(p.display()->displayName() + " \"" + text.data() + '"');
                EXPECT_EQ(p.toInteger(normalized), integer);
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, device.parameterCount() * 6);
    // The note values of a whole and a double whole note are named "1" and "2", which the
    // display also writes for the numbers 1 and 2: typed, they mean the note values.
    const std::set<std::string> expected = {"DisplayTimeNotes \"1\"", "DisplayTimeNotes \"2\""};
    EXPECT_EQ(ambiguous, expected);
}

} // namespace
} // namespace halyard::params
