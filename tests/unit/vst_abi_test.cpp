/*
 * Checks two layout rules of the VST 2 interface that both sides must share: how four characters
 * are packed into one number, and how many bytes an events record takes for a given number of
 * events.
 */
#include "vst/VstAbi.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace halyard::vst {
namespace {

TEST(VstAbi, FourCharIdPutsTheFirstCharacterInTheMostSignificantByte) {
    struct Case {
        const char* what;
        std::int32_t packed;
        std::int32_t expected;
    };
    // V, s, t and P are 56, 73, 74 and 50 in ASCII, and appear in that order from the top byte
    // down.
    const Case cases[] = {
        {"the record's magic", fourCharId("VstP"), 0x56737450},
        {"the plug-in's id", fourCharId("HLYD"), 0x484C5944},
        // "\360" is the byte F0; an octal escape stops after three digits, a hex one does not.
        {"a top bit set wraps to a negative number", fourCharId("\360ABC"),
         static_cast<std::int32_t>(0xF0414243U)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.packed, c.expected);
    }
    EXPECT_EQ(kEffectMagic, 0x56737450);
}

TEST(VstAbi, EventsRecordNeverHasRoomForFewerThanTwoPointers) {
    const std::size_t header = offsetof(VstEvents, events);
    struct Case {
        const char* what;
        std::size_t count;
        std::size_t expected;
    };
    // The record is declared with two pointers, so smaller counts still take its full size. Larger
    // ones take the header plus one pointer per event.
    const Case cases[] = {
        {"empty", 0, sizeof(VstEvents)},
        {"one event", 1, sizeof(VstEvents)},
        {"the declared two", 2, sizeof(VstEvents)},
        {"a full ring of 255 events", 255, header + 255 * sizeof(VstEvent*)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(vstEventsByteSize(c.count), c.expected);
    }
}

} // namespace
} // namespace halyard::vst
