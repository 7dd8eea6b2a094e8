#include "fs/DirectoryReader.h"
#include "core/Paths.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#ifdef _WIN32
#include "support/Win32Fixture.h"
#else
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#endif

namespace {

using namespace plavun::fs;
using plavun::test::TempTree;

constexpr unsigned kFiles = faReadOnly | faHidden | faSysFile | faArchive;

std::map<std::string, unsigned> Names(const DirectoryContents& contents, unsigned mask) {
    std::map<std::string, unsigned> names;
    contents.Enumerate(
        mask, [&](const DirEntry& e) { names[std::string(contents.Name(e))] = e.Attributes; });
    return names;
}

class Reader : public ::testing::Test {
protected:
    void SetUp() override {
        tree.File("file", "12345");
        tree.File(".hidden");
        tree.Dir("dir");
        tree.Dir(".hiddendir");
#ifdef _WIN32
        // Hidden by the attribute; a junction for the link, a system file for the
        // FIFO (which Windows has none of).
        ASSERT_TRUE(plavun::test::SetAttributes(tree.Path(".hidden"), FILE_ATTRIBUTE_HIDDEN));
        ASSERT_TRUE(plavun::test::SetAttributes(tree.Path(".hiddendir"), FILE_ATTRIBUTE_HIDDEN));
        link = plavun::test::MakeJunction(tree.Path("dirlink"), tree.Path("dir"));
        tree.File("fifo");
        ASSERT_TRUE(plavun::test::SetAttributes(tree.Path("fifo"), FILE_ATTRIBUTE_SYSTEM));
        ASSERT_TRUE(plavun::test::SetAttributes(tree.Path("file"), FILE_ATTRIBUTE_ARCHIVE));
        ASSERT_TRUE(plavun::test::SetAttributes(tree.Path(".hidden"), FILE_ATTRIBUTE_ARCHIVE));
#else
        ASSERT_EQ(symlink("dir", tree.Path("dirlink").c_str()), 0);
        ASSERT_EQ(mkfifo(tree.Path("fifo").c_str(), 0644), 0);
#endif
    }
    DirectoryContents Read(std::initializer_list<unsigned> masks) {
        DirectoryReader reader(masks);
        DirectoryContents contents;
        const DirectoryHandle fd = OpenDirectory(tree.Root());
        EXPECT_TRUE(fd.Valid());
        EXPECT_TRUE(reader.Read(fd, contents));
        return contents;
    }
    TempTree tree;
    // Windows under Wine makes no junction (Win32Fixture.h): the cases then go
    // without it.
    bool link = true;
};

TEST_F(Reader, EnumeratesWithTheSkippingRule) {
    const DirectoryContents contents = Read({kFiles, faDirectory});
    // The system file stands for the FIFO on Windows, where it is a file with the
    // archive bit too.
    constexpr unsigned kFifo = plavun::paths::kWindows ? faSysFile | faArchive : faSysFile;
    std::map<std::string, unsigned> files = {
        {"file", faArchive}, {".hidden", faArchive | faHidden}, {"fifo", kFifo}};
    std::map<std::string, unsigned> dirs = {{"file", faArchive}, {"dir", faDirectory}};
    if (link) {
        files["dirlink"] = 0;
        dirs["dirlink"] = 0;
    }
    EXPECT_EQ(Names(contents, kFiles), files);
    EXPECT_EQ(Names(contents, faDirectory), dirs);
}

TEST_F(Reader, KeepsOnlyWhatTheMasksDeliver) {
    // "." and ".." never, and a hidden directory not for these two masks.
    const DirectoryContents contents = Read({kFiles, faDirectory});
    EXPECT_EQ(contents.size(), link ? 5u : 4u);
    // A mask naming hidden directories keeps them.
    const DirectoryContents all = Read({kFiles | faDirectory});
    EXPECT_EQ(Names(all, kFiles | faDirectory).count(".hiddendir"), 1u);
    EXPECT_EQ(all.size(), link ? 6u : 5u);
}

TEST_F(Reader, DeliversSizeTimeAndNulTerminatedNames) {
    // Written 2000-01-01 00:00:01 UTC.
#ifdef _WIN32
    {
        const HANDLE file =
            CreateFileW(plavun::test::Long(tree.Path("file")).c_str(), FILE_WRITE_ATTRIBUTES, 0,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        const std::uint64_t ticks = (946684801ULL + 11644473600ULL) * 10000000ULL;
        const FILETIME written{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
        ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
        CloseHandle(file);
    }
#else
    const timeval times[2] = {{946684800, 0}, {946684801, 0}};
    ASSERT_EQ(utimes(tree.Path("file").c_str(), times), 0);
#endif
    const DirectoryContents contents = Read({kFiles});
    bool seen = false;
    contents.Enumerate(kFiles, [&](const DirEntry& e) {
        if (contents.Name(e) == "file") {
            seen = true;
            EXPECT_EQ(e.Size, 5u);
#ifdef _WIN32
            EXPECT_EQ(e.Written, (946684801ULL + 11644473600ULL) * 10000000ULL);
#else
            EXPECT_EQ(e.Written, 946684801);
#endif
            EXPECT_STREQ(contents.NameZ(e), "file");
        }
    });
    EXPECT_TRUE(seen);
}

TEST_F(Reader, OpensSubdirectoriesButNeverThroughALink) {
    const DirectoryHandle root = OpenDirectory(tree.Root());
    EXPECT_TRUE(OpenSubdirectory(root, "dir").Valid());
    EXPECT_FALSE(OpenSubdirectory(root, "file").Valid());
#ifdef _WIN32
    if (!link) {
        GTEST_SKIP() << plavun::test::kNoJunction;
    }
#endif
    EXPECT_FALSE(OpenSubdirectory(root, "dirlink").Valid());
    EXPECT_TRUE(OpenDirectory(tree.Path("dirlink")).Valid());
}

TEST(ReaderLarge, ReadsADirectoryBiggerThanOneBuffer) {
    TempTree tree;
    const std::string longName(200, 'x');
    for (int i = 0; i < 1000; ++i) {
        tree.File(longName + std::to_string(i));
    }
    DirectoryReader reader({kFiles});
    DirectoryContents contents;
    const DirectoryHandle fd = OpenDirectory(tree.Root());
    ASSERT_TRUE(reader.Read(fd, contents));
    EXPECT_EQ(contents.size(), 1000u);
    EXPECT_EQ(Names(contents, kFiles).count(longName + "999"), 1u);
}

} // namespace
