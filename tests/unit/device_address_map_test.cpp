/*
 * Checks that the address map built from the device lists each data set parameter at its own
 * address, joins neighbours into blocks, and finds parameters by exact start or by overlap.
 * Addresses are either absolute or offsets within a patch, and are packed with seven bits to a
 * byte, so sums and lengths go through linear7 or advance7. The last test needs no map: it covers
 * the conversion between patch addresses and selection numbers.
 */
#include "device/Address.h"
#include "device/AddressMap.h"
#include "device/Indices.h"
#include "device/RolandVSynthXT.h"
#include "platform/TickClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace halyard::device {
namespace {

// Members are built in the order they are declared and each takes the one before it, so clock,
// device and map must stay in this order.
class AddressMapTest : public testing::Test {
protected:
    platform::ManualClock clock;
    RolandVSynthXT device{clock};
    AddressMap map{device};

    // Puts a semicolon after each name, so an empty result means that nothing starts there, and
    // two entries at one address would show as two names.
    std::string nameAt(AddressSpace space, std::uint32_t address) const {
        std::string names;
        for (const MapEntry& entry : map.startingAt(space, address)) {
            names += std::string(device.parameter(entry.index).name()) + ";";
        }
        return names;
    }
};

TEST_F(AddressMapTest, EveryDataSetParameterIsFoundAtItsOwnAddressAndNoControlIs) {
    std::size_t found = 0;
    for (std::size_t i = 0; i < device.parameterCount(); ++i) {
        const params::ParameterValue& p = device.parameter(i);
        const AddressSpace space =
            p.hasFlag(params::kPatchRelative) ? AddressSpace::Patch : AddressSpace::Absolute;
        const auto entries = map.startingAt(space, p.address());
        if (p.status() != params::kStatusSysEx) {
            EXPECT_TRUE(entries.empty()) << p.name();
            continue;
        }
        ASSERT_EQ(entries.size(), 1U) << p.name();
        EXPECT_EQ(entries[0].index, i);
        EXPECT_EQ(entries[0].size, p.size());
        ++found;
    }
    // The loop alone would pass if no parameter had the data set status, so the count is held
    // against the index constants. The map's total is then held against the count, which leaves no
    // room for extra entries.
    EXPECT_EQ(found, kFirstAppendedControl - kControlCount);
    EXPECT_EQ(map.entries(AddressSpace::Absolute).size() + map.entries(AddressSpace::Patch).size(),
              found);
}

TEST_F(AddressMapTest, LookupsNameTheParameterThatStartsThere) {
    struct Case {
        const char* what;
        AddressSpace space;
        std::uint32_t address;
        const char* names;
    };
    // Master Tune takes four bytes, 02 00 00 00 to 02 00 00 03, so a lookup at its second byte
    // finds nothing and Master Key Shift starts at 02 00 00 04.
    const Case cases[] = {
        {"first setup byte", AddressSpace::Absolute, 0x01000000, "Setup: Part 1 Bank Select MSB;"},
        {"Master Tune", AddressSpace::Absolute, 0x02000000, "SysCom: Master Tune;"},
        {"inside Master Tune", AddressSpace::Absolute, 0x02000001, ""},
        {"after Master Tune", AddressSpace::Absolute, 0x02000004, "SysCom: Master Key Shift;"},
        {"a patch offset is not absolute", AddressSpace::Absolute, 0x00001000, ""},
        {"zone 2 oscillator", AddressSpace::Patch, 0x00001100, "PchOsc Z[2]: Structure Type;"},
        {"between patch blocks", AddressSpace::Patch, 0x00000100, ""},
        {"where the control parameters say", AddressSpace::Absolute, 0xFFFFFFFF, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(nameAt(c.space, c.address), c.names);
    }
}

TEST_F(AddressMapTest, BlocksAreTheRunsOfConsecutiveParameters) {
    const auto absolute = map.blocks(AddressSpace::Absolute);
    ASSERT_EQ(absolute.size(), 4U);
    const AddressBlock expected[] = {
        {0x01000000, 0x37}, {0x02000000, 0x38}, {0x02004000, 0x1B}, {0x02005000, 0x48}};
    for (std::size_t k = 0; k < absolute.size(); ++k) {
        EXPECT_EQ(absolute[k].address, expected[k].address) << k;
        EXPECT_EQ(absolute[k].size, expected[k].size) << k;
    }
    const auto patch = map.blocks(AddressSpace::Patch);
    // The common blocks hold indices 0 to 6 and the sixteen PchOsc zones 7 to 22, so index 23 is
    // the first PchEnv zone. Its size 0x129 has the lanes 01 and 29, which is 128 + 41 = 169
    // bytes.
    ASSERT_EQ(patch.size(), 7U + 6U * 16U) << "seven common blocks, six per zone";
    EXPECT_EQ(patch.front().address, 0x00000000U);
    EXPECT_EQ(patch.front().size, 0x72U);
    EXPECT_EQ(patch[7 + 16].address, 0x00002000U) << "PchEnv Z[1]";
    EXPECT_EQ(patch[7 + 16].size, 0x00000129U) << "169 bytes in 7-bit arithmetic";
    EXPECT_EQ(patch.back().address, 0x00007F00U);
    EXPECT_EQ(advance7(patch.back().address, linear7(patch.back().size)), 0x00007F42U)
        << "the end the instrument's own request for a whole patch names";

    // The blocks hold every byte of the map exactly once.
    for (const AddressSpace space : {AddressSpace::Absolute, AddressSpace::Patch}) {
        std::uint32_t blockBytes = 0;
        for (const auto& block : map.blocks(space)) {
            // A block's size is packed and must be unpacked before it is added, while an entry's
            // size is already a plain byte count.
            blockBytes += linear7(block.size);
            EXPECT_EQ(map.startingAt(space, block.address).size(), 1U);
        }
        std::uint32_t parameterBytes = 0;
        for (const auto& entry : map.entries(space)) {
            parameterBytes += entry.size;
        }
        EXPECT_EQ(blockBytes, parameterBytes);
    }
}

// The lookup by overlap takes a linear address and a byte count, unlike startingAt, which takes
// the packed address.
TEST_F(AddressMapTest, OverlappingFindsParametersCutAtEitherEnd) {
    // 02 00 00 02 to 02 00 00 04: the second half of Master Tune and Master Key Shift.
    const auto hit = map.overlapping(AddressSpace::Absolute, linear7(0x02000002), 3);
    ASSERT_EQ(hit.size(), 2U);
    EXPECT_EQ(device.parameter(hit[0].index).name(), "SysCom: Master Tune");
    EXPECT_EQ(device.parameter(hit[1].index).name(), "SysCom: Master Key Shift");
    EXPECT_TRUE(map.overlapping(AddressSpace::Absolute, linear7(0x03000000), 1000).empty());
    EXPECT_TRUE(map.overlapping(AddressSpace::Patch, 0, 0).empty());
}

TEST(PatchSelectionTest, AddressesNameTheirPatch) {
    struct Case {
        const char* what;
        std::uint32_t address;
        std::int32_t selection;
    };
    // User patches begin at selection 16, after the sixteen temporary ones. For 21 00 00 42 the
    // top lane gives 128, the next adds 0 and the lower two do not count, so the selection is 16 +
    // 128 = 144.
    const Case cases[] = {
        {"Temp (Part 1)", 0x10000000, 0},
        {"last byte of Temp (Part 16)", 0x100F7F7F, 15},
        {"past the temporary patches", 0x10100000, -1},
        {"user patch 1", 0x20000000, 16},
        {"user patch 129", 0x21000042, 16 + 128},
        {"user patch 512", 0x237F0000, 527},
        {"past the user patches", 0x24000000, -1},
        {"setup", 0x01000000, -1},
        {"a lane above 7F", 0x20800000, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RolandVSynthXT::patchSelectionAt(c.address), c.selection);
    }
    for (std::uint32_t selection = 0; selection < 528; ++selection) {
        EXPECT_EQ(RolandVSynthXT::patchSelectionAt(RolandVSynthXT::patchBaseFor(selection)),
                  static_cast<std::int32_t>(selection));
    }
}

} // namespace
} // namespace halyard::device
