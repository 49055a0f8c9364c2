/*
 * Lists the system's MIDI outputs and inputs, prints them and requires every name to be non-empty,
 * then asks for a name no port should have and expects NoSuchPort with a null port. Both
 * directions go through the one MidiPorts object that openSystemPorts() answers.
 */
#include "ports/MidiPorts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace halyard::ports {
namespace {

TEST(WinMmPortsTest, ListsPortsWithNamesAndOpensNoMissingOne) {
    const std::unique_ptr<MidiPorts> ports = openSystemPorts();
    ASSERT_NE(ports, nullptr);

    // A machine without ports passes too: both loops then run zero times, and the printed counts
    // show it.
    const std::vector<std::string> outputs = ports->outputs();
    const std::vector<std::string> inputs = ports->inputs();
    std::printf("%zu output(s), %zu input(s)\n", outputs.size(), inputs.size());
    for (const std::string& name : outputs) {
        std::printf("  output: %s\n", name.c_str());
        EXPECT_FALSE(name.empty());
    }
    for (const std::string& name : inputs) {
        std::printf("  input: %s\n", name.c_str());
        EXPECT_FALSE(name.empty());
    }

    const char* missing = "No such MIDI port, Halyard test";
    const Opened<MidiOutput> output = ports->openOutput(missing);
    EXPECT_EQ(output.status, OpenStatus::NoSuchPort);
    EXPECT_EQ(output.port, nullptr);
    const Opened<MidiInput> input = ports->openInput(missing, [](std::span<const std::uint8_t>) {});
    EXPECT_EQ(input.status, OpenStatus::NoSuchPort);
    EXPECT_EQ(input.port, nullptr);
    EXPECT_EQ(ports->openOutput("").status, OpenStatus::NoSuchPort);
}

} // namespace
} // namespace halyard::ports
