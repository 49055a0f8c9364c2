/*
 * Runs the librarian against the virtual instrument by alternating audio blocks with polls, and
 * gives tests direct access to its folder and to the patch values.
 */
#include "unit/LibraryRig.h"

#include "device/Indices.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace halyard::test {

LibraryRig::LibraryRig(const std::string& name)
    : folder(platform::joinPath(::testing::TempDir(), "halyard-library-" + name)) {
    // Files left by an earlier run go before the librarian is pointed at the folder.
    std::filesystem::remove_all(folder);
    library.useFolder(folder);
}

int LibraryRig::runLibrary() {
    // A default block is 441 frames at 44100 Hz, 10 ms, so 6000 blocks are 60 s.
    constexpr int kMinute = 6000; // blocks of 10 ms
    int blocks = 0;
    while (library.busy() && blocks < kMinute) {
        block();
        library.poll();
        ++blocks;
    }
    EXPECT_FALSE(library.busy()) << "the fetch ended within a minute";
    return blocks;
}

std::vector<std::uint32_t> LibraryRig::patchValues() const {
    std::vector<std::uint32_t> values(engine.parameterCount(), 0);
    for (std::size_t index = device::kFirstPatchParameter; index < device::kFirstAppendedControl;
         ++index) {
        values[index] = engine.device().bits(index).intValue();
    }
    return values;
}

void LibraryRig::putFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    const std::string patches = platform::joinPath(folder, "patches");
    // A failed assertion returns from here, so nothing is written without the folder.
    ASSERT_TRUE(platform::makeFolders(patches));
    ASSERT_TRUE(platform::writeFileBytes(platform::joinPath(patches, name), bytes));
}

} // namespace halyard::test
