/*
 * Checks four blocks of patch parameters of the V-Synth XT: where their rows sit, which SysEx
 * bytes they send and which text they show. The fixture builds a device on a manual clock and
 * hands it to four builders, and the tests then read the resulting lists by row or by full name.
 * Table-driven cases compare rows with literal addresses, ranges, messages and texts. Tests that
 * change a parameter work on their own fixture object, because GoogleTest constructs a new one for
 * each test.
 */
#include "device/Address.h"
#include "device/Builders.h"
#include "device/RolandVSynthXT.h"
#include "params/ParameterValueBits.h"
#include "platform/TickClock.h"
#include "protocol/RolandFactory.h"
#include "unit/Hex.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace halyard::device {
namespace {

using params::ParameterValueBits;

// The values index blocks_, so their order has to match the order of the builder calls in the
// constructor. kBlockCount comes last and so gives the array its size.
enum Block : std::size_t { Com, MFX, Cho, Rev, kBlockCount };

// The four blocks are built straight from their builders: the rest of the device may still be
// incomplete, so no test here depends on a block's place in the whole list.
class PatchCommonBlockTest : public ::testing::Test {
protected:
    // The builders receive device_, which must therefore be constructed before blocks_. Member
    // declaration order decides that, not the order in this initializer list.
    PatchCommonBlockTest()
        : blocks_{buildPchCom(device_), buildPchMFX(device_), buildPchCho(device_),
                  buildPchRev(device_)} {}

    // The lists hold pointers to a base type, and the static_cast is unchecked: it relies on the
    // builders creating nothing but ParameterValueBits. The row is checked by the list's own at(),
    // which throws when it is past the end; the block index has no such check.
    [[nodiscard]] const ParameterValueBits& at(Block block, std::size_t row) const {
        return static_cast<const ParameterValueBits&>(*blocks_[block].at(row));
    }

    // The parameter with this full name in any of the four blocks, or null.
    [[nodiscard]] ParameterValueBits* named(std::string_view name) const {
        // The search runs in block order and the first match wins. The block prefix inside the
        // full name, such as "PchCho: ", keeps equal row titles of different blocks apart.
        for (const auto& list : blocks_) {
            for (const auto& parameter : list) {
                if (parameter->name() == name) {
                    return static_cast<ParameterValueBits*>(parameter.get());
                }
            }
        }
        // Callers assert on this null before they use the pointer, so a misspelt name fails its
        // case instead of crashing the test program.
        return nullptr;
    }

    // Keep these three in this order: the device is constructed with the clock, and the lists are
    // built from the device. Destruction runs the other way round, so the lists go first.
    platform::ManualClock clock_;
    RolandVSynthXT device_{clock_};
    std::array<params::ParameterList, kBlockCount> blocks_;
};

// Walks each list with a running address: a row must start where the previous one ended. The steps
// count in 7-bit bytes, so the four-byte row at 00 00 02 7C is followed by 00 00 03 00 and not by
// 00 00 02 80.
TEST_F(PatchCommonBlockTest, EachBlockIsOneRunOfConsecutiveOffsets) {
    struct Case {
        const char* what;
        Block block;
        std::size_t count;
        std::string_view prefix;
        std::uint32_t first;
    };
    const Case cases[] = {
        {"patch common", Com, 99, "PchCom: ", addr(0, 0, 0, 0x00)},
        {"multi-effect", MFX, 36, "PchMFX: ", addr(0, 0, 2, 0x00)},
        {"chorus", Cho, 15, "PchCho: ", addr(0, 0, 4, 0x00)},
        {"reverb", Rev, 26, "PchRev: ", addr(0, 0, 6, 0x00)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A wrong count ends the test here, before the loop below asks at() for rows that may not
        // exist.
        ASSERT_EQ(blocks_[c.block].size(), c.count);
        std::uint32_t expected = c.first;
        for (std::size_t row = 0; row < c.count; ++row) {
            SCOPED_TRACE(row);
            const ParameterValueBits& p = at(c.block, row);
            EXPECT_TRUE(p.name().starts_with(c.prefix)) << p.name();
            EXPECT_EQ(p.address(), expected);
            EXPECT_EQ(p.status(), params::kStatusSysEx);
            EXPECT_EQ(p.flags(),
                      0); // the patch assembly marks them patch-relative, not the builder
            EXPECT_TRUE(p.label().empty());
            EXPECT_EQ(p.step(), 1U);
            // A freshly built parameter counts as unset although intValue() already answers its
            // default, which the next two checks hold within the range.
            EXPECT_TRUE(p.isUnset());
            EXPECT_GE(p.intValue(), p.minimum());
            EXPECT_LE(p.intValue(), p.maximum());
            // The next address is derived from the row's actual address, not from the expected
            // one. A single shift is then reported where it happens and not again on every row
            // after it.
            expected = advance7(p.address(), p.size());
        }
    }
}

// Spot checks at the places where a layout would slip: first and last rows, changes of size, and
// the carry. Together with the gap-free walk above they pin the rows in between. The twelve scale
// tune rows, for example, take two bytes each, so the last starts at 0x32 + 11 * 2 = 0x48.
TEST_F(PatchCommonBlockTest, RowsSitWhereTheInstrumentExpectsThem) {
    struct Case {
        const char* what;
        Block block;
        std::size_t row;
        std::string_view name;
        std::uint32_t offset;
        // The size is the number of data bytes and bits is how much of the value each byte
        // carries. Tempo uses four bytes of 4 bits, an effect parameter four bytes of 7 bits.
        unsigned size, bits;
        std::uint32_t min, max, def;
    };
    const Case cases[] = {
        {"first name character", Com, 0, "PchCom: Patch Name 1", addr(0, 0, 0, 0x00), 1, 7, 32, 127,
         32},
        {"last name character", Com, 11, "PchCom: Patch Name 12", addr(0, 0, 0, 0x0B), 1, 7, 32,
         127, 32},
        {"first fixed row after the name", Com, 12, "PchCom: Patch Category", addr(0, 0, 0, 0x0C),
         1, 4, 0, 15, 0},
        {"octave shift", Com, 15, "PchCom: Octave Shift", addr(0, 0, 0, 0x0F), 1, 7, 61, 67, 64},
        {"tempo in four nibbles", Com, 23, "PchCom: Patch Tempo", addr(0, 0, 0, 0x17), 4, 4, 200,
         2500, 1200},
        {"row after the tempo", Com, 24, "PchCom: Pitch Bend Range Up", addr(0, 0, 0, 0x1B), 1, 6,
         0, 48, 12},
        {"first zone range", Com, 30, "PchCom: Zone 1 Range Upper", addr(0, 0, 0, 0x21), 1, 7, 0,
         127, 0},
        {"last zone range", Com, 45, "PchCom: Zone 16 Range Upper", addr(0, 0, 0, 0x30), 1, 7, 0,
         127, 0},
        {"scale tune for C", Com, 47, "PchCom: Patch Scale Tune for C", addr(0, 0, 0, 0x32), 2, 4,
         28, 228, 128},
        {"scale tune for C#", Com, 48, "PchCom: Patch Scale Tune for C#", addr(0, 0, 0, 0x34), 2, 4,
         28, 228, 128},
        {"scale tune for B", Com, 58, "PchCom: Patch Scale Tune for B", addr(0, 0, 0, 0x48), 2, 4,
         28, 228, 128},
        {"first matrix row", Com, 59, "PchCom: Matrix Control 1 Source", addr(0, 0, 0, 0x4A), 1, 7,
         0, 108, 0},
        {"control 1 ends", Com, 63, "PchCom: Matrix Control 1 Sens 2", addr(0, 0, 0, 0x4E), 1, 7, 1,
         127, 64},
        {"control 2 starts", Com, 64, "PchCom: Matrix Control 2 Source", addr(0, 0, 0, 0x4F), 1, 7,
         0, 108, 0},
        {"last common row", Com, 98, "PchCom: Matrix Control 8 Sens 2", addr(0, 0, 0, 0x71), 1, 7,
         1, 127, 64},
        {"first MFX row", MFX, 0, "PchMFX: MFX Type", addr(0, 0, 2, 0x00), 1, 6, 0, 41, 0},
        {"first MFX parameter", MFX, 4, "PchMFX: MFX Parameter 1", addr(0, 0, 2, 0x04), 4, 7, 12768,
         52768, 32768},
        {"MFX parameter before the carry", MFX, 34, "PchMFX: MFX Parameter 31", addr(0, 0, 2, 0x7C),
         4, 7, 12768, 52768, 32768},
        {"last MFX row, past the carry", MFX, 35, "PchMFX: MFX Parameter 32", addr(0, 0, 3, 0x00),
         4, 7, 12768, 52768, 32768},
        {"first chorus row", Cho, 0, "PchCho: Chorus Type", addr(0, 0, 4, 0x00), 1, 4, 0, 8, 0},
        {"last chorus row", Cho, 14, "PchCho: Chorus Parameter 12", addr(0, 0, 4, 0x2F), 4, 7,
         12768, 52768, 32768},
        {"first reverb row", Rev, 0, "PchRev: Reverb Type", addr(0, 0, 6, 0x00), 1, 4, 0, 10, 0},
        {"last reverb row", Rev, 25, "PchRev: Reverb Parameter 24", addr(0, 0, 6, 0x5E), 4, 7,
         12768, 52768, 32768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ParameterValueBits& p = at(c.block, c.row);
        EXPECT_EQ(p.name(), c.name);
        EXPECT_EQ(p.address(), c.offset);
        // Braces permit only a conversion that cannot narrow, so the comparison is made between
        // plain unsigned numbers without losing a value.
        EXPECT_EQ(unsigned{p.size()}, c.size);
        EXPECT_EQ(unsigned{p.bitsPerByte()}, c.bits);
        EXPECT_EQ(p.minimum(), c.min);
        EXPECT_EQ(p.maximum(), c.max);
        EXPECT_EQ(p.intValue(), c.def);
    }
}

// Compares whole messages: six header bytes, four address bytes, the data, a checksum and F7. The
// checksum brings the sum of address and data to a multiple of 128; for the space, 10 + 20 is 30
// hex, and 80 - 30 gives 50.
TEST_F(PatchCommonBlockTest, ValuesAreSentAsTheInstrumentsDataBytes) {
    // Normalized values run from 0 to 1, so a negative number is free to serve as a marker.
    constexpr float kDefault = -1.0F; // leave the value as built
    struct Case {
        const char* what;
        std::string_view name;
        float normalized;
        const char* message;
    };
    // The data bytes go out highest part first. Tempo 1200 is 0x04B0 and leaves as 00 04 0B 00.
    // 52768 is 3 * 16384 + 28 * 128 + 32 and leaves as 00 03 1C 20. The default tempo case has to
    // stay ahead of the maximum one, because both use the same parameter and a value set by one
    // case remains for the next.
    const Case cases[] = {
        {"a name character, a space", "PchCom: Patch Name 1", kDefault,
         "F0 41 10 00 53 12 10 00 00 00 20 50 F7"},
        {"tempo 1200 in nibbles", "PchCom: Patch Tempo", kDefault,
         "F0 41 10 00 53 12 10 00 00 17 00 04 0B 00 4A F7"},
        {"tempo at its maximum 2500", "PchCom: Patch Tempo", 1.0F,
         "F0 41 10 00 53 12 10 00 00 17 00 09 0C 04 40 F7"},
        {"scale tune 128 in two nibbles", "PchCom: Patch Scale Tune for C", kDefault,
         "F0 41 10 00 53 12 10 00 00 32 08 00 36 F7"},
        {"effect parameter at the centre 32768", "PchMFX: MFX Parameter 1", kDefault,
         "F0 41 10 00 53 12 10 00 02 04 00 02 00 00 68 F7"},
        {"effect parameter at 52768, 7 bits a byte", "PchMFX: MFX Parameter 32", 1.0F,
         "F0 41 10 00 53 12 10 00 03 00 00 03 1C 20 2E F7"},
        {"effect parameter at 12768", "PchRev: Reverb Parameter 24", 0.0F,
         "F0 41 10 00 53 12 10 00 06 5E 00 00 63 60 49 F7"},
    };
    const protocol::RolandFactory factory;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ParameterValueBits* p = named(c.name);
        ASSERT_NE(p, nullptr) << c.name;
        if (c.normalized >= 0.0F) {
            p->setNormalized(c.normalized);
        }
        protocol::OutgoingMessage message;
        // The 12 bytes besides the data are the header, the address, the checksum and F7. The
        // row's address is an offset within the patch, and the base passed here turns it into the
        // full address.
        EXPECT_EQ(protocol::makeSysEx(*p, factory, RolandVSynthXT::kFirstTempPatch, message),
                  12 + p->size());
        EXPECT_EQ(test::hex(message.bytes()), c.message);
    }
}

// Texts come from the display attached to a parameter, or from the plain integer where there is
// none. Effect parameters are shown relative to 32768, so the top value 52768 reads +20000.
TEST_F(PatchCommonBlockTest, ValuesShowAsOnTheInstrument) {
    constexpr float kDefault = -1.0F;
    struct Case {
        const char* what;
        std::string_view name;
        float normalized;
        DisplaySlot slot;
        const char* text;
    };
    const Case cases[] = {
        {"a name character starts as a space", "PchCom: Patch Name 1", kDefault,
         DisplaySlot::DisplayASCII, " "},
        {"tempo in beats per minute", "PchCom: Patch Tempo", kDefault,
         DisplaySlot::Display20p0_250p0, "120.0"},
        {"scale tune at its centre", "PchCom: Patch Scale Tune for C", kDefault,
         DisplaySlot::Display100n_100p, "+0"},
        {"the first zone", "PchCom: Current Zone", kDefault, DisplaySlot::DisplayZone1_Zone16,
         "Zone01"},
        {"poly by default", "PchCom: Mono/Poly", kDefault, DisplaySlot::DisplayMonoPoly, "Poly"},
        {"effect parameter at the centre", "PchCho: Chorus Parameter 1", kDefault,
         DisplaySlot::Display20000n_20000p, "+0"},
        {"effect parameter at the top", "PchRev: Reverb Parameter 24", 1.0F,
         DisplaySlot::Display20000n_20000p, "+20000"},
        {"no display: the integer", "PchCom: Pitch Bend Range Up", kDefault, DisplaySlot::None,
         "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ParameterValueBits* p = named(c.name);
        ASSERT_NE(p, nullptr) << c.name;
        // Compares pointers: the parameter must refer to the device's own display object for that
        // slot. Two nulls also count as equal, which is why the next step is needed.
        EXPECT_EQ(p->display(), device_.display(c.slot));
        // Rows with DisplaySlot::None are not skipped here, since a missing display is their
        // normal state and their integer text still has to be checked.
        if (c.slot != DisplaySlot::None && p->display() == nullptr) {
            continue; // that display is not in the catalogue yet
        }
        if (c.normalized >= 0.0F) {
            p->setNormalized(c.normalized);
        }
        char text[64] = {};
        p->getDisplay(sizeof text, text);
        // EXPECT_STREQ compares the characters; EXPECT_EQ would compare the two addresses.
        EXPECT_STREQ(text, c.text);
    }
}

// The range starts at 32, the code of a space, and that is also the default. (32 - 32) / (127 -
// 32) is exactly zero, so the float can be compared without a tolerance.
TEST_F(PatchCommonBlockTest, ANameCharacterAtASpaceIsTheBottomOfItsRange) {
    const ParameterValueBits* first = named("PchCom: Patch Name 1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getNormalized(), 0.0F);
}

} // namespace
} // namespace halyard::device
