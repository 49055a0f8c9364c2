/*
 * Exercises the file helpers on a real folder tree under the test's temporary folder. Nested
 * folders are made, one file is written twice and read back under a size limit, and the folder is
 * then listed by extension. The steps share that tree, so the final listing depends on what the
 * earlier writes left there.
 */
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace halyard::platform {
namespace {

std::vector<std::uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(FilesTest, FoldersAreMadeAndFilesReplacedWholeAndListedByExtension) {
    const std::string root = joinPath(::testing::TempDir(), "halyard-files-test");
    // A run that stopped at an ASSERT leaves its tree behind, and the first check needs the folder
    // to be absent.
    std::filesystem::remove_all(root);
    const std::string folder = joinPath(joinPath(root, "a"), "b");
    EXPECT_FALSE(pathExists(folder));
    ASSERT_TRUE(makeFolders(folder)) << "with the folders above it";
    EXPECT_TRUE(makeFolders(folder)) << "there already";

    ASSERT_TRUE(writeFileBytes(joinPath(folder, "b.syx"), bytes("first")));
    ASSERT_TRUE(writeFileBytes(joinPath(folder, "b.syx"), bytes("second")));
    EXPECT_EQ(readFileBytes(joinPath(folder, "b.syx"), 100), bytes("second"));
    // "second" is six bytes, so a limit of five gives no value instead of the first five bytes.
    EXPECT_EQ(readFileBytes(joinPath(folder, "b.syx"), 5), std::nullopt) << "longer than asked";
    EXPECT_EQ(readFileBytes(joinPath(folder, "none.syx"), 100), std::nullopt);
    EXPECT_FALSE(writeFileBytes(joinPath(joinPath(root, "missing"), "x.syx"), bytes("x")))
        << "a folder that is not there";

    ASSERT_TRUE(writeFileBytes(joinPath(folder, "A.SYX"), bytes("x")));
    ASSERT_TRUE(writeFileBytes(joinPath(folder, "c.syx.txt"), bytes("x")));
    ASSERT_TRUE(makeFolders(joinPath(folder, "d.syx")));
    EXPECT_EQ(listFiles(folder, ".syx"), (std::vector<std::string>{"A.SYX", "b.syx"}))
        << "files of the extension in any case, no folders, nothing half-written left";
    EXPECT_TRUE(listFiles(joinPath(root, "missing"), ".syx").empty());
    std::filesystem::remove_all(root);
}

} // namespace
} // namespace halyard::platform
