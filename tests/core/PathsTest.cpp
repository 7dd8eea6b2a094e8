/*
 * Checks how paths are split into root and names under Posix and Windows rules. The style is
 * passed in, so both sets of rules run on either platform. A table drives one parameterized test
 * of the root's length and absoluteness; the last test builds on that root, since separators
 * inside it neither end nor divide names.
 */
#include "core/Paths.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

namespace {

using plavun::paths::Style;

struct RootCase {
    const char* name;
    Style style;
    std::string_view path;
    // Leading bytes that form the root, with the separator that closes it if there is one: 3 for
    // C:\Účty, 2 for C:x.
    std::size_t root;
    bool absolute;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the object's bytes.
void PrintTo(const RootCase& c, std::ostream* out) {
    *out << c.name;
}

class PathRoots : public testing::TestWithParam<RootCase> {};

TEST_P(PathRoots, RootAndAbsoluteness) {
    const RootCase& c = GetParam();
    EXPECT_EQ(plavun::paths::RootLength(c.path, c.style), c.root) << c.path;
    EXPECT_EQ(plavun::paths::IsAbsolute(c.path, c.style), c.absolute) << c.path;
}

// In \\srv\share\x the root is 2 + 3 + 1 + 5 + 1 = 12 bytes. A root alone does not make a Windows
// path absolute, as C:x and \x show. The case names become part of the test names, so they keep to
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathRoots,
    testing::Values(RootCase{"PosixRelative", Style::Posix, "a/b", 0, false},
                    RootCase{"PosixRoot", Style::Posix, "/a/b", 1, true},
                    RootCase{"PosixDoubleSlash", Style::Posix, "//a", 2, true},
                    RootCase{"PosixBackslashIsAName", Style::Posix, "\\\\srv\\share", 0, false},
                    RootCase{"PosixDriveIsAName", Style::Posix, "C:/x", 0, false},
                    RootCase{"WinRelative", Style::Windows, "a\\b", 0, false},
                    RootCase{"WinDrive", Style::Windows, "C:\\Účty", 3, true},
                    RootCase{"WinDriveSlash", Style::Windows, "d:/x", 3, true},
                    RootCase{"WinDriveRelative", Style::Windows, "C:x", 2, false},
                    RootCase{"WinDriveAlone", Style::Windows, "C:", 2, false},
                    RootCase{"WinCurrentDriveRoot", Style::Windows, "\\x", 1, false},
                    RootCase{"WinUnc", Style::Windows, "\\\\srv\\share\\x", 12, true},
                    RootCase{"WinUncShareOnly", Style::Windows, "\\\\srv\\share", 11, true},
                    RootCase{"WinUncMixed", Style::Windows, "//srv/share/x", 12, true},
                    RootCase{"WinLongDrive", Style::Windows, "\\\\?\\C:\\x", 7, true},
                    RootCase{"WinLongUnc", Style::Windows, "\\\\?\\UNC\\srv\\sh\\x", 15, true},
                    RootCase{"WinDevice", Style::Windows, "\\\\.\\COM1", 8, true}),
    [](const testing::TestParamInfo<RootCase>& info) { return std::string(info.param.name); });

TEST(Paths, LastNameStopsAtTheRoot) {
    EXPECT_EQ(plavun::paths::LastName("C:\\", Style::Windows), "");
    EXPECT_EQ(plavun::paths::LastName("C:\\Účty", Style::Windows), "Účty");
    EXPECT_EQ(plavun::paths::LastName("C:\\a/b\\c.txt", Style::Windows), "c.txt");
    EXPECT_EQ(plavun::paths::LastName("\\\\srv\\share", Style::Windows), "");
    EXPECT_EQ(plavun::paths::LastName("a\\b", Style::Posix), "a\\b");
    EXPECT_EQ(plavun::paths::LastName("/", Style::Posix), "");
    EXPECT_EQ(plavun::paths::LastName("/a/b", Style::Posix), "b");
    EXPECT_FALSE(plavun::paths::EndsWithSeparator("C:\\", Style::Windows));
    EXPECT_TRUE(plavun::paths::EndsWithSeparator("C:\\a\\", Style::Windows));
    EXPECT_FALSE(plavun::paths::EndsWithSeparator("/", Style::Posix));
    EXPECT_EQ(plavun::paths::LastSeparator("C:\\a", Style::Windows), std::string_view::npos);
}

} // namespace
