#include "device/MapText.h"
#include "platform/TickClock.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace halyard::device {
namespace {

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// The map is a promise to every saved project: a change must show as a reviewed diff of the
// golden files (regenerate them with `halyard-map --write tests/golden`).
void expectSameLines(const std::vector<std::string>& live, const std::string& file) {
    const std::vector<std::string> golden =
        readLines(std::string(HALYARD_SOURCE_DIR) + "/tests/golden/" + file);
    ASSERT_FALSE(golden.empty()) << "missing golden file " << file;
    for (std::size_t i = 0; i < live.size() && i < golden.size(); ++i) {
        ASSERT_EQ(live[i], golden[i]) << file << ": first difference at index " << i;
    }
    EXPECT_EQ(live.size(), golden.size()) << file << ": the number of lines differs";
}

TEST(ParameterMapTest, MatchesTheGoldenFiles) {
    const platform::ManualClock clock;
    const RolandVSynthXT device(clock);
    expectSameLines(parameterLines(device), "parameters.csv");
    expectSameLines(displayLines(device), "displays.csv");
}

} // namespace
} // namespace halyard::device
