// How the Windows file-system layer spells a path for the wide-character calls: always
// absolute and "\\?\"-prefixed, so no length limit applies, and never changing a name.

#include "fs/Win32.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

using plavun::fs::win::ExtendedPath;

TEST(WindowsPath, AbsolutePathsGetTheLongPrefix) {
    const struct {
        const char* path;
        const wchar_t* extended;
    } cases[] = {
        {"C:\\Data\\a", L"\\\\?\\C:\\Data\\a"},
        {"C:/Data//a/", L"\\\\?\\C:\\Data\\a"},
        {"C:\\Data\\.\\x\\..\\a", L"\\\\?\\C:\\Data\\a"},
        {"C:\\..\\Data", L"\\\\?\\C:\\Data"},
        {"C:\\", L"\\\\?\\C:\\"},
        {"c:/", L"\\\\?\\c:\\"},
        {"\\\\server\\share\\dir\\f", L"\\\\?\\UNC\\server\\share\\dir\\f"},
        {"//server/share", L"\\\\?\\UNC\\server\\share\\"},
        // Taken as they stand, but for a trailing separator.
        {"\\\\?\\C:\\Data\\", L"\\\\?\\C:\\Data"},
        {"\\\\?\\C:\\", L"\\\\?\\C:\\"},
        {"\\\\?\\UNC\\server\\share\\x", L"\\\\?\\UNC\\server\\share\\x"},
        // A name ending in a dot or a space keeps it (GetFullPathNameW would drop it).
        {"C:\\Data\\name. ", L"\\\\?\\C:\\Data\\name. "},
        {"C:\\Účty\\ž", L"\\\\?\\C:\\\u00DA\u010Dty\\\u017E"},
    };
    for (const auto& c : cases) {
        const std::optional<std::wstring> extended = ExtendedPath(c.path);
        ASSERT_TRUE(extended) << c.path;
        EXPECT_EQ(*extended, c.extended) << c.path;
    }
}

TEST(WindowsPath, RelativePathsStartAtTheCurrentDirectory) {
    wchar_t buffer[MAX_PATH * 4];
    const DWORD length = GetCurrentDirectoryW(MAX_PATH * 4, buffer);
    ASSERT_GT(length, 2u);
    std::wstring current(buffer, length);
    while (current.size() > 3 && current.back() == L'\\') {
        current.pop_back();
    }
    const std::wstring prefix = L"\\\\?\\" + current + (current.back() == L'\\' ? L"" : L"\\");
    EXPECT_EQ(ExtendedPath("a\\b").value(), prefix + L"a\\b");
    EXPECT_EQ(ExtendedPath("./a/b").value(), prefix + L"a\\b");
    // The current drive's root.
    EXPECT_EQ(ExtendedPath("\\x").value(), L"\\\\?\\" + current.substr(0, 3) + L"x");
}

TEST(WindowsPath, TextThatIsNotUtf8IsRefused) {
    errno = 0;
    EXPECT_FALSE(ExtendedPath("C:\\\xC8"
                              "aj"));
    EXPECT_EQ(errno, EILSEQ);
}

} // namespace
