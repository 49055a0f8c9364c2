/*
 * Checks the patch blocks that exist once per zone: envelopes, LFOs and two COSM blocks, over
 * sixteen zones. Builders take a zone counted from 0, while row names print it counted from 1.
 * expectZoneLayout follows a block's addresses from its base, expectStampedGroups compares
 * repeated groups with the first one, and the tables used with expectRow pin single rows. The
 * tables are needed because a comparison with the first group cannot notice a mistake that the
 * first group has too. Rows hold addresses relative to the patch, and messageOf supplies the patch
 * base for the messages.
 */
#include "device/Builders.h"
#include "device/RolandVSynthXT.h"
#include "params/ParameterValueBits.h"
#include "platform/TickClock.h"
#include "protocol/RolandFactory.h"
#include "unit/BlockRows.h"
#include "unit/Hex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace halyard::device {
namespace {

using test::bitsAt;
using test::mutableBitsAt;
using test::shownText;

// 13 envelopes with 10 items.
constexpr std::size_t kEnvelopeRowsPerZone = 130;
// 5 LFOs with 7 items.
constexpr std::size_t kLfoRowsPerZone = 35;
// A switch, a type and 16 parameters.
constexpr std::size_t kCosmRowsPerZone = 18;
// The base used for messages: a row at 2000 goes out with the address bytes 10 00 20 00.
constexpr std::uint32_t kTempPatch = 0x10000000;

std::string messageOf(const params::ParameterValue& parameter) {
    return test::messageAt(parameter, kTempPatch);
}

// Turns the zone index into the printed number, so ("PchEnv", 0) gives "PchEnv Z[1]: ". From index
// 9 on the prefix is one character longer, so code that cuts names must ask for its length per
// zone.
std::string zonePrefixOf(std::string_view block, int zone) {
    return std::string(block) + " Z[" + std::to_string(zone + 1) + "]: ";
}

// An address as a count of 7-bit address bytes, so that 20 7F and 21 00 are neighbours.
std::uint32_t position(std::uint32_t packed) {
    // 20 7F becomes 32 × 128 + 127 = 4223 and 21 00 becomes 33 × 128 = 4224. The masks drop the
    // top bit of a byte, so an illegal 20 80 would look the same as 20 00; callers that care have
    // to test those bits themselves.
    return ((packed >> 24U) & 0x7FU) << 21U | ((packed >> 16U) & 0x7FU) << 14U |
           ((packed >> 8U) & 0x7FU) << 7U | (packed & 0x7FU);
}

// What every row of these blocks shares, and rows lying one after another from `base` over `span`
// address bytes, with every address byte below 80.
void expectZoneLayout(const params::ParameterList& list, std::size_t count,
                      const std::string& prefix, std::uint32_t base, std::uint32_t span) {
    ASSERT_EQ(list.size(), count);
    // `next` is made from the base and the row sizes alone, not from the addresses found, so one
    // misplaced row does not move the expectation for the rows after it.
    std::uint32_t next = position(base);
    for (std::size_t row = 0; row < list.size(); ++row) {
        ASSERT_NE(list[row], nullptr) << "row " << row;
        const params::ParameterValueBits& p = bitsAt(list, row);
        // Needed next to the position check, because position would hide a set top bit.
        EXPECT_EQ(p.address() & 0x80808080U, 0U) << p.name();
        EXPECT_EQ(position(p.address()), next) << p.name();
        EXPECT_TRUE(p.name().starts_with(prefix)) << p.name();
        EXPECT_EQ(p.status(), params::kStatusSysEx) << p.name();
        EXPECT_EQ(p.flags(), 0) << p.name(); // the patch assembly marks them patch-relative
        EXPECT_EQ(p.step(), 1U) << p.name();
        EXPECT_EQ(p.label(), "") << p.name();
        next += p.size();
    }
    // The loop checks where rows start, so the size of the last row is covered only by this total.
    EXPECT_EQ(next, position(base) + span);
}

// Compares all but name and address, which differ on purpose between copies. Both rows must be
// untouched, since the intValue line is meant to compare defaults.
void expectSameShape(const params::ParameterValueBits& p, const params::ParameterValueBits& model) {
    EXPECT_EQ(p.size(), model.size()) << p.name();
    EXPECT_EQ(p.bitsPerByte(), model.bitsPerByte()) << p.name();
    EXPECT_EQ(p.minimum(), model.minimum()) << p.name();
    EXPECT_EQ(p.maximum(), model.maximum()) << p.name();
    EXPECT_EQ(p.intValue(), model.intValue()) << p.name();
    // Pointers from one device, so copies of a row must refer to the same display and not just to
    // equal ones.
    EXPECT_EQ(p.display(), model.display()) << p.name();
}

// A block stamped from one group of items: group g starts g × `span` bytes after the first group,
// repeats the first group's items, and names each item "<kind><g + 1> (<target>) <item>" with
// one target per group, different for every group.
void expectStampedGroups(const params::ParameterList& list, const std::string& prefix,
                         std::string_view kind, std::size_t groups, std::size_t items,
                         std::uint32_t span) {
    // Fatal, because the indexes below, up to groups × items − 1, rely on it.
    ASSERT_EQ(list.size(), groups * items);
    std::vector<std::string> itemTexts;
    std::set<std::string> targets;
    for (std::size_t group = 0; group < groups; ++group) {
        // For group 0 this is "PchEnv Z[1]: Env1 (". The space and the bracket after the number
        // matter: without them the text for envelope 1 would also match envelopes 10 to 13.
        const std::string lead = prefix + std::string(kind) + std::to_string(group + 1) + " (";
        std::string groupTarget;
        for (std::size_t item = 0; item < items; ++item) {
            const params::ParameterValueBits& p = bitsAt(list, group * items + item);
            // The row with the same item in the first group; for group 0 that is the row itself.
            const params::ParameterValueBits& model = bitsAt(list, item);
            const std::string name(p.name());
            ASSERT_TRUE(name.starts_with(lead)) << name;
            // Cuts the name at the first closing bracket followed by a space: "Osc1 Pitch" becomes
            // the target and "Attack Time" the item. A target that contained this pair of
            // characters would be cut short.
            const std::size_t close = name.find(") ", lead.size());
            ASSERT_NE(close, std::string::npos) << name;
            const std::string target = name.substr(lead.size(), close - lead.size());
            const std::string itemText = name.substr(close + 2);
            if (group == 0) {
                // Filled in group 0 before it is read. A fatal check leaves the whole function, so
                // later groups can count on one text per item.
                itemTexts.push_back(itemText);
            }
            if (item == 0) {
                // The first item sets the target of its group, and the check below holds the other
                // items to it.
                groupTarget = target;
                targets.insert(target);
            }
            EXPECT_EQ(target, groupTarget) << name;
            EXPECT_EQ(itemText, itemTexts[item]) << name;
            // Compared as positions, since plain subtraction is wrong across a carry: item 8 lies
            // at 20 0B in envelope 1 and at 21 00 in envelope 10, which is 4224 − 4107 = 117 = 9 ×
            // 13 bytes apart.
            EXPECT_EQ(position(p.address()) - position(model.address()), group * span) << name;
            expectSameShape(p, model);
        }
    }
    // A set drops duplicates, so two groups with the same target make it smaller than the number
    // of groups.
    EXPECT_EQ(targets.size(), groups);
}

struct RowExpectation {
    std::string_view name;
    // Relative to the patch and packed with one 7-bit byte in 8 bits, as in 0x2100; not the
    // running count that position returns.
    std::uint32_t address;
    std::uint8_t size, bits;
    std::uint32_t min, max, def;
    DisplaySlot display;
};

void expectRow(const RolandVSynthXT& device, const params::ParameterValueBits& p,
               const RowExpectation& e) {
    EXPECT_EQ(p.name(), e.name);
    EXPECT_EQ(p.address(), e.address) << p.name();
    EXPECT_EQ(p.size(), e.size) << p.name();
    EXPECT_EQ(p.bitsPerByte(), e.bits) << p.name();
    EXPECT_EQ(p.minimum(), e.min) << p.name();
    EXPECT_EQ(p.maximum(), e.max) << p.name();
    // Reads the default only while the row has not been set, so rows have to come here as built.
    EXPECT_EQ(p.intValue(), e.def) << p.name();
    EXPECT_EQ(p.display(), device.display(e.display)) << p.name();
}

// `shape` with its name and address filled in.
RowExpectation with(RowExpectation shape, std::string_view name, std::uint32_t address) {
    shape.name = name;
    shape.address = address;
    return shape;
}

struct ZoneRowCase {
    const char* what;
    // Counted from 0, so 15 goes with names that say Z[16].
    int zone;
    std::size_t row;
    RowExpectation expected;
};

class ZoneBlockTest : public ::testing::Test {
protected:
    // Declared ahead of device_ because device_ is constructed from it and destroyed before it.
    platform::ManualClock clock_;
    RolandVSynthXT device_{clock_};
};

// The three empty classes make three suites out of one fixture. GoogleTest builds a class from
// suite and test name, so RowsSitWhereTheInstrumentExpectsThem can be used once in each.
class ZoneEnvelopeBlockTest : public ZoneBlockTest {};
class ZoneLfoBlockTest : public ZoneBlockTest {};
class ZoneCosmBlockTest : public ZoneBlockTest {};

// ---------------------------------------------------------------------------------------------
// PchEnv

TEST_F(ZoneEnvelopeBlockTest, EveryZoneHas130RowsRunningFromItsBase) {
    for (int zone = 0; zone < 16; ++zone) {
        SCOPED_TRACE("zone " + std::to_string(zone + 1));
        const params::ParameterList list = buildPchEnv(device_, zone);
        // 169 bytes, 20 00 to 21 28 in zone 1, each zone 0x200 after the previous one.
        expectZoneLayout(list, kEnvelopeRowsPerZone, zonePrefixOf("PchEnv", zone),
                         0x2000U + static_cast<std::uint32_t>(zone) * 0x200U, 169);
    }
}

TEST_F(ZoneEnvelopeBlockTest, RowsSitWhereTheInstrumentExpectsThem) {
    // Each item's shape; the cases add the name and the address.
    const RowExpectation attack = {"", 0, 2, 4, 0, 144, 0, DisplaySlot::DisplayTimeNotes};
    // Ends at 127 and so fits one 7-bit byte, whereas the times run to 144 and need two bytes of 4
    // bits.
    const RowExpectation sustain = {"", 0, 1, 7, 0, 127, 0, DisplaySlot::None};
    const RowExpectation curve = {"", 0, 1, 3, 0, 7, 0, DisplaySlot::DisplayVelocityCurve};
    // Lies evenly around its default: 64 − 63 = 1 and 64 + 63 = 127. The value 0 is outside the
    // range.
    const RowExpectation sensitivity = {"", 0, 1, 7, 1, 127, 64, DisplaySlot::Display63n_63p};
    const RowExpectation keyfollow = {"", 0, 1, 7, 44, 84, 64, DisplaySlot::Display200n_200p};
    // An envelope takes 13 bytes, and item 7 starts 10 bytes into it. Row 97 is item 7 of envelope
    // 10, so it lies 9 × 13 + 10 = 127 bytes after the base, at 20 7F. The next row is at 128 and
    // must carry to 21 00. The cases stand on both sides of this step, in the first and in the
    // last zone.
    const ZoneRowCase cases[] = {
        {"zone 1 first row", 0, 0,
         with(attack, "PchEnv Z[1]: Env1 (Osc1 Pitch) Attack Time", 0x2000)},
        {"sustain is one 7-bit byte", 0, 2,
         with(sustain, "PchEnv Z[1]: Env1 (Osc1 Pitch) Sustain", 0x2004)},
        {"release time follows sustain", 0, 3,
         with(attack, "PchEnv Z[1]: Env1 (Osc1 Pitch) Release Time", 0x2005)},
        {"velocity curve has three bits", 0, 4,
         with(curve, "PchEnv Z[1]: Env1 (Osc1 Pitch) Velocity Curve", 0x2007)},
        {"velocity sensitivity starts centred", 0, 5,
         with(sensitivity, "PchEnv Z[1]: Env1 (Osc1 Pitch) Velocity Sensitivity", 0x2008)},
        {"time keyfollow 44 to 84", 0, 9,
         with(keyfollow, "PchEnv Z[1]: Env1 (Osc1 Pitch) Time Keyfollow", 0x200C)},
        {"envelope 2 right after envelope 1", 0, 10,
         with(attack, "PchEnv Z[1]: Env2 (Osc1 Tm/PW) Attack Time", 0x200D)},
        {"zone 1 envelope 10 just before the carry", 0, 97,
         with(sensitivity, "PchEnv Z[1]: Env10 (COSM1 Prm2) Decay Velocity Sensitivity", 0x207F)},
        {"zone 1 envelope 10 carries 20 7F to 21 00", 0, 98,
         with(sensitivity, "PchEnv Z[1]: Env10 (COSM1 Prm2) Release Velocity Sensitivity", 0x2100)},
        {"zone 1 envelope 10 after the carry", 0, 99,
         with(keyfollow, "PchEnv Z[1]: Env10 (COSM1 Prm2) Time Keyfollow", 0x2101)},
        {"envelope 11 starts at 21 02", 0, 100,
         with(attack, "PchEnv Z[1]: Env11 (COSM2 Prm1) Attack Time", 0x2102)},
        {"zone 1 last row", 0, 129,
         with(keyfollow, "PchEnv Z[1]: Env13 (TVA Level) Time Keyfollow", 0x2128)},
        {"zone 2 first row", 1, 0,
         with(attack, "PchEnv Z[2]: Env1 (Osc1 Pitch) Attack Time", 0x2200)},
        {"zone 3 first row", 2, 0,
         with(attack, "PchEnv Z[3]: Env1 (Osc1 Pitch) Attack Time", 0x2400)},
        {"zone 16 first row", 15, 0,
         with(attack, "PchEnv Z[16]: Env1 (Osc1 Pitch) Attack Time", 0x3E00)},
        {"zone 16 envelope 10 just before the carry", 15, 97,
         with(sensitivity, "PchEnv Z[16]: Env10 (COSM1 Prm2) Decay Velocity Sensitivity", 0x3E7F)},
        {"zone 16 envelope 10 carries 3E 7F to 3F 00", 15, 98,
         with(sensitivity, "PchEnv Z[16]: Env10 (COSM1 Prm2) Release Velocity Sensitivity",
              0x3F00)},
        {"zone 16 last row", 15, 129,
         with(keyfollow, "PchEnv Z[16]: Env13 (TVA Level) Time Keyfollow", 0x3F28)},
    };
    for (const ZoneRowCase& c : cases) {
        SCOPED_TRACE(c.what);
        const params::ParameterList list = buildPchEnv(device_, c.zone);
        ASSERT_EQ(list.size(), kEnvelopeRowsPerZone);
        expectRow(device_, bitsAt(list, c.row), c.expected);
    }
}

TEST_F(ZoneEnvelopeBlockTest, EveryEnvelopeRepeatsTheFirstOnesItemsWithItsOwnTarget) {
    // The first, a middle and the last zone, which covers zone numbers of one and of two digits.
    for (const int zone : {0, 6, 15}) {
        SCOPED_TRACE("zone " + std::to_string(zone + 1));
        const params::ParameterList list = buildPchEnv(device_, zone);
        // Three times of two bytes and seven single bytes give the 13 bytes from one envelope to
        // the next; the other 13 is the number of envelopes.
        expectStampedGroups(list, zonePrefixOf("PchEnv", zone), "Env", 13, 10, 13);
    }
}

struct TimeCase {
    const char* what;
    std::uint32_t value;
    const char* message;
    const char* shown; // null: not pinned here
};

TEST_F(ZoneEnvelopeBlockTest, AttackTimeSendsTwoFourBitBytesAndShowsNotesFrom128) {
    // The high 4 bits go first: 144 is 9 × 16, so 09 00, and 127 is 7 × 16 + 15, so 07 0F. The
    // values 127 and 128 stand on both sides of the change from plain numbers to note names.
    const TimeCase cases[] = {
        {"maximum 144", 144, "F0 41 10 00 53 12 10 00 20 00 09 00 47 F7", nullptr},
        {"128 is the first note value", 128, "F0 41 10 00 53 12 10 00 20 00 08 00 48 F7", "1/32"},
        {"127 is the last plain time", 127, "F0 41 10 00 53 12 10 00 20 00 07 0F 3A F7", "127"},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.what);
        params::ParameterList list = buildPchEnv(device_, 0);
        params::ParameterValueBits& attack = mutableBitsAt(list, 0);
        ASSERT_EQ(attack.name(), "PchEnv Z[1]: Env1 (Osc1 Pitch) Attack Time");
        // The range starts at 0 and ends at 144, so dividing by 144 gives the place of the wanted
        // value.
        attack.setNormalized(static_cast<float>(c.value) / 144.0F);
        // A quotient such as 127/144 is not exact in a float, so this makes sure that scaling back
        // lands on the value before the bytes are compared.
        ASSERT_EQ(attack.intValue(), c.value);
        EXPECT_EQ(messageOf(attack), c.message);
        // The catalogue may not be built yet.
        if (c.shown != nullptr && attack.display() != nullptr) {
            EXPECT_EQ(shownText(attack), c.shown);
        }
    }
}

// No value is set, so the message carries the default 64, or 40 in hex. The row lies 128 bytes
// after the zone base 3E 00; without the carry its address would end in 80, which a SysEx data
// byte cannot hold.
TEST_F(ZoneEnvelopeBlockTest, TheCarriedRowIsSentToTheCarriedAddress) {
    const params::ParameterList list = buildPchEnv(device_, 15);
    const params::ParameterValueBits& release = bitsAt(list, 98);
    ASSERT_EQ(release.name(), "PchEnv Z[16]: Env10 (COSM1 Prm2) Release Velocity Sensitivity");
    EXPECT_EQ(messageOf(release), "F0 41 10 00 53 12 10 00 3F 00 40 71 F7");
}

TEST_F(ZoneEnvelopeBlockTest, LongestNamesOfTheZoneBlocksAreBuiltWhole) {
    std::size_t longest = 0;
    // Kept apart because zone numbers of one digit make names a character shorter; the overall
    // maximum would hide a change there.
    std::size_t longestInZones1To9 = 0;
    std::vector<std::string> longestNames;
    // Feeds one block into the two maxima and collects the names that reach the overall one. It
    // has to see the blocks in zone order, as the checks on the first and last collected name
    // depend on that.
    auto visit = [&](const params::ParameterList& list, int zone) {
        for (const auto& parameter : list) {
            const std::size_t length = parameter->name().size();
            // Indexes 0 to 8 are zones 1 to 9, the ones printed with one digit.
            if (zone < 9 && length > longestInZones1To9) {
                longestInZones1To9 = length;
            }
            // A new maximum throws away the shorter names found so far. The name itself is added
            // by the next condition, which also picks up later names of equal length.
            if (length > longest) {
                longest = length;
                longestNames.clear();
            }
            if (length == longest) {
                // Makes a string of its own, because the list passed in is a temporary that is
                // gone after the call.
                longestNames.emplace_back(parameter->name());
            }
        }
    };
    for (int zone = 0; zone < 16; ++zone) {
        visit(buildPchEnv(device_, zone), zone);
        visit(buildPchLFO(device_, zone), zone);
        visit(buildPchCOSM(device_, zone, "PchCOSM1", 0x5000), zone);
        visit(buildPchCOSM(device_, zone, "PchCOSM2", 0x6000), zone);
    }
    // The zone 10 name checked below has 14 characters up to the envelope, 19 for "Env3 (Osc1
    // Fr/Fat) " and 28 for the item, 61 in all. With a one-digit zone that is 60.
    EXPECT_EQ(longestInZones1To9, 60U);
    EXPECT_EQ(longest, 61U);
    // "Release Velocity Sensitivity" of envelopes 3, 7, 10, 11 and 12 in zones 10 to 16.
    ASSERT_EQ(longestNames.size(), 35U);
    EXPECT_EQ(longestNames.front(),
              "PchEnv Z[10]: Env3 (Osc1 Fr/Fat) Release Velocity Sensitivity");
    EXPECT_EQ(longestNames.back(), "PchEnv Z[16]: Env12 (COSM2 Prm2) Release Velocity Sensitivity");
    EXPECT_NE(std::find(longestNames.begin(), longestNames.end(),
                        "PchEnv Z[10]: Env10 (COSM1 Prm2) Release Velocity Sensitivity"),
              longestNames.end());
}

// ---------------------------------------------------------------------------------------------
// PchLFO

TEST_F(ZoneLfoBlockTest, EveryZoneHas35RowsRunningFromItsBase) {
    for (int zone = 0; zone < 16; ++zone) {
        SCOPED_TRACE("zone " + std::to_string(zone + 1));
        const params::ParameterList list = buildPchLFO(device_, zone);
        expectZoneLayout(list, kLfoRowsPerZone, zonePrefixOf("PchLFO", zone),
                         0x4000U + static_cast<std::uint32_t>(zone) * 0x100U, 40);
    }
}

TEST_F(ZoneLfoBlockTest, RowsSitWhereTheInstrumentExpectsThem) {
    // Each item's shape; the cases add the name and the address.
    const RowExpectation waveform = {"", 0, 1, 3, 0, 7, 0, DisplaySlot::DisplayLFOWaveform};
    const RowExpectation rate = {"", 0, 2, 4, 0, 144, 0, DisplaySlot::DisplayTimeNotes};
    const RowExpectation offset = {"", 0, 1, 3, 0, 4, 0, DisplaySlot::DisplayLFOOffset};
    const RowExpectation delay = {"", 0, 1, 7, 0, 127, 0, DisplaySlot::None};
    // Has the range 0 to 3 in two bits, which together with the display sets it apart from the
    // other item of the same name.
    const RowExpectation fadeMode = {"", 0, 1, 2, 0, 3, 0, DisplaySlot::DisplayLFOFadeMode};
    const RowExpectation keySync = {"", 0, 1, 1, 0, 1, 0, DisplaySlot::DisplayOffOn};
    // Rows go on by 7 from one LFO to the next but addresses by 8, since the rate takes two bytes.
    // LFO 5 therefore starts at row 4 × 7 = 28 and at address 40 20, as 4 × 8 is 32.
    const ZoneRowCase cases[] = {
        {"zone 1 first row", 0, 0, with(waveform, "PchLFO Z[1]: LFO1 (Osc1) Waveform", 0x4000)},
        {"rate takes two 4-bit bytes", 0, 1, with(rate, "PchLFO Z[1]: LFO1 (Osc1) Rate", 0x4001)},
        {"the offset", 0, 2, with(offset, "PchLFO Z[1]: LFO1 (Osc1) Offset", 0x4003)},
        {"delay time has no display", 0, 3,
         with(delay, "PchLFO Z[1]: LFO1 (Osc1) Delay Time", 0x4004)},
        {"the fade mode, also named Offset", 0, 4,
         with(fadeMode, "PchLFO Z[1]: LFO1 (Osc1) Offset", 0x4005)},
        {"key sync ends LFO 1", 0, 6, with(keySync, "PchLFO Z[1]: LFO1 (Osc1) Key Sync", 0x4007)},
        {"LFO 2 starts at 40 08", 0, 7,
         with(waveform, "PchLFO Z[1]: LFO2 (Osc2) Waveform", 0x4008)},
        {"LFO 5 starts at zone base + 20", 0, 28,
         with(waveform, "PchLFO Z[1]: LFO5 (TVA) Waveform", 0x4020)},
        {"zone 3 first row", 2, 0, with(waveform, "PchLFO Z[3]: LFO1 (Osc1) Waveform", 0x4200)},
        {"zone 16 first row", 15, 0, with(waveform, "PchLFO Z[16]: LFO1 (Osc1) Waveform", 0x4F00)},
        {"zone 16 last row", 15, 34, with(keySync, "PchLFO Z[16]: LFO5 (TVA) Key Sync", 0x4F27)},
    };
    for (const ZoneRowCase& c : cases) {
        SCOPED_TRACE(c.what);
        const params::ParameterList list = buildPchLFO(device_, c.zone);
        ASSERT_EQ(list.size(), kLfoRowsPerZone);
        expectRow(device_, bitsAt(list, c.row), c.expected);
    }
}

TEST_F(ZoneLfoBlockTest, EveryLfoRepeatsTheFirstOnesItemsWithItsOwnTarget) {
    for (const int zone : {0, 15}) {
        SCOPED_TRACE("zone " + std::to_string(zone + 1));
        const params::ParameterList list = buildPchLFO(device_, zone);
        // 5 groups with 7 items, 8 address bytes apart.
        expectStampedGroups(list, zonePrefixOf("PchLFO", zone), "LFO", 5, 7, 8);
    }
}

struct OffsetCase {
    const char* what;
    std::size_t row;
    DisplaySlot display;
    const char* message;
    const char* shown;
};

// Two rows of an LFO have the same name, so a search by name cannot tell them apart. The cases go
// by row index and use the display, the address and the text to make sure which one they hold.
TEST_F(ZoneLfoBlockTest, TheTwoOffsetItemsAreSeparateSettings) {
    const OffsetCase cases[] = {
        {"item 2, the offset", 2, DisplaySlot::DisplayLFOOffset,
         "F0 41 10 00 53 12 10 00 40 03 02 2B F7", "+0"},
        {"item 4, the fade mode", 4, DisplaySlot::DisplayLFOFadeMode,
         "F0 41 10 00 53 12 10 00 40 05 02 29 F7", "Off-In"},
    };
    for (const OffsetCase& c : cases) {
        SCOPED_TRACE(c.what);
        params::ParameterList list = buildPchLFO(device_, 0);
        params::ParameterValueBits& offset = mutableBitsAt(list, c.row);
        ASSERT_EQ(offset.name(), "PchLFO Z[1]: LFO1 (Osc1) Offset");
        // The name check passes for both rows, so it takes the display to tell which of them this
        // is.
        EXPECT_EQ(offset.display(), device_.display(c.display));
        // One half gives 2 in both rows: exactly 2 in the range 0 to 4, and 1.5 rounded up in the
        // range 0 to 3.
        offset.setNormalized(0.5F);
        EXPECT_EQ(offset.intValue(), 2U);
        EXPECT_EQ(messageOf(offset), c.message);
        // The catalogue may not be built yet.
        if (offset.display() != nullptr) {
            EXPECT_EQ(shownText(offset), c.shown);
        }
        // The other "Offset" keeps its own value.
        EXPECT_EQ(bitsAt(list, 6 - c.row).intValue(), 0U);
    }
    // Both items are named "Offset" in every LFO, at different addresses.
    const params::ParameterList list = buildPchLFO(device_, 9);
    for (std::size_t lfo = 0; lfo < 5; ++lfo) {
        // Rows 2 and 4 of a 7-row group. The one-byte delay time lies between them, hence the
        // distance of 2 in the address.
        const params::ParameterValueBits& offset = bitsAt(list, 7 * lfo + 2);
        const params::ParameterValueBits& fadeMode = bitsAt(list, 7 * lfo + 4);
        EXPECT_TRUE(offset.name().ends_with(") Offset")) << offset.name();
        EXPECT_EQ(fadeMode.name(), offset.name());
        EXPECT_EQ(fadeMode.address(), offset.address() + 2) << offset.name();
    }
}

// ---------------------------------------------------------------------------------------------
// PchCOSM1 and PchCOSM2

struct CosmBlock {
    std::string_view name;
    // Where zone 1 of the block starts within the patch; a zone adds 0x100.
    std::uint32_t offset;
};

constexpr CosmBlock kCosmBlocks[] = {{"PchCOSM1", 0x5000}, {"PchCOSM2", 0x6000}};

TEST_F(ZoneCosmBlockTest, BothBlocksHave18RowsInEveryZone) {
    for (const CosmBlock& block : kCosmBlocks) {
        for (int zone = 0; zone < 16; ++zone) {
            SCOPED_TRACE(std::string(block.name) + " zone " + std::to_string(zone + 1));
            const params::ParameterList list =
                buildPchCOSM(device_, zone, block.name, block.offset);
            // Two single bytes and 16 parameters of four bytes make 66. That is well below the 128
            // bytes of a zone step, so there is no carry here either.
            expectZoneLayout(list, kCosmRowsPerZone, zonePrefixOf(block.name, zone),
                             block.offset + static_cast<std::uint32_t>(zone) * 0x100U, 66);
        }
    }
}

struct CosmRowCase {
    const char* what;
    CosmBlock block;
    int zone;
    std::size_t row;
    RowExpectation expected;
};

TEST_F(ZoneCosmBlockTest, RowsSitWhereTheInstrumentExpectsThem) {
    // Each row's shape; the cases add the name and the address.
    const RowExpectation cosmSwitch = {"", 0, 1, 1, 0, 1, 0, DisplaySlot::DisplayBypassOn};
    // 17 values, 0 to 16, which is one more than four bits can hold.
    const RowExpectation type = {"", 0, 1, 5, 0, 16, 0, DisplaySlot::None};
    const RowExpectation parameter = {"",    0,     4,     7,
                                      12768, 52768, 32768, DisplaySlot::Display20000n_20000p};
    const CosmBlock cosm1 = kCosmBlocks[0];
    const CosmBlock cosm2 = kCosmBlocks[1];
    // COSM parameter n is row n + 1 and starts 2 + 4 × (n − 1) bytes after the zone base. For n =
    // 16 that is row 17 at 62, or 3E in hex, the last row of a zone.
    const CosmRowCase cases[] = {
        {"zone 1 switch", cosm1, 0, 0, with(cosmSwitch, "PchCOSM1 Z[1]: COSM Switch", 0x5000)},
        {"zone 1 type", cosm1, 0, 1, with(type, "PchCOSM1 Z[1]: COSM Type", 0x5001)},
        {"first parameter", cosm1, 0, 2,
         with(parameter, "PchCOSM1 Z[1]: COSM Parameter 1", 0x5002)},
        {"second parameter four bytes on", cosm1, 0, 3,
         with(parameter, "PchCOSM1 Z[1]: COSM Parameter 2", 0x5006)},
        {"zone 1 last row", cosm1, 0, 17,
         with(parameter, "PchCOSM1 Z[1]: COSM Parameter 16", 0x503E)},
        {"PchCOSM1 zone 16 last row", cosm1, 15, 17,
         with(parameter, "PchCOSM1 Z[16]: COSM Parameter 16", 0x5F3E)},
        {"PchCOSM2 zone 1 first row", cosm2, 0, 0,
         with(cosmSwitch, "PchCOSM2 Z[1]: COSM Switch", 0x6000)},
        {"PchCOSM2 zone 4 first parameter", cosm2, 3, 2,
         with(parameter, "PchCOSM2 Z[4]: COSM Parameter 1", 0x6302)},
        {"PchCOSM2 zone 16 first row", cosm2, 15, 0,
         with(cosmSwitch, "PchCOSM2 Z[16]: COSM Switch", 0x6F00)},
        {"PchCOSM2 zone 16 last row", cosm2, 15, 17,
         with(parameter, "PchCOSM2 Z[16]: COSM Parameter 16", 0x6F3E)},
    };
    for (const CosmRowCase& c : cases) {
        SCOPED_TRACE(c.what);
        const params::ParameterList list =
            buildPchCOSM(device_, c.zone, c.block.name, c.block.offset);
        ASSERT_EQ(list.size(), kCosmRowsPerZone);
        expectRow(device_, bitsAt(list, c.row), c.expected);
    }
}

TEST_F(ZoneCosmBlockTest, TheTwoBlocksDifferOnlyInNameAndThirdAddressByte) {
    for (int zone = 0; zone < 16; ++zone) {
        SCOPED_TRACE("zone " + std::to_string(zone + 1));
        const params::ParameterList one = buildPchCOSM(device_, zone, "PchCOSM1", 0x5000);
        const params::ParameterList two = buildPchCOSM(device_, zone, "PchCOSM2", 0x6000);
        ASSERT_EQ(one.size(), kCosmRowsPerZone);
        ASSERT_EQ(two.size(), kCosmRowsPerZone);
        // One length serves both blocks, since their names are equally long. It is taken anew per
        // zone because zones 10 to 16 add a digit.
        const std::size_t prefixLength = zonePrefixOf("PchCOSM1", zone).size();
        for (std::size_t row = 0; row < kCosmRowsPerZone; ++row) {
            const params::ParameterValueBits& p = bitsAt(two, row);
            const params::ParameterValueBits& model = bitsAt(one, row);
            EXPECT_EQ(p.name().substr(prefixLength), model.name().substr(prefixLength)) << p.name();
            // Adds 10 in hex to the third address byte, 50 to 60 for zone 1. The highest result,
            // 6F, stays below 80, so plain addition is enough and no 7-bit carry is needed.
            EXPECT_EQ(p.address(), model.address() + 0x1000U) << p.name();
            expectSameShape(p, model);
        }
    }
}

struct CosmValueCase {
    const char* what;
    float normalized;
    std::uint32_t value;
    const char* message;
    const char* shown;
};

TEST_F(ZoneCosmBlockTest, ParametersSendFourSevenBitBytes) {
    // The value is cut into 7-bit groups, highest first: 52768 = 3 × 16384 + 28 × 128 + 32 gives
    // 00 03 1C 20. The shown number is the value minus 32768. In the minimum case address and
    // value bytes already add up to 384 = 3 × 128, so the closing byte must be 00 and not 80,
    // which is no legal data byte.
    const CosmValueCase cases[] = {
        {"minimum 12768", 0.0F, 12768, "F0 41 10 00 53 12 10 00 6F 3E 00 00 63 60 00 F7", "-20000"},
        {"default 32768", 0.5F, 32768, "F0 41 10 00 53 12 10 00 6F 3E 00 02 00 00 41 F7", "+0"},
        {"maximum 52768", 1.0F, 52768, "F0 41 10 00 53 12 10 00 6F 3E 00 03 1C 20 04 F7", "+20000"},
    };
    for (const CosmValueCase& c : cases) {
        SCOPED_TRACE(c.what);
        params::ParameterList list = buildPchCOSM(device_, 15, "PchCOSM2", 0x6000);
        // The last row of the last zone of PchCOSM2, at 6F 3E, the highest address in these
        // blocks.
        params::ParameterValueBits& p = mutableBitsAt(list, 17);
        ASSERT_EQ(p.name(), "PchCOSM2 Z[16]: COSM Parameter 16");
        p.setNormalized(c.normalized);
        // Fatal, so a wrong scaling is not reported a second time as wrong message bytes.
        ASSERT_EQ(p.intValue(), c.value);
        EXPECT_EQ(messageOf(p), c.message);
        // The catalogue may not be built yet.
        if (p.display() != nullptr) {
            EXPECT_EQ(shownText(p), c.shown);
        }
    }
}

} // namespace
} // namespace halyard::device
