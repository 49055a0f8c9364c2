// Prints the whole parameter map, one line per parameter and one per display, or writes the two
// golden files the tests compare against:
//   halyard-map                 print both lists
//   halyard-map --write DIR     write DIR/parameters.csv and DIR/displays.csv
#include "device/MapText.h"
#include "platform/TickClock.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Binary mode keeps each line end a single '\n' on every platform, so the files compare byte for
// byte. If the open fails, the writes do nothing and the result is false.
bool writeLines(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines) {
        out << line << '\n';
    }
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    try {
        // Declared before the device that is built on it, so it is also destroyed after it.
        const halyard::platform::ManualClock clock;
        const halyard::device::RolandVSynthXT device(clock);
        const auto parameters = halyard::device::parameterLines(device);
        const auto displays = halyard::device::displayLines(device);
        // Needs exactly two arguments: "--write" without DIR makes argc 2 and ends at the usage
        // message with status 2.
        if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
            const std::string dir = argv[2];
            // The || stops at the first failure, so displays.csv is not touched when
            // parameters.csv cannot be written.
            if (!writeLines(dir + "/parameters.csv", parameters) ||
                !writeLines(dir + "/displays.csv", displays)) {
                std::fprintf(stderr, "halyard-map: cannot write into %s\n", dir.c_str());
                return 1;
            }
            std::printf("wrote %zu parameters and %zu displays into %s\n", parameters.size(),
                        displays.size(), dir.c_str());
            return 0;
        }
        if (argc != 1) {
            std::fprintf(stderr, "usage: halyard-map [--write DIR]\n");
            return 2;
        }
        // Reached only without arguments; parameters print first, then displays, with no separator
        // between them.
        for (const auto& line : parameters) {
            std::printf("%s\n", line.c_str());
        }
        for (const auto& line : displays) {
            std::printf("%s\n", line.c_str());
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "halyard-map: %s\n", error.what());
        return 1;
    }
}
