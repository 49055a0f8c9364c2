#pragma once

#include <string>

namespace halyard::test {

// Set once by the test program's main from its command line.
struct Vst3Paths {
    std::string bundleModule; // the module inside the bundle
    std::string vst2Module;   // the VST 2 module of the same build
    std::string goldenMap;    // tests/golden/parameters.csv
};
const Vst3Paths& vst3Paths();

} // namespace halyard::test
