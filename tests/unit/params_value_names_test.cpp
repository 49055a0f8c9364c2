#include "params/ValueNames.h"

#include "unit/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace halyard::params {
namespace {

// Every key with its name, in order, as one text: "0=Off 1=On".
template <typename Key> std::string listed(const ValueNames<Key>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            text += ' ';
        }
        text += std::to_string(names.keyAt(i));
        text += '=';
        text += names.nameAt(i);
    }
    return text;
}

TEST(ValueNamesTest, EachKeyFindsItsOwnNameAndNoOther) {
    // Names of different lengths side by side, an empty one among them: each must end where the
    // next begins.
    ValueNames<std::int32_t> names;
    names.append(-3, "L3");
    names.append(0, "");
    names.append(1, "Centre");
    names.append(7, "R");
    names.append(500, "User (485)");
    names.shrink();
    struct Case {
        const char* what;
        std::int32_t key;
        std::optional<std::string_view> expected;
    };
    const Case cases[] = {
        {"the first key", -3, "L3"},         {"an empty name is a name", 0, ""},
        {"between two names", 1, "Centre"},  {"a one-letter name", 7, "R"},
        {"the last key", 500, "User (485)"}, {"below the first key", -4, std::nullopt},
        {"a gap", 2, std::nullopt},          {"above the last key", 501, std::nullopt},
    };
    std::optional<std::string_view> found[std::size(cases)];
    std::size_t allocations = 0;
    {
        const test::AllocationCounter counter;
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            found[i] = names.find(cases[i].key);
        }
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0U) << "a lookup allocates nothing";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(found[i], cases[i].expected);
    }
    EXPECT_EQ(listed(names), "-3=L3 0= 1=Centre 7=R 500=User (485)");
}

TEST(ValueNamesTest, AppendingOutOfKeyOrderThrows) {
    ValueNames<std::int64_t> names;
    names.append(10, "Ten");
    EXPECT_THROW(names.append(10, "Again"), std::logic_error);
    EXPECT_THROW(names.append(9, "Nine"), std::logic_error);
    EXPECT_EQ(listed(names), "10=Ten") << "a refused name leaves nothing behind";
}

TEST(ValueNamesTest, ABracedListIsSortedAndKeepsTheFirstNameOfAKeyLikeAMap) {
    const ValueNames<std::int32_t> braced{{2, "Two"}, {0, "Zero"}, {2, "Second two"}, {1, "One"}};
    const std::map<std::int32_t, std::string> map{
        {2, "Two"}, {0, "Zero"}, {2, "Second two"}, {1, "One"}};
    EXPECT_EQ(listed(braced), "0=Zero 1=One 2=Two");
    EXPECT_EQ(listed(ValueNames<std::int32_t>(map)), listed(braced));
}

TEST(ValueNamesTest, FloatKeysSearchLikeIntegers) {
    const ValueNames<float> names{{-0.5F, "Low"}, {0.0F, "Mid"}, {0.5F, "High"}};
    EXPECT_EQ(names.find(0.0F), "Mid");
    EXPECT_EQ(names.find(0.25F), std::nullopt);
    EXPECT_EQ(names.size(), 3U);
}

} // namespace
} // namespace halyard::params
