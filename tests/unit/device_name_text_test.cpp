/*
 * Checks the fixed-capacity buffer that builds parameter names from a prefix and patterns with
 * placeholders. expand and append add to the end of the text and return the buffer, so a call can
 * run straight into view(). truncate cuts back to a remembered length, which lets one buffer serve
 * many names. A pattern that does not fit its values, or a text that does not fit the capacity,
 * throws std::logic_error.
 */
#include "device/NameText.h"
#include "params/Text.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>

namespace halyard::device {
namespace {

struct ExpandCase {
    const char* what;
    const char* prefix;
    const char* pattern;
    // An initializer_list does not own its values. They live as long as the cases array that was
    // built with them, so a copy of a case must not outlive that array.
    std::initializer_list<NameValue> values;
    const char* expected;
};

TEST(NameTextTest, FillsPlaceholdersAsTheCFormatterWould) {
    // A width is a minimum and counts the sign: -5 in %03d gives -05, while 1234 keeps its four
    // digits. The smallest int is written as a subtraction because 2147483648 does not fit an int.
    const ExpandCase cases[] = {
        {"a row without placeholders", "Setup: ", "Master Level", {}, "Setup: Master Level"},
        {"a number",
         "PchCOSM1 Z[3]: ",
         "COSM Parameter %d",
         {16},
         "PchCOSM1 Z[3]: COSM Parameter 16"},
        {"two numbers", "", "Track %d Step %02d Value", {3, 7}, "Track 3 Step 07 Value"},
        {"a width the number fills", "", "Step %02d", {12}, "Step 12"},
        {"a width the number passes", "", "User (%03d)", {1234}, "User (1234)"},
        {"zeros follow the sign", "", "L%03d", {-5}, "L-05"},
        {"a negative octave", "", "%s%d", {"C#", -1}, "C#-1"},
        {"text first, as a group's items",
         "PchEnv Z[1]: ",
         "%sAttack Time",
         {"Env1 (Osc1 Pitch) "},
         "PchEnv Z[1]: Env1 (Osc1 Pitch) Attack Time"},
        {"a placeholder last", "", "Zone%02d", {5}, "Zone05"},
        {"the percent sign itself", "", "Depth %d%%", {50}, "Depth 50%"},
        {"the smallest int", "", "%d", {-2147483647 - 1}, "-2147483648"},
    };
    for (const ExpandCase& c : cases) {
        SCOPED_TRACE(c.what);
        NameText name(c.prefix);
        EXPECT_EQ(name.expand(c.pattern, c.values).view(), c.expected);
    }
}

TEST(NameTextTest, NumbersMatchTheCFormatterOverARange) {
    // Steps of 7 reach one to four digits with both signs, and the widths lie below, at and above
    // those lengths.
    for (const int width : {0, 2, 3, 5}) {
        for (int number = -1200; number <= 1200; number += 7) {
            std::array<char, 32> expected{};
            params::formatText(expected.size(), expected.data(), "%0*d", width, number);
            NameText name;
            ASSERT_EQ(name.append(number, width).view(), expected.data()) << "width " << width;
        }
    }
}

TEST(NameTextTest, ABufferTruncatedToItsPrefixTakesTheNextName) {
    NameText name("PchOsc Z[2]: ");
    const std::size_t prefix = name.size();
    name.expand("Osc%d Type", {1});
    // Removes "Osc1 Type" and keeps the 13 characters of the prefix; without it the next name
    // would be added behind the first.
    name.truncate(prefix);
    EXPECT_EQ(name.expand("%sLevel", {"Osc2 "}).view(), "PchOsc Z[2]: Osc2 Level");
    name.truncate(100);
    EXPECT_EQ(name.view(), "PchOsc Z[2]: Osc2 Level") << "truncating never lengthens";
}

TEST(NameTextTest, AppendKeepsAPercentSignAsItStands) {
    NameText name("Int: ");
    EXPECT_EQ(name.append("Rate %d").view(), "Int: Rate %d");
}

struct FaultCase {
    const char* what;
    const char* pattern;
    std::initializer_list<NameValue> values;
};

TEST(NameTextTest, ATableFaultThrowsInsteadOfWritingAWrongName) {
    // What remains valid is %s without a width, %d alone or with a zero-padded width, and %%, with
    // exactly one value of the right kind for each placeholder.
    const FaultCase cases[] = {
        {"a placeholder without its value", "Osc%d Type", {}},
        {"a value without its placeholder", "Osc Type", {1}},
        {"a text for a number", "Osc%d Type", {"1"}},
        {"a number for a text", "%sLevel", {1}},
        {"a kind names never hold", "Knob %x", {1}},
        {"a width on a text", "%02s", {"a"}},
        {"a sign at the very end", "Depth %", {}},
        {"a space-padded width", "Step %2d", {1}},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        NameText name;
        EXPECT_THROW(name.expand(c.pattern, c.values), std::logic_error);
    }
}

TEST(NameTextTest, ANameThatOutgrowsTheCapacityThrowsAndWritesNothingPastIt) {
    const std::string full(NameText::kCapacity, 'x');
    NameText name;
    // A text of exactly kCapacity characters still fits; one more character is too many, and the
    // failed calls leave the text as it was.
    name.append(full);
    EXPECT_EQ(name.size(), NameText::kCapacity);
    EXPECT_THROW(name.append("y"), std::logic_error);
    EXPECT_THROW(name.append(7), std::logic_error);
    EXPECT_EQ(name.view(), full);

    // Two places are free and 5 at width 3 needs three, "005". The digit alone would fit, so the
    // length must be checked with its zeros before anything is written.
    NameText padded(std::string(NameText::kCapacity - 2, 'x'));
    EXPECT_THROW(padded.append(5, 3), std::logic_error) << "the zeros count too";
    EXPECT_EQ(padded.size(), NameText::kCapacity - 2);
}

} // namespace
} // namespace halyard::device
