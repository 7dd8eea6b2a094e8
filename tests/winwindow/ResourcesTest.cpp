// Both programs as Windows shows them in Explorer's properties, the task bar and the
// installed apps: a version resource with the product's name, version and copyright in
// Slovak, and the program's icon in 16, 32, 48 and 256 pixels.

#include "win32ui/Win32Ui.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace plavun::test {
namespace {

// Name is both the expected OriginalFilename and the source of the test's suffix; Path, set at
// build time, is the file that is read.
struct ProgramCase {
    const char* Name;
    const char* Path;
    const char* Description;
};

void PrintTo(const ProgramCase& c, std::ostream* out) {
    *out << c.Name;
}

class ResourcesTest : public ::testing::TestWithParam<ProgramCase> {
protected:
    // Returned by value: the temporary lives to the end of the full expression, which is long
    // enough for c_str() passed straight into a call.
    std::wstring Path() const { return win32ui::Wide(GetParam().Path); }
    std::string Value(const std::vector<char>& info, const wchar_t* name) {
        void* value = nullptr;
        UINT length = 0;
        // String values sit under a language and a code page, four hex digits each: 041B is Slovak
        // and 04B0 is 1200, UTF-16. Strings stored under another pair are not found.
        const std::wstring key = std::wstring(L"\\StringFileInfo\\041B04B0\\") + name;
        if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || length == 0) {
            // A missing or empty value becomes a text that no expectation equals, so the failure
            // shows it instead of a null pointer being read.
            return "<none>";
        }
        return win32ui::Utf8(static_cast<const wchar_t*>(value));
    }
};

TEST_P(ResourcesTest, CarriesItsVersion) {
    const DWORD size = GetFileVersionInfoSizeW(Path().c_str(), nullptr);
    // Zero means no version resource could be read, and the error code is fetched only when the
    // assertion fails.
    ASSERT_GT(size, 0u) << GetLastError();
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(Path().c_str(), 0, size, info.data()));
    // VerQueryValueW sets this to point into info, so it needs no freeing but must not outlive the
    // buffer.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // MAKELONG takes the low word first: minor 0 and major 1 give 0x00010000.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(0, 1)); // 1.0
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(Value(info, L"ProductName"), "Plavun");
    EXPECT_EQ(Value(info, L"ProductVersion"), "1.0.0");
    EXPECT_EQ(Value(info, L"FileVersion"), "1.0.0");
    EXPECT_EQ(Value(info, L"FileDescription"), GetParam().Description);
    EXPECT_EQ(Value(info, L"OriginalFilename"), GetParam().Name);
    // Only the start is compared, which leaves the rest of the notice free to change.
    EXPECT_TRUE(Value(info, L"LegalCopyright").starts_with("Copyright © "))
        << Value(info, L"LegalCopyright");
}

TEST_P(ResourcesTest, CarriesTheIconInEverySize) {
    // Mapped as a data file, the program's resources can be read without any of its code being
    // run.
    const HMODULE module = LoadLibraryExW(Path().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr) << GetLastError();
    const HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    // The group's directory: a header of three words, then an entry of 14 bytes per picture.
    const auto* directory = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
    // The count is the third word of the header, hence offset 4.
    const WORD count = *reinterpret_cast<const WORD*>(directory + 4);
    // A set, so that several pictures of one size, say in different colour depths, count once.
    std::set<int> sizes;
    for (WORD i = 0; i < count; ++i) {
        // Entries start at offset 6 and open with the width in one byte, so the third is at 6 + 28
        // = 34. 256 does not fit in a byte and is stored as 0.
        const int width = directory[6 + 14 * i];
        sizes.insert(width == 0 ? 256 : width);
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 32, 48, 256}));
    // Loaded without LR_SHARED, the icon belongs to the caller and has to be destroyed. EXPECT
    // below lets the cleanup run even when loading fails.
    const HICON small =
        static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, 16, 16, 0));
    EXPECT_NE(small, nullptr);
    DestroyIcon(small);
    FreeLibrary(module);
}

INSTANTIATE_TEST_SUITE_P(Programs, ResourcesTest,
                         ::testing::Values(ProgramCase{"Plavun.exe", PLAVUN_EXE, "Plavun"},
                                           ProgramCase{"plavun-cli.exe", PLAVUN_CLI_EXE,
                                                       "Plavun pre príkazový riadok"}),
                         [](const auto& info) {
                             // GoogleTest refuses '-' and '.' in a suffix, so the file name is not
                             // used itself: "plavun-cli.exe" is cut to "plavun-cli" and gives
                             // "Cli", "Plavun.exe" gives "Window".
                             std::string name = info.param.Name;
                             return name.substr(0, name.find('.')) == "plavun-cli"
                                        ? std::string("Cli")
                                        : std::string("Window");
                         });

} // namespace
} // namespace plavun::test
