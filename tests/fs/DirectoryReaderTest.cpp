#include "fs/DirectoryReader.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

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
        ASSERT_EQ(symlink("dir", tree.Path("dirlink").c_str()), 0);
        ASSERT_EQ(mkfifo(tree.Path("fifo").c_str(), 0644), 0);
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
};

TEST_F(Reader, EnumeratesWithTheSkippingRule) {
    const DirectoryContents contents = Read({kFiles, faDirectory});
    const std::map<std::string, unsigned> files = {{"file", faArchive},
                                                   {".hidden", faArchive | faHidden},
                                                   {"dirlink", 0},
                                                   {"fifo", faSysFile}};
    EXPECT_EQ(Names(contents, kFiles), files);
    const std::map<std::string, unsigned> dirs = {
        {"file", faArchive}, {"dir", faDirectory}, {"dirlink", 0}};
    EXPECT_EQ(Names(contents, faDirectory), dirs);
}

TEST_F(Reader, KeepsOnlyWhatTheMasksDeliver) {
    // "." and ".." never, and a hidden directory not for these two masks.
    const DirectoryContents contents = Read({kFiles, faDirectory});
    EXPECT_EQ(contents.size(), 5u);
    // A mask naming hidden directories keeps them.
    const DirectoryContents all = Read({kFiles | faDirectory});
    EXPECT_EQ(Names(all, kFiles | faDirectory).count(".hiddendir"), 1u);
    EXPECT_EQ(all.size(), 6u);
}

TEST_F(Reader, DeliversSizeTimeAndNulTerminatedNames) {
    const timeval times[2] = {{946684800, 0}, {946684801, 0}}; // written 2000-01-01 00:00:01 UTC
    ASSERT_EQ(utimes(tree.Path("file").c_str(), times), 0);
    const DirectoryContents contents = Read({kFiles});
    bool seen = false;
    contents.Enumerate(kFiles, [&](const DirEntry& e) {
        if (contents.Name(e) == "file") {
            seen = true;
            EXPECT_EQ(e.Size, 5u);
            EXPECT_EQ(e.WriteSeconds, 946684801);
            EXPECT_STREQ(contents.NameZ(e), "file");
        }
    });
    EXPECT_TRUE(seen);
}

TEST_F(Reader, OpensSubdirectoriesButNeverThroughALink) {
    const DirectoryHandle root = OpenDirectory(tree.Root());
    EXPECT_TRUE(OpenSubdirectory(root, "dir").Valid());
    EXPECT_FALSE(OpenSubdirectory(root, "dirlink").Valid());
    EXPECT_FALSE(OpenSubdirectory(root, "file").Valid());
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
