#include "cli/PathList.h"

#include "support/TempTree.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace plavun::cli {
namespace {

TEST(PathList, SplitsInTheFormTheListingPrints) {
    const struct {
        std::string bytes;
        bool nul;
        std::vector<std::string> paths;
    } cases[] = {
        {"", false, {}},
        {"a/č\nb/ž\n", false, {"a/č", "b/ž"}},
        {"a\nb", false, {"a", "b"}},          // the last line needs no newline
        {"a\n\nb\n\n", false, {"a", "b"}},    // empty lines name nothing
        {"a\r\n", false, {"a\r"}},            // bytes are kept exactly
        {"a\nx\0b\0"s, false, {"a\nx", "b"}}, // a NUL means the NUL form
        {"a\nx\0b"s, true, {"a\nx", "b"}},
        {"only\n"s, true, {"only\n"}}, // -0 asks for the NUL form
        {"\0\0a\0"s, false, {"a"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitPathList(c.bytes, c.nul), c.paths) << testing::PrintToString(c.bytes);
    }
}

TEST(PathList, ReadsAFileAndTellsWhyItCannot) {
    plavun::test::TempTree tree;
    tree.File("list", "x\0y"s);
    std::string contents, error;
    ASSERT_TRUE(ReadWholeFile(tree.Path("list"), contents, error));
    EXPECT_EQ(contents, "x\0y"s);
    EXPECT_FALSE(ReadWholeFile(tree.Path("missing"), contents, error));
    EXPECT_NE(error, "");
    EXPECT_FALSE(ReadWholeFile(tree.Root(), contents, error)); // a directory
}

// Exact bytes on every platform: on Windows no CR LF becomes LF and a ^Z is not the
// end; the name of the list is read as UTF-8 (UTF-16 for the system there).
TEST(PathList, ReadsEveryByteOfAFileWithLettersInItsName) {
    plavun::test::TempTree tree;
    const std::string bytes = "a\r\nb\x1a"
                              "c\nž\n"s;
    tree.File("zoznam Účty Привет", bytes);
    std::string contents, error;
    ASSERT_TRUE(ReadWholeFile(tree.Path("zoznam Účty Привет"), contents, error)) << error;
    EXPECT_EQ(contents, bytes);
    int code = 0;
    ASSERT_EQ(ReadBoundedFile(tree.Path("zoznam Účty Привет"), 64, contents, code), ReadStatus::Ok);
    EXPECT_EQ(contents, bytes);
    EXPECT_EQ(ReadBoundedFile(tree.Path("zoznam Účty Привет"), 5, contents, code),
              ReadStatus::TooLarge);
}

} // namespace
} // namespace plavun::cli
