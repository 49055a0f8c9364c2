// The VST 3 module tests: the bundle's module loaded as a host loads it, beside the VST 2 module
// of the same build, which it must match.
#include "Vst3Paths.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace halyard::test {
namespace {
Vst3Paths gPaths; // NOLINT: set once by main
}
const Vst3Paths& vst3Paths() {
    return gPaths;
}
} // namespace halyard::test

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s BUNDLE-MODULE VST2-MODULE PARAMETERS.CSV [gtest options]\n",
                     argv[0]);
        return 2;
    }
    halyard::test::gPaths = {argv[1], argv[2], argv[3]};
    return RUN_ALL_TESTS();
}
