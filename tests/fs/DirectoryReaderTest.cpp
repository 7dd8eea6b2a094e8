#include "fs/DirectoryReader.h"
#include "core/Paths.h"
#include "support/Entries.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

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
        // On Windows hidden by the attribute, a junction for the link and a system file
        // for the FIFO (which Windows has none of).
        ASSERT_TRUE(plavun::test::MakeHidden(tree.Path(".hidden")));
        ASSERT_TRUE(plavun::test::MakeHidden(tree.Path(".hiddendir")));
        link = plavun::test::MakeDirectoryLink(tree.Path("dirlink"), tree.Path("dir"));
        ASSERT_TRUE(link || plavun::paths::kWindows);
        ASSERT_TRUE(plavun::test::MakeSpecial(tree.Path("fifo")));
        ASSERT_TRUE(plavun::test::MarkArchived(tree.Path("file")));
        ASSERT_TRUE(plavun::test::MarkArchived(tree.Path(".hidden")));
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
    // Windows under Wine makes no junction (support/Entries.h): the cases then go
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
    ASSERT_TRUE(plavun::test::SetWriteTime(tree.Path("file"), 946684801));
    const DirectoryContents contents = Read({kFiles});
    bool seen = false;
    contents.Enumerate(kFiles, [&](const DirEntry& e) {
        if (contents.Name(e) == "file") {
            seen = true;
            EXPECT_EQ(e.Size, 5u);
            // A FILETIME on Windows (100 ns since 1601), seconds since 1970 elsewhere.
            const auto written = static_cast<WriteTime>(
                plavun::paths::kWindows ? (946684801ULL + 11644473600ULL) * 10000000ULL
                                        : 946684801ULL);
            EXPECT_EQ(e.Written, written);
            // Converted as it was read, as the platform's clock converts it.
            EXPECT_EQ(e.Time, WriteTimeClock().DateTime(e.Written));
            EXPECT_STREQ(contents.NameZ(e), "file");
        }
    });
    EXPECT_TRUE(seen);
}

TEST_F(Reader, OpensSubdirectoriesButNeverThroughALink) {
    const DirectoryHandle root = OpenDirectory(tree.Root());
    EXPECT_TRUE(OpenSubdirectory(root, "dir").Valid());
    EXPECT_FALSE(OpenSubdirectory(root, "file").Valid());
    if (!link) {
        GTEST_SKIP() << plavun::test::kNoDirectoryLink;
    }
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
