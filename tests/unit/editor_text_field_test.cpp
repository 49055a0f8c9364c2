/*
 * Tests a text buffer of fixed capacity and the conversion of typed UTF-8 to Latin-1. Both tests
 * are tables whose rows run on a new field or buffer and compare the final result. The field
 * refuses an insertion that does not fit whole but cuts an assigned text, and a selected text is
 * given up entirely at the next edit. The conversion skips characters it cannot hold and stops at
 * the buffer's size.
 */
#include "editor/TextField.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace halyard::test {
namespace {

using editor::TextField;

// One key or command on a field that holds up to 7 characters.
struct Step {
    enum class Kind { Assign, AssignSelected, Insert, Backspace, Clear } kind;
    const char* text;
    // Compared for Insert and Backspace only; in steps of the other kinds it is not read.
    bool answer; // what insert and backspace answer
};

TEST(EditorTextField, EditsKeepWithinTheCapacityAndTheSelectionIsReplacedWhole) {
    using K = Step::Kind;
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::string text;
        bool selected;
    };
    const Case cases[] = {
        {"typing appends", {{K::Insert, "ab", true}, {K::Insert, "c", true}}, "abc", false},
        {"a selected text is replaced by the first key",
         {{K::AssignSelected, "+12", true}, {K::Insert, "5", true}},
         "5",
         false},
        {"backspace on a selection removes all of it",
         {{K::AssignSelected, "+12", true}, {K::Backspace, "", true}},
         "",
         false},
        {"backspace removes the last character",
         {{K::Assign, "abc", true}, {K::Backspace, "", true}},
         "ab",
         false},
        {"backspace on nothing answers false", {{K::Backspace, "", false}}, "", false},
        {"a key that does not fit changes nothing",
         {{K::Assign, "abcdef", true}, {K::Insert, "gh", false}},
         "abcdef",
         false},
        {"the last place fills",
         {{K::Assign, "abcdef", true}, {K::Insert, "g", true}},
         "abcdefg",
         false},
        {"a long selection is still replaced by a key that fits",
         {{K::AssignSelected, "abcdefg", true}, {K::Insert, "xy", true}},
         "xy",
         false},
        {"a text longer than the field is cut",
         {{K::Assign, "abcdefghij", true}},
         "abcdefg",
         false},
        {"the selection stays until a key", {{K::AssignSelected, "On", true}}, "On", true},
        {"clear drops text and selection",
         {{K::AssignSelected, "On", true}, {K::Clear, "", true}},
         "",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A size of 8 leaves room for seven characters: the assigned "abcdefghij" is cut to
        // "abcdefg".
        TextField field(8);
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case K::Assign:
                field.assign(step.text, false);
                break;
            case K::AssignSelected:
                field.assign(step.text, true);
                break;
            case K::Insert:
                // With six characters held, "gh" would make eight and is refused whole, while "g"
                // makes seven and fits. A selection does not count against the room because it is
                // removed first, so "xy" fits over seven selected characters.
                EXPECT_EQ(field.insert(step.text), step.answer) << step.text;
                break;
            case K::Backspace:
                // True if something was removed, be it one character or a whole selection; false
                // on an empty field.
                EXPECT_EQ(field.backspace(), step.answer);
                break;
            case K::Clear:
                field.clear();
                break;
            }
        }
        // Compared after the last step, so a refused insertion also has to show as an unchanged
        // text.
        EXPECT_EQ(field.text(), c.text);
        EXPECT_EQ(field.selected(), c.selected);
    }
}

TEST(EditorTextField, TypedUtf8KeepsLatin1AndDropsTheRest) {
    struct Case {
        const char* what;
        std::string utf8;
        std::string latin1;
    };
    // A two-byte character becomes one byte: C3 A9 gives (3 << 6) + 0x29 = E9. Some literals are
    // split in two because a hex escape takes in the hex digits that follow it, so the b after AC
    // would otherwise become part of the escape.
    const Case cases[] = {
        {"ASCII", "Saw 1/8", "Saw 1/8"},
        {"two-byte Latin-1", "F\xC3\xA9te \xC2\xB1", "F\xE9te \xB1"},
        {"three-byte characters are dropped",
         "a\xE2\x82\xAC"
         "b",
         "ab"},
        {"four-byte characters are dropped", "\xF0\x9F\x8E\xB9x", "x"},
        {"control characters are dropped",
         "a\tb\n\x7F"
         "c",
         "abc"},
        {"a lead byte at the end is dropped", "a\xC3", "a"},
        {"a four-byte lead cut short ends the text", "a\xF0\x9F", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::array<char, 16> out{};
        const std::size_t count = editor::typedLatin1(c.utf8, out);
        // Built from the returned count, so the comparison does not depend on a terminator in the
        // buffer.
        EXPECT_EQ(std::string(out.data(), count), c.latin1);
    }
    // Six characters are offered for three places; the count tells what was written, not what was
    // offered.
    std::array<char, 3> small{};
    EXPECT_EQ(editor::typedLatin1("abcdef", small), 3U) << "no more than the buffer holds";
}

} // namespace
} // namespace halyard::test
