// The attributes of POSIX entries: from modes, symbolic links and FIFOs
// (WindowsAttributesTest.cpp has them from the Win32 bits).

#include "fs/FileSystem.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace plavun::fs;
using plavun::test::TempTree;

// Checks how the mode and name of an entry become fa bits, through the file system with
// FileGetAttr and DirectoryExists, and straight from a mode with AttributesOf. The fixture builds
// a fresh tree before each of its tests, with an entry for each kind they look up. The plain test
// needs no tree: it passes modes in directly, as making device nodes would take privileges.
class FsTree : public ::testing::Test {
protected:
    void SetUp() override {
        tree.Dir("dir");
        tree.File("file", "x");
        tree.File(".hidden", "x");
        tree.File("readonly", "x");
        // With 0444 nobody keeps a write bit, which is what has to show up as faReadOnly.
        chmod(tree.Path("readonly").c_str(), 0444);
        tree.Dir(".hiddendir");
        ASSERT_EQ(symlink("dir", tree.Path("dirlink").c_str()), 0);
        ASSERT_EQ(symlink("file", tree.Path("filelink").c_str()), 0);
        // The target is not created, so following this link fails while the link itself can still
        // be examined.
        ASSERT_EQ(symlink("nowhere", tree.Path("dangling").c_str()), 0);
        ASSERT_EQ(mkfifo(tree.Path("fifo").c_str(), 0644), 0);
    }
    TempTree tree;
};

TEST_F(FsTree, DirectoryExistsFollowsLinksAndNeedsADirectory) {
    const struct {
        std::string path;
        bool exists;
    } cases[] = {
        {tree.Path("dir"), true},       {tree.Path("dir/"), true},
        {tree.Path("dirlink"), true},   {tree.Path(".hiddendir"), true},
        {tree.Path("file"), false},     {tree.Path("filelink"), false},
        {tree.Path("missing"), false},  {tree.Path("dangling"), false},
        {tree.Path("fifo"), false},     {"", false},
        {tree.Path("file/sub"), false}, {"/", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DirectoryExists(c.path), c.exists) << c.path;
    }
}

TEST_F(FsTree, AttributesOfEntries) {
    const struct {
        const char* name;
        int attributes;
    } cases[] = {
        {"file", faArchive},
        {".hidden", faArchive | faHidden},
        {"readonly", faArchive | faReadOnly},
        {"dir", faDirectory},
        {".hiddendir", faDirectory | faHidden},
        {"dirlink", 0}, // a link is itself, never a directory
        {"filelink", 0},
        {"dangling", 0},
        {"fifo", faSysFile},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileGetAttr(tree.Path(c.name)), c.attributes) << c.name;
    }
    // A missing entry stays distinct from the 0 of a symbolic link. As an int of -1 has all bits
    // set, it must be ruled out before single bits are tested.
    EXPECT_EQ(FileGetAttr(tree.Path("missing")), -1);
    // The slash must not hide the leading dot of the last name, or faHidden would be lost.
    EXPECT_EQ(FileGetAttr(tree.Path(".hiddendir/")), faDirectory | faHidden);
}

TEST(Attributes, DevicesAndSocketsAreSystemAndNothingIsAVolume) {
    for (const mode_t type : {S_IFCHR, S_IFBLK, S_IFSOCK, S_IFIFO}) {
        EXPECT_EQ(AttributesOf(type | 0644, "x"), faSysFile) << type;
    }
    EXPECT_EQ(AttributesOf(S_IFDIR | 0555, "d"), faDirectory | faReadOnly);
    for (const mode_t type : {S_IFREG, S_IFDIR, S_IFLNK, S_IFCHR}) {
        EXPECT_EQ(AttributesOf(type | 0644, ".x") & faVolumeID, 0u);
    }
}

} // namespace
