/*
 * Checks which address blocks a fetch asks the device for, in what order, and how they become
 * request messages. Both tests build a FetchPlan from the fixture's AddressMap and a choice of
 * areas, and pass the patch base later, when requests are made. The first test holds the plan
 * against the map's own absolute and patch blocks. The second parses the plan's messages back and
 * compares them with its requests.
 */
#include "device/Address.h"
#include "device/AddressMap.h"
#include "device/FetchPlan.h"
#include "device/RolandVSynthXT.h"
#include "platform/TickClock.h"
#include "protocol/RolandFactory.h"
#include "protocol/RolandParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halyard::device {
namespace {

class FetchPlanTest : public ::testing::Test {
protected:
    // Members are built in this order: the device takes the clock and the map takes the device, so
    // the order must stay.
    platform::ManualClock clock_;
    RolandVSynthXT device_{clock_};
    AddressMap map_{device_};
};

// Sizes go through linear7 before they are added, so that the sum can be compared with
// plan.bytes().
std::uint32_t totalBytes(const std::vector<AddressBlock>& blocks) {
    std::uint32_t bytes = 0;
    for (const AddressBlock& block : blocks) {
        bytes += linear7(block.size);
    }
    return bytes;
}

TEST_F(FetchPlanTest, AreasChooseTheirBlocksInOrder) {
    const auto absolute = map_.blocks(AddressSpace::Absolute);
    const auto patch = map_.blocks(AddressSpace::Patch);
    // Slots count from 0 with the 16 temporary parts first, so user patch 7 is slot 16 + 6 = 22.
    const std::uint32_t user7 = RolandVSynthXT::patchBaseFor(16 + 6);
    struct Case {
        const char* what;
        FetchAreas areas;
        std::uint8_t firstTopByte; // of the first request
        std::uint8_t lastTopByte;  // of the last request
    };
    const Case cases[] = {
        {"setup", {true, false, false}, 0x01, 0x01},
        {"system", {false, true, false}, 0x02, 0x02},
        {"user patch 7", {false, false, true}, 0x20, 0x20},
        {"everything", kFetchAll, 0x01, 0x20},
    };
    std::size_t setupAndSystem = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FetchPlan plan(map_, c.areas);
        const std::vector<AddressBlock> requests = plan.requests(user7);
        ASSERT_EQ(requests.size(), plan.count());
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.front().address >> 24U, c.firstTopByte);
        EXPECT_EQ(requests.back().address >> 24U, c.lastTopByte);
        EXPECT_EQ(plan.bytes(), totalBytes(requests));
        // Strictly rising addresses rule out a repeated block as well as a wrong order.
        for (std::size_t at = 1; at < requests.size(); ++at) {
            EXPECT_LT(requests[at - 1].address, requests[at].address) << at;
        }
        if (!c.areas.patch) {
            for (const AddressBlock& block : requests) {
                EXPECT_EQ(block.address >> 24U, c.firstTopByte);
            }
            setupAndSystem += requests.size();
        }
    }
    // Setup and system share out the absolute blocks: one that neither or both ask for would shift
    // this sum.
    EXPECT_EQ(setupAndSystem, absolute.size());
    const FetchPlan all(map_, kFetchAll);
    ASSERT_EQ(all.count(), absolute.size() + patch.size());
    for (std::size_t at = 0; at < patch.size(); ++at) {
        // Patch blocks follow the absolute ones, so patch block 0 is request absolute.size(). The
        // map holds patch addresses relative to a patch, hence the added base; sizes stay as they
        // are.
        const AddressBlock block = all.request(absolute.size() + at, user7);
        EXPECT_EQ(block.address, patch[at].address + user7);
        EXPECT_EQ(block.size, patch[at].size);
    }
}

TEST_F(FetchPlanTest, RequestMessagesAskForEachBlock) {
    const protocol::RolandFactory factory;
    const FetchPlan plan(map_, FetchAreas{false, true, true});
    const std::uint32_t temp3 = RolandVSynthXT::patchBaseFor(2);
    const std::vector<protocol::OutgoingMessage> messages = plan.requestMessages(factory, temp3);
    ASSERT_EQ(messages.size(), plan.count());
    for (std::size_t at = 0; at < messages.size(); ++at) {
        const protocol::DataRequestParse parsed = protocol::parseDataRequest(messages[at].bytes());
        ASSERT_EQ(parsed.status, protocol::ParseStatus::Ok) << at;
        EXPECT_EQ(parsed.message.address, plan.request(at, temp3).address);
        EXPECT_EQ(parsed.message.size, plan.request(at, temp3).size);
    }
    protocol::OutgoingMessage past;
    // count() is one past the last request: the write reports false and leaves the message empty.
    EXPECT_FALSE(plan.writeRequest(factory, plan.count(), temp3, past));
    EXPECT_TRUE(past.empty());
}

} // namespace
} // namespace halyard::device
