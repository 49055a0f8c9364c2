/*
 * Checks how parameter displays turn a normalized value into text. A ranged display scales the
 * value into its minimum to maximum, rounds or steps it if it holds integers, then shows the
 * value's name if it has one, or else its printf-style format. The tests share one set of sample
 * displays and also cover cutting at the buffer's end, counting the values, the one-line
 * description, refusal of formats that don't suit the kind, and formatting without allocation.
 */
#include "params/ParameterDisplay.h"
#include "params/ParameterDisplayBigInteger.h"
#include "params/ParameterDisplayFloat.h"
#include "params/ParameterDisplayInteger.h"
#include "unit/AllocationCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <stdexcept>

namespace halyard::params {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A few displays shaped like the catalogue's, enough to show every formatting rule.
struct Displays {
    // Arguments run name, format, minimum, maximum, step, value names. A step of 0 leaves integers
    // counting by one, while a float display then has no countable values.
    ParameterDisplayInteger offOn{"DisplayOffOn", "%d", 0, 1, 0, {{0, "Off"}, {1, "On"}}};
    ParameterDisplayInteger mixParallel{"DisplayMixParallel",         "%d", 0, 1, 0,
                                        {{0, "Mix"}, {1, "Parallel"}}};
    ParameterDisplayInteger signed24{"Display24n_24p", "%+d", -24, 24, 0, {}};
    // Takes no format of its own; describe() reports "%.1f" for it.
    ParameterDisplayFloat cents{"Display100n0_100p0", -100.0F, 100.0F, 0.0F, {}};
    ParameterDisplayInteger lfoOffset{"DisplayLFOOffset", "%+d", -100, 100, 50, {}};
    // The maximum is 2^32 - 1, beyond a signed 32-bit int, so this range needs the 64-bit kind
    // even though "%08x" prints only the low 32 bits.
    ParameterDisplayBigInteger startOffset{"DisplayStartOffset", "%08x", 0, 4294967295LL, 0, {}};
    ParameterDisplayInteger waveNumber{"DisplayWaveNumber", "%d", 0, 999, 0, {{0, "Off"}}};
    ParameterDisplayInteger ascii{"DisplayASCII", "%c", 32, 127, 0, {}};
    ParameterDisplayInteger patchSelect{"DisplayPatchSelect", "%d", 0, 527, 0, patchNames()};

    // Only the two ends of the range are named; values between them fall back to the "%d" format.
    static ParameterDisplayInteger::Names patchNames() {
        ParameterDisplayInteger::Names names;
        names[0] = "Temp (Part 1)";
        names[527] = "User (512)";
        return names;
    }
};

struct FormatCase {
    const char* what;
    // Not owned: it points into the test's Displays, which must outlive the table.
    const ParameterDisplay* display;
    float normalized;
    const char* text;
};

TEST(ParameterDisplayTest, FormatsNamesSignedNumbersDecimalsAndHex) {
    const Displays d;
    // Worked values: signed24 at -0.5 is -24 - 0.5 * 48 = -48, with no clamping to the range.
    // lfoOffset at 0.2 is -100 + 0.2 * 200 = -60, cut to -50: multiples of the step count from
    // zero, since counting from the minimum would give -100. startOffset at 0.5 lands on
    // 2147483648, which is 80000000 in hex.
    const FormatCase cases[] = {
        {"OffOn just below the middle", &d.offOn, 0.49F, "Off"},
        {"OffOn at the middle rounds up", &d.offOn, 0.5F, "On"},
        {"signed middle shows +0", &d.signed24, 0.5F, "+0"},
        {"signed bottom", &d.signed24, 0.0F, "-24"},
        {"signed top", &d.signed24, 1.0F, "+24"},
        {"float middle", &d.cents, 0.5F, "0.0"},
        {"float three quarters", &d.cents, 0.75F, "50.0"},
        {"float one quarter", &d.cents, 0.25F, "-50.0"},
        {"step 50 cuts 60 toward zero", &d.lfoOffset, 0.8F, "+50"},
        {"step 50 cuts -60 toward zero", &d.lfoOffset, 0.2F, "-50"},
        {"64-bit top in hex", &d.startOffset, 1.0F, "ffffffff"},
        {"64-bit middle in hex", &d.startOffset, 0.5F, "80000000"},
        {"64-bit bottom in hex", &d.startOffset, 0.0F, "00000000"},
        {"first value name", &d.patchSelect, 0.0F, "Temp (Part 1)"},
        {"last value name", &d.patchSelect, 1.0F, "User (512)"},
        {"a value without a name shows its number", &d.waveNumber, 500.0F / 999.0F, "500"},
        {"a named value", &d.waveNumber, 0.0F, "Off"},
        {"%c shows the character: a space at 0", &d.ascii, 0.0F, " "},
        {"%c of 65", &d.ascii, 33.0F / 95.0F, "A"},
        {"below the range is formatted like any value", &d.signed24, -0.5F, "-48"},
        {"NaN shows as 0, which may have a name", &d.offOn, kNaN, "Off"},
        {"huge values saturate", &d.signed24, 1e30F, "+2147483647"},
        {"minus infinity saturates", &d.signed24, -kInf, "-2147483648"},
        {"64-bit NaN shows 0", &d.startOffset, kNaN, "00000000"},
        {"64-bit +infinity shows the low 32 bits of the largest value", &d.startOffset, kInf,
         "ffffffff"},
        {"64-bit -infinity shows the low 32 bits of the smallest value", &d.startOffset, -kInf,
         "00000000"},
        {"64-bit below zero keeps its low 32 bits", &d.startOffset, -0.5F, "80000000"},
        {"float NaN", &d.cents, kNaN, "nan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Sixteen chars hold the longest expected text, the 13 of "Temp (Part 1)", with its
        // terminator, so no case here is cut.
        std::array<char, 16> text{};
        const int answer = c.display->formatNormalized(text.size(), text.data(), c.normalized);
        EXPECT_STREQ(text.data(), c.text);
        // On success the answer is the text's length without the terminating NUL.
        EXPECT_EQ(answer, static_cast<int>(std::string_view(c.text).size()));
    }
}

// The capacity includes the terminator, so 4 leaves room for three characters: "Parallel" becomes
// "Par" and "-100.0" becomes "-10". A negative answer is how the caller learns of the cut.
TEST(ParameterDisplayTest, NamesAndNumbersAreCutAtTheCapacity) {
    const Displays d;
    std::array<char, 8> text{};
    // The filler makes a write past the stated capacity visible: text[4] must still be '#' after a
    // call given only 4.
    text.fill('#');
    EXPECT_LT(d.mixParallel.formatNormalized(4, text.data(), 1.0F), 0);
    EXPECT_STREQ(text.data(), "Par");
    EXPECT_EQ(text[4], '#');
    EXPECT_LT(d.cents.formatNormalized(4, text.data(), 0.0F), 0);
    EXPECT_STREQ(text.data(), "-10");
    EXPECT_LT(d.cents.formatNormalized(text.size(), text.data(), 1e30F), 0)
        << "a huge float is cut, never written past the buffer";
}

// The count is (maximum - minimum) / step + 1, with a step of 1 for integers given 0: lfoOffset
// has 200 / 50 + 1 = 5 values, stepped 4 / 0.5 + 1 = 9. A result of 0 therefore doesn't mean an
// empty range: startOffset's 2^32 wraps to it.
TEST(ParameterDisplayTest, ValueCountCountsTheRange) {
    const Displays d;
    EXPECT_EQ(d.offOn.valueCount(), 2);
    EXPECT_EQ(d.signed24.valueCount(), 49);
    EXPECT_EQ(d.lfoOffset.valueCount(), 5);
    EXPECT_EQ(d.patchSelect.valueCount(), 528);
    EXPECT_EQ(d.cents.valueCount(), 0) << "a float display without a step";
    const ParameterDisplayFloat stepped("Stepped", 0.0F, 4.0F, 0.5F, {});
    EXPECT_EQ(stepped.valueCount(), 9);
    EXPECT_EQ(d.startOffset.valueCount(), 0) << "2^32 values: the low 32 bits";
    const ParameterDisplayBigInteger small("Small", "%lld", -5, 5, 0, {});
    EXPECT_EQ(small.valueCount(), 11);
    const ParameterDisplay plain("Plain", "%f");
    EXPECT_EQ(plain.valueCount(), 0);
}

// The names field is quoted as in CSV, with inner quotes doubled. Without names the field stays
// empty but its comma remains. Both integer kinds report "Integer", and the base, having no range,
// ends at "None".
TEST(ParameterDisplayTest, DescribeQuotesTheValueNamesField) {
    const Displays d;
    EXPECT_EQ(d.offOn.describe(), R"(DisplayOffOn,%d,Integer,0,1,0,"0:""Off"" 1:""On""")");
    EXPECT_EQ(d.signed24.describe(), "Display24n_24p,%+d,Integer,-24,24,0,");
    EXPECT_EQ(d.cents.describe(), "Display100n0_100p0,%.1f,Float,-100,100,0,");
    EXPECT_EQ(d.startOffset.describe(), "DisplayStartOffset,%08x,Integer,0,4294967295,0,");
    const ParameterDisplayFloat named("Named", 0.5F, 8.0F, 0.0F, {{0.5F, "Low"}});
    EXPECT_EQ(named.describe(), R"(Named,%.1f,Float,0.5,8,0,"0.5:""Low""")");
    const ParameterDisplayBigInteger bigNamed("BigNamed", "%lld", 0, 10, 0, {{10, "Ten"}});
    EXPECT_EQ(bigNamed.describe(), R"(BigNamed,%lld,Integer,0,10,0,"10:""Ten""")");
    EXPECT_EQ(ParameterDisplay("Plain", "%f").describe(), "Plain,%f,None");
}

TEST(ParameterDisplayTest, TheBaseFormatsTheNormalizedValueItself) {
    const ParameterDisplay plain("Plain", "%.2f");
    std::array<char, 16> text{};
    EXPECT_EQ(plain.formatNormalized(text.size(), text.data(), 0.25F), 4);
    EXPECT_STREQ(text.data(), "0.25");
}

// A format needs exactly one conversion, of the type the display passes. "%lld" is thus refused by
// the 32-bit kind though the 64-bit one takes it, and "%%" doesn't count as a conversion.
TEST(ParameterDisplayTest, AFormatThatDoesNotFitTheKindIsRefusedWhenBuilt) {
    using Names = ParameterDisplayInteger::Names;
    EXPECT_THROW(ParameterDisplayInteger("Bad", "%s", 0, 1, 0, Names{}), std::invalid_argument);
    EXPECT_THROW(ParameterDisplayInteger("Bad", "%d %d", 0, 1, 0, Names{}), std::invalid_argument);
    EXPECT_THROW(ParameterDisplayInteger("Bad", "%lld", 0, 1, 0, Names{}), std::invalid_argument);
    EXPECT_THROW(ParameterDisplayBigInteger("Bad", "%f", 0, 1, 0, {}), std::invalid_argument);
    EXPECT_THROW(ParameterDisplay("Bad", "%d"), std::invalid_argument);
    EXPECT_NO_THROW(ParameterDisplayInteger("Good", "%+d%%", 0, 1, 0, Names{}));
}

TEST(ParameterDisplayTest, FormattingAllocatesNothing) {
    const Displays d;
    std::array<char, 16> text{};
    // Starts after the displays are built, so that allocations made in building them aren't
    // counted.
    const test::AllocationCounter counter;
    // For patchSelect, 0 and 1 take the named path and 0.5 the numeric one; NaN and minus infinity
    // add the special cases.
    for (const float value : {0.0F, 0.5F, 1.0F, kNaN, -kInf}) {
        d.patchSelect.formatNormalized(text.size(), text.data(), value);
        d.cents.formatNormalized(text.size(), text.data(), value);
        d.startOffset.formatNormalized(text.size(), text.data(), value);
        d.lfoOffset.formatNormalized(text.size(), text.data(), value);
    }
    EXPECT_EQ(counter.count(), 0U);
}

} // namespace
} // namespace halyard::params
