#include "ports/MidiPorts.h"
#include "unit/FakePorts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace halyard::ports {
namespace {

// What a tool says when a port does not open: what is missing, in words one can act on.
TEST(OpenFailureTest, SaysWhatIsMissing) {
    struct Case {
        const char* what;
        bool absent; // no MIDI system at all
        const char* direction;
        const char* wanted;
        OpenStatus status;
        const char* text;
    };
    const Case cases[] = {
        {"no MIDI system", true, "input", "V-Synth", OpenStatus::NoMidiSystem,
         "no MIDI system: no MIDI server is running"},
        {"no such output, with the ones there are", false, "output", "V-Synth",
         OpenStatus::NoSuchPort,
         "no MIDI output matches \"V-Synth\"; the outputs are: \"Fake Synth 1\""},
        {"no such input, and none at all", true, "input", "V-Synth", OpenStatus::NoSuchPort,
         "no MIDI input matches \"V-Synth\"; there is no MIDI input at all"},
        {"busy", false, "output", "Fake", OpenStatus::Busy,
         "the MIDI output \"Fake\" is busy: another program holds it"},
        {"refused", false, "output", "Fake", OpenStatus::Error,
         "cannot open the MIDI output \"Fake\": the MIDI system refused or did not answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<MidiPorts> midi =
            c.absent ? test::absentSystem() : test::fakeSystem();
        EXPECT_EQ(openFailure(c.direction, c.wanted, c.status, *midi), c.text);
    }
}

// Without a MIDI system every open says so, and the system says what is missing.
TEST(OpenFailureTest, AnAbsentSystemAnswersNoMidiSystem) {
    const std::unique_ptr<MidiPorts> midi = test::absentSystem();
    ASSERT_NE(midi->missing(), nullptr);
    EXPECT_EQ(midi->openOutput("V-Synth").status, OpenStatus::NoMidiSystem);
    EXPECT_EQ(midi->openInput("V-Synth", [](std::span<const std::uint8_t>) {}).status,
              OpenStatus::NoMidiSystem);
    EXPECT_EQ(test::fakeSystem()->missing(), nullptr);
}

} // namespace
} // namespace halyard::ports
