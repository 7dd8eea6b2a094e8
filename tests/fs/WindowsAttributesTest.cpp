// The attributes, the enumeration and the file times on Windows, from the Win32 calls:
// hidden and system are attributes of their own there (a leading dot means nothing),
// a junction is a reparse point that is listed like a file and never entered, and a
// name that has no UTF-8 form is reported, never mangled.

#include "fs/DirectoryReader.h"
#include "fs/FileSystem.h"
#include "fs/FileTime.h"
#include "support/TempTree.h"
#include "support/Win32Fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>

namespace {

using namespace plavun::fs;
using plavun::test::Long;
using plavun::test::SetAttributes;
using plavun::test::TempTree;

constexpr unsigned kFiles = faReadOnly | faHidden | faSysFile | faArchive;

TEST(WindowsAttributes, FromTheWin32Bits) {
    const struct {
        DWORD win32;
        unsigned attributes;
    } cases[] = {
        {FILE_ATTRIBUTE_ARCHIVE, faArchive},
        {FILE_ATTRIBUTE_NORMAL, 0},
        {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, faReadOnly | faArchive},
        {FILE_ATTRIBUTE_HIDDEN, faHidden},
        {FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN, faSysFile | faHidden},
        {FILE_ATTRIBUTE_DIRECTORY, faDirectory},
        {FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY, faDirectory | faReadOnly},
        // A junction or a directory symbolic link is never a directory to the program.
        {FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, 0},
        {FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE, faArchive},
        // Bits the program has no name for are dropped; nothing is a volume label.
        {FILE_ATTRIBUTE_COMPRESSED | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_TEMPORARY,
         0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AttributesFromWin32(c.win32), c.attributes) << c.win32;
    }
}

class WindowsTree : public ::testing::Test {
protected:
    void SetUp() override {
        tree.File("plain", "x");
        tree.File("readonly", "x");
        tree.File("hidden", "x"); // no leading dot: hidden by the attribute alone
        tree.File("system", "x");
        tree.File(".dotted", "x");
        tree.Dir("dir");
        tree.Dir("hiddendir");
        tree.File("hiddendir/inside", "x");
        ASSERT_TRUE(SetAttributes(tree.Path("readonly"), FILE_ATTRIBUTE_READONLY));
        ASSERT_TRUE(SetAttributes(tree.Path("hidden"), FILE_ATTRIBUTE_HIDDEN));
        ASSERT_TRUE(SetAttributes(tree.Path("system"), FILE_ATTRIBUTE_SYSTEM));
        ASSERT_TRUE(SetAttributes(tree.Path("hiddendir"), FILE_ATTRIBUTE_HIDDEN));
        for (const char* file : {"plain", "readonly", "hidden", "system", ".dotted"}) {
            ASSERT_TRUE(SetAttributes(tree.Path(file), FILE_ATTRIBUTE_ARCHIVE));
        }
        junction = plavun::test::MakeJunction(tree.Path("junction"), tree.Path("dir"));
    }
    TempTree tree;
    bool junction = false;
};

TEST_F(WindowsTree, FileGetAttrReadsTheWin32Attributes) {
    const struct {
        const char* name;
        int attributes;
    } cases[] = {
        {"plain", faArchive},
        {"readonly", faArchive | faReadOnly},
        {"hidden", faArchive | faHidden},
        {"system", faArchive | faSysFile},
        {"dir", faDirectory},
        {"hiddendir", faDirectory | faHidden},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileGetAttr(tree.Path(c.name)), c.attributes) << c.name;
    }
    // A leading dot hides nothing on Windows; under Wine, which hides dot files of its
    // own accord unless told otherwise, it may.
    EXPECT_EQ(FileGetAttr(tree.Path(".dotted")) & ~(plavun::test::UnderWine() ? faHidden : 0u),
              faArchive);
    EXPECT_EQ(FileGetAttr(tree.Path("missing")), -1);
    EXPECT_EQ(FileGetAttr(""), -1);
    EXPECT_EQ(FileGetAttr(tree.Path("dir") + "\\"), faDirectory);
    EXPECT_EQ(FileGetAttr(tree.Path("dir") + "/"), faDirectory);
}

TEST_F(WindowsTree, DirectoryExistsNeedsADirectory) {
    const struct {
        std::string path;
        bool exists;
    } cases[] = {
        {tree.Path("dir"), true},        {tree.Path("dir") + "\\", true},
        {tree.Path("hiddendir"), true},  {tree.Path("plain"), false},
        {tree.Path("missing"), false},   {"", false},
        {tree.Path("plain/sub"), false}, {tree.Root().substr(0, 3), true}, // the drive's root
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DirectoryExists(c.path), c.exists) << c.path;
    }
}

TEST_F(WindowsTree, DirectoryExistsTakesAJunctionAsItStands) {
    if (!junction) {
        GTEST_SKIP() << plavun::test::kNoJunction;
    }
    EXPECT_TRUE(DirectoryExists(tree.Path("junction")));
    EXPECT_EQ(FileGetAttr(tree.Path("junction")) & faDirectory, 0);
}

std::map<std::string, unsigned> Names(const DirectoryContents& contents, unsigned mask) {
    std::map<std::string, unsigned> names;
    contents.Enumerate(
        mask, [&](const DirEntry& e) { names[std::string(contents.Name(e))] = e.Attributes; });
    return names;
}

TEST_F(WindowsTree, TheEnumerationTakesTheWin32Attributes) {
    const DirectoryHandle root = OpenDirectory(tree.Root());
    ASSERT_TRUE(root.Valid());
    DirectoryReader reader({kFiles, faDirectory});
    DirectoryContents contents;
    ASSERT_TRUE(reader.Read(root, contents));
    EXPECT_EQ(reader.Error(), 0);
    std::map<std::string, unsigned> dirs = Names(contents, faDirectory);
    // The hidden directory is not kept for these masks; a hidden file is a file.
    EXPECT_EQ(dirs.count("hiddendir"), 0u);
    EXPECT_EQ(dirs.at("dir"), faDirectory);
    EXPECT_EQ(Names(contents, kFiles).at("hidden"), faArchive | faHidden);
    EXPECT_EQ(Names(contents, kFiles).at("system"), faArchive | faSysFile);
    EXPECT_EQ(Names(contents, kFiles).at("readonly"), faArchive | faReadOnly);
    EXPECT_TRUE(OpenSubdirectory(root, "dir").Valid());
    const DirectoryHandle file = OpenSubdirectory(root, "plain");
    EXPECT_FALSE(file.Valid());
    EXPECT_EQ(errno, ENOTDIR);
}

TEST_F(WindowsTree, TheEnumerationListsAJunctionAsAFileAndNeverOpensIt) {
    if (!junction) {
        GTEST_SKIP() << plavun::test::kNoJunction;
    }
    const DirectoryHandle root = OpenDirectory(tree.Root());
    ASSERT_TRUE(root.Valid());
    DirectoryReader reader({kFiles, faDirectory});
    DirectoryContents contents;
    ASSERT_TRUE(reader.Read(root, contents));
    EXPECT_EQ(Names(contents, kFiles).count("junction"), 1u);
    EXPECT_EQ(Names(contents, kFiles).at("junction") & faDirectory, 0u);
    const DirectoryHandle through = OpenSubdirectory(root, "junction");
    EXPECT_FALSE(through.Valid());
    EXPECT_EQ(errno, ENOTDIR);
    // As the directory chosen, it is taken as it stands.
    EXPECT_TRUE(OpenDirectory(tree.Path("junction")).Valid());
}

TEST(WindowsEnumeration, ANameWithAnUnpairedSurrogateIsLeftOutAndReported) {
    TempTree tree;
    tree.File("fine");
    const std::wstring lone = Long(tree.Root()) + L"\\lone\xD800surrogate";
    if (!plavun::test::MakeFile(lone)) {
        GTEST_SKIP() << "this file system takes no name with an unpaired surrogate"
                        " (Wine keeps its names in UTF-8 on the host)";
    }
    const DirectoryHandle root = OpenDirectory(tree.Root());
    DirectoryReader reader({kFiles, faDirectory});
    DirectoryContents contents;
    EXPECT_TRUE(reader.Read(root, contents));
    EXPECT_EQ(reader.Error(), EILSEQ);
    ASSERT_EQ(contents.size(), 1u);
    EXPECT_EQ(contents.Name(contents[0]), "fine");
    DeleteFileW(lone.c_str());
}

TEST(WindowsEnumeration, SizesAreSixtyFourBitsAndTimesTheLastWrite) {
    TempTree tree;
    tree.File("big");
    const HANDLE file =
        CreateFileW(Long(tree.Path("big")).c_str(), GENERIC_WRITE | FILE_WRITE_ATTRIBUTES, 0,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const LONGLONG size = (LONGLONG{5} << 30) + 7;
    LARGE_INTEGER at{};
    at.QuadPart = size;
    DWORD returned = 0;
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    const bool sized = SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    const std::uint64_t ticks = (1709214331ULL + 11644473600ULL) * 10000000ULL + 5000000;
    const FILETIME written{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    const bool timed = SetFileTime(file, nullptr, nullptr, &written);
    CloseHandle(file);
    if (!sized) {
        GTEST_SKIP() << "the file system refuses a sparse file of 5 GiB";
    }
    ASSERT_TRUE(timed);
    DirectoryReader reader({kFiles});
    DirectoryContents contents;
    ASSERT_TRUE(reader.Read(OpenDirectory(tree.Root()), contents));
    ASSERT_EQ(contents.size(), 1u);
    EXPECT_EQ(contents[0].Size, static_cast<std::uint64_t>(size));
    EXPECT_EQ(contents[0].Written, ticks);
}

// The Time of an entry: the local time as FileTimeToLocalFileTime gives it, rounded
// down to two seconds as FileTimeToDosDateTime rounds; outside what a DOS date-time
// holds, the same local time without the limit.
TEST(WindowsFileTime, IsTheLocalTimeRoundedToTwoSeconds) {
    const auto expected = [](std::uint64_t ticks) {
        const FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
        FILETIME local{};
        SYSTEMTIME civil{};
        EXPECT_TRUE(FileTimeToLocalFileTime(&utc, &local));
        EXPECT_TRUE(FileTimeToSystemTime(&local, &civil));
        return DateTimeFromCivil(CivilTime{civil.wYear, civil.wMonth, civil.wDay, civil.wHour,
                                           civil.wMinute, civil.wSecond - civil.wSecond % 2});
    };
    constexpr std::uint64_t kTicks = 10000000;
    constexpr std::uint64_t kFrom1601 = 11644473600ULL;
    for (const std::uint64_t unix : {946684800ULL, 946684801ULL, 1709214331ULL, 1719828001ULL,
                                     315532800ULL + 86400, 4354819199ULL - 86400}) {
        const std::uint64_t ticks = (unix + kFrom1601) * kTicks + 9999999;
        EXPECT_DOUBLE_EQ(DateTimeFromFileTime(ticks), expected(ticks)) << unix;
    }
    // Before 1980 and after 2107 (in any time zone): no DOS date-time, the same rule.
    for (const std::uint64_t unix : {86400ULL * 2, 4354819199ULL + 86400 * 2}) {
        const std::uint64_t ticks = (unix + kFrom1601) * kTicks + 1;
        EXPECT_DOUBLE_EQ(DateTimeFromFileTime(ticks), expected(ticks)) << unix;
    }
    // 1970-01-02 00:00:01 UTC is within a day of 25570.0, whatever the zone.
    EXPECT_NEAR(DateTimeFromFileTime((86401 + kFrom1601) * kTicks), 25570.0, 1.0);
}

} // namespace
