#include "unit/AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>

namespace halyard::test {
namespace {

// The allocation checks elsewhere are only worth something if the counter sees an allocation.
TEST(AllocationCounterTest, SeesAnAllocationOnThisThread) {
    const AllocationCounter counter;
    auto held = std::make_unique<int>(7);
    EXPECT_EQ(counter.count(), 1U);
    EXPECT_EQ(*held, 7);
}

} // namespace
} // namespace halyard::test
