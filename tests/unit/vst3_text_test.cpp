/*
 * Checks the conversions between UTF-8 and the UTF-16 text fields of the plug-in interface, in
 * both directions. Each call gets a buffer with a stated capacity, which includes the closing
 * zero, and answers with the length written or a negative number if the text had to be cut.
 * Malformed input is replaced by U+FFFD and does not count as cut.
 */
#include "vst3/Utf16.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace halyard::vst3 {
namespace {

// Fills the buffers before a call, so that a write beyond the capacity shows. No text in the
// tables contains this character.
constexpr char16 kSentinel16 = u'#';
constexpr char kSentinel8 = '#';

TEST(Vst3Text, Utf8BecomesUtf16CutAtAWholeCharacterInsideTheBuffer) {
    struct Case {
        const char* what;
        std::size_t capacity;
        std::string_view text;
        std::u16string_view expected;
        bool cut;
    };
    // A truncated but so far valid sequence such as E2 82 yields one replacement, while bytes that
    // can never belong together yield one each: after ED only 80 to 9F may follow, so ED, A0 and
    // 80 are replaced separately. In the split row, the letter, two surrogates and the zero need 4
    // units, so with room for 3 the pair is dropped whole.
    const Case cases[] = {
        {"plain text", 16, "Master Tune", u"Master Tune", false},
        {"fits exactly with its zero", 4, "abc", u"abc", false},
        {"cut at the capacity", 4, "abcdef", u"abc", true},
        {"capacity 1 keeps only the zero", 1, "On", u"", true},
        {"empty text", 4, "", u"", false},
        {"two- and three-byte characters", 16,
         "\xC2\xB0"
         "C \xE2\x82\xAC",
         u"\u00B0C \u20AC", false},
        {"beyond 16 bits: a surrogate pair", 16, "\xF0\x9D\x84\x9E", u"\U0001D11E", false},
        {"a pair is never split", 3, "a\xF0\x9D\x84\x9E", u"a", true},
        {"a byte that begins nothing", 8,
         "a\xFF"
         "b",
         u"a\uFFFD"
         "b",
         false},
        {"a sequence cut off by the end", 8, "a\xE2\x82", u"a\uFFFD", false},
        {"a sequence cut off by an ASCII byte", 8,
         "\xE2\x82"
         "a",
         u"\uFFFD"
         "a",
         false},
        {"an overlong form", 8, "\xC0\xAF", u"\uFFFD\uFFFD", false},
        {"an encoded surrogate", 8, "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},
        {"above U+10FFFF", 8, "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::array<char16, 32> out{};
        // Strictly less, because the unit just behind the capacity is read below and has to exist.
        ASSERT_LT(c.capacity, out.size());
        out.fill(kSentinel16);
        const int answer = utf16FromUtf8(std::span(out.data(), c.capacity), c.text);
        // The view runs to the first zero, so a missing zero would show as trailing sentinels.
        EXPECT_EQ(std::u16string_view(out.data()), c.expected);
        EXPECT_EQ(out[c.capacity], kSentinel16) << "wrote past its capacity";
        EXPECT_EQ(answer, c.cut ? -1 : static_cast<int>(c.expected.size()));
    }
}

TEST(Vst3Text, Utf16BecomesUtf8ReadingNoFurtherThanTheFirstZeroOrTheEnd) {
    struct Case {
        const char* what;
        std::size_t capacity;
        std::u16string_view text; // all of it is handed over, zeros included
        std::string_view expected;
        bool cut;
    };
    // Capacity counts bytes here: the letter, the three bytes of U+20AC and the zero need 5, so
    // with room for 4 only the letter stays. U+1D11E is the pair D834 DD1E; a view of length 1
    // hands over just the first half, which becomes a replacement character.
    const Case cases[] = {
        {"plain text", 16, u"Master Tune", "Master Tune", false},
        {"fits exactly with its zero", 4, u"abc", "abc", false},
        {"cut at the capacity", 4, u"abcdef", "abc", true},
        {"capacity 1 keeps only the zero", 1, u"On", "", true},
        {"two- and three-byte characters", 16, u"\u00B0C \u20AC",
         "\xC2\xB0"
         "C \xE2\x82\xAC",
         false},
        {"a surrogate pair is one four-byte character", 16, u"\U0001D11E", "\xF0\x9D\x84\x9E",
         false},
        {"a character is never split", 4, u"a\u20AC", "a", true},
        {"stops at the first zero", 16, std::u16string_view(u"ab\0cd", 5), "ab", false},
        {"a field without its zero ends with the field", 16, u"abcd", "abcd", false},
        {"a lone high surrogate at the end", 16, u"a\xD834", "a\xEF\xBF\xBD", false},
        {"a high surrogate before another character", 16, u"\xD834z", "\xEF\xBF\xBDz", false},
        {"a lone low surrogate", 16, u"\xDD1E", "\xEF\xBF\xBD", false},
        {"a pair cut by the field's end", 16, std::u16string_view(u"\U0001D11E", 1), "\xEF\xBF\xBD",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::array<char, 32> out{};
        ASSERT_LT(c.capacity, out.size());
        out.fill(kSentinel8);
        const int answer = utf8FromUtf16(std::span(out.data(), c.capacity),
                                         std::span(c.text.data(), c.text.size()));
        EXPECT_EQ(std::string_view(out.data()), c.expected);
        EXPECT_EQ(out[c.capacity], kSentinel8) << "wrote past its capacity";
        EXPECT_EQ(answer, c.cut ? -1 : static_cast<int>(c.expected.size()));
    }
}

TEST(Vst3Text, AnEmptyBufferGetsNothing) {
    // A real variable behind a span of length zero makes a stray write visible.
    char16 unit = kSentinel16;
    char byte = kSentinel8;
    EXPECT_LT(utf16FromUtf8(std::span(&unit, 0), "x"), 0);
    EXPECT_LT(utf8FromUtf16(std::span(&byte, 0), std::u16string_view(u"x")), 0);
    EXPECT_EQ(unit, kSentinel16);
    EXPECT_EQ(byte, kSentinel8);
}

// A title longer than a String128 keeps its first 127 characters and its zero, and reads back as
// those characters.
TEST(Vst3Text, ALongTitleFillsAString128AndReadsBack) {
    const std::string title(200, 'x');
    String128 field;
    EXPECT_LT(utf16FromUtf8(std::span(field, kString128Units), title), 0);
    // Index 127 is the last of the 128 units, so the zero takes the place of the 128th character.
    EXPECT_EQ(field[127], u'\0');
    std::array<char, 256> back{};
    EXPECT_EQ(utf8FromUtf16(back, std::span(field, kString128Units)), 127);
    EXPECT_EQ(std::string(back.data()), title.substr(0, 127));
}

} // namespace
} // namespace halyard::vst3
