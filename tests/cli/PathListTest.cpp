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
        {"a\nb", false, {"a", "b"}},             // the last line needs no newline
        {"a\n\nb\n\n", false, {"a", "b"}},       // empty lines name nothing
        {"a\r\nb\r\n\r\n", false, {"a", "b"}},   // CR LF ends a line as LF does
        {"a\rb\n\r\r\n", false, {"a\rb", "\r"}}, // a CR elsewhere is the path's own
        {"a\r\0"s, true, {"a\r"}},               // the NUL form keeps every byte
        {"a\nx\0b\0"s, false, {"a\nx", "b"}},    // a NUL means the NUL form
        {"a\nx\0b"s, true, {"a\nx", "b"}},
        {"only\n"s, true, {"only\n"}}, // -0 asks for the NUL form
        {"\0\0a\0"s, false, {"a"}},
        {"\xe8ierny\n", false, {"\xe8ierny"}}, // a name that is not UTF-8, as it is
    };
    for (const auto& c : cases) {
        const PathList list = ParsePathList(c.bytes, c.nul);
        EXPECT_EQ(list.Paths, c.paths) << testing::PrintToString(c.bytes);
        EXPECT_EQ(list.Fault, ListFault::None) << testing::PrintToString(c.bytes);
    }
}

// UTF-16 of `text` (ASCII and two letters), little- or big-endian, with its byte order
// mark, as Notepad and PowerShell write it.
std::string Utf16(const std::u16string& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// What tools on Windows write: a UTF-8 byte order mark, UTF-16 in either byte order,
// CR LF; the paths come out as the listing printed them, in UTF-8.
TEST(PathList, ReadsTheListsWindowsToolsWrite) {
    const std::vector<std::string> paths = {"C:\\Účty\\ž.txt", "C:\\Účty\\Ďalší"};
    const struct {
        std::string name;
        std::string bytes;
        bool nul;
    } cases[] = {
        {"Utf8WithMark",
         "\xEF\xBB\xBF"
         "C:\\Účty\\ž.txt\r\nC:\\Účty\\Ďalší\r\n",
         false},
        {"Utf8WithMarkNul",
         "\xEF\xBB\xBF"
         "C:\\Účty\\ž.txt\0C:\\Účty\\Ďalší"s,
         true},
        {"Utf16LittleEndian", Utf16(u"C:\\Účty\\ž.txt\r\nC:\\Účty\\Ďalší\r\n", false), false},
        {"Utf16BigEndian", Utf16(u"C:\\Účty\\ž.txt\nC:\\Účty\\Ďalší", true), false},
        {"Utf16Nul", Utf16(u"C:\\Účty\\ž.txt\0C:\\Účty\\Ďalší\0"s, false), false},
        {"Utf16NulAskedFor", Utf16(u"C:\\Účty\\ž.txt\0C:\\Účty\\Ďalší\0"s, false), true},
    };
    for (const auto& c : cases) {
        const PathList list = ParsePathList(c.bytes, c.nul);
        EXPECT_EQ(list.Paths, paths) << c.name;
        EXPECT_EQ(list.Fault, ListFault::None) << c.name;
    }
}

// The first line that is no path a list can hold is named by its number, empty lines
// counted.
TEST(PathList, NamesTheFirstBadLine) {
    const struct {
        std::string name;
        std::string bytes;
        std::size_t longest;
        std::size_t line;
        ListFault fault;
    } cases[] = {
        {"UnpairedSurrogate", Utf16(u"a\r\n\r\nb\xD800\r\nc\xDC00\r\n", false), 100, 3,
         ListFault::NotText},
        {"HalfAUnitAtTheEnd", Utf16(u"a\nb", false) + "x", 100, 2, ListFault::NotText},
        {"HalfAUnitOnANewLine", Utf16(u"a\nb\n", true) + "x", 100, 3, ListFault::NotText},
        {"TooLong", "\nab\nabcd\nabcdef\n", 4, 4, ListFault::TooLong},
        {"TooLongWithItsCarriageReturnTakenAway", "abcd\r\nabcde\r\n", 4, 2, ListFault::TooLong},
        {"TooLongInUtf8", Utf16(u"Ž\nŽŽŽ\n", false), 4, 2, ListFault::TooLong},
    };
    for (const auto& c : cases) {
        const PathList list = ParsePathList(c.bytes, false, c.longest);
        EXPECT_EQ(list.BadEntry, c.line) << c.name;
        EXPECT_EQ(list.Fault, c.fault) << c.name;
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
