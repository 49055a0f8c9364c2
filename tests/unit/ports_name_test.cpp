/*
 * Checks how a port is chosen from a list of names by the text a user gives, and the words shown
 * for the result of opening one. The search returns a position in the list, or nothing. Both tests
 * use fixed data and need no MIDI system.
 */
#include "ports/MidiPorts.h"
#include "ports/PortName.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace halyard::ports {
namespace {

TEST(PortNameTest, FindsByWholeNameFirstThenByPartIgnoringCase) {
    const std::vector<std::string> names = {
        "system:midi_playback_1",
        "V-Synth XT:MIDI in",
        "UM-ONE:UM-ONE MIDI 1 20:0",
        "um-one",
    };
    struct Case {
        const char* what;
        const char* wanted;
        std::optional<std::size_t> expected;
    };
    // "UM-ONE" is also part of the name at position 2, yet position 3 is expected because whole
    // names are tried over the full list before parts. Empty text needs its own rule, since it is
    // contained in every name.
    const Case cases[] = {
        {"whole name", "V-Synth XT:MIDI in", 1},
        {"whole name in another case", "v-synth xt:midi IN", 1},
        {"part of a name", "synth", 1},
        {"a whole name beats an earlier partial match", "UM-ONE", 3},
        {"the first of several partial matches", "midi", 0},
        {"part that spans the client and port", "xt:midi", 1},
        {"no match", "Juno", std::nullopt},
        {"empty names no port", "", std::nullopt},
        {"blanks name no port", "  \t", std::nullopt},
        {"longer than every name", "V-Synth XT:MIDI in and more", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(findPort(names, c.wanted), c.expected);
    }
    EXPECT_EQ(findPort({}, "midi"), std::nullopt);
}

TEST(PortNameTest, EveryStatusHasItsOwnText) {
    EXPECT_STREQ(describe(OpenStatus::Open), "open");
    EXPECT_STREQ(describe(OpenStatus::NoSuchPort), "no such port");
    EXPECT_STREQ(describe(OpenStatus::Busy), "busy");
    EXPECT_STREQ(describe(OpenStatus::Error), "error");
}

} // namespace
} // namespace halyard::ports
