#include "params/Text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace halyard::params {
namespace {

struct TextCase {
    const char* what;
    std::size_t capacity;
    const char* text;
    const char* expected;
    bool cut;
};

TEST(TextTest, CopyAndFormatCutInsideTheBufferAndSaySo) {
    const TextCase cases[] = {
        {"fits with room", 16, "Off", "Off", false},
        {"fits exactly with its zero", 4, "abc", "abc", false},
        {"cut at capacity 4", 4, "Parallel", "Par", true},
        {"capacity 1 keeps only the zero", 1, "On", "", true},
        {"empty text", 4, "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::array<char, 32> copied{};
        copied.fill('#');
        const int copyAnswer = copyText(c.capacity, copied.data(), c.text);
        EXPECT_STREQ(copied.data(), c.expected);
        EXPECT_EQ(copied[c.capacity], '#') << "wrote past its capacity";

        std::array<char, 32> formatted{};
        formatted.fill('#');
        const int formatAnswer = formatText(c.capacity, formatted.data(), "%s", c.text);
        EXPECT_STREQ(formatted.data(), c.expected);
        EXPECT_EQ(formatted[c.capacity], '#') << "wrote past its capacity";

        if (c.cut) {
            EXPECT_LT(copyAnswer, 0);
            EXPECT_LT(formatAnswer, 0);
        } else {
            EXPECT_EQ(copyAnswer, static_cast<int>(std::string(c.expected).size()));
            EXPECT_EQ(formatAnswer, copyAnswer);
        }
    }
}

TEST(TextTest, ZeroCapacityWritesNothing) {
    char byte = '#';
    EXPECT_LT(copyText(0, &byte, "x"), 0);
    EXPECT_LT(formatText(0, &byte, "%d", 5), 0);
    EXPECT_EQ(byte, '#');
}

TEST(TextTest, FormatCutsNumbersToo) {
    std::array<char, 4> buffer{};
    EXPECT_LT(formatText(buffer.size(), buffer.data(), "%d", 12345), 0);
    EXPECT_STREQ(buffer.data(), "123");
    EXPECT_EQ(formatText(buffer.size(), buffer.data(), "%+d", -5), 2);
    EXPECT_STREQ(buffer.data(), "-5");
}

} // namespace
} // namespace halyard::params
