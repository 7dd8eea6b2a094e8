// The scanner over trees only POSIX systems make: symbolic links made with symlink(2),
// the root "/", a child without the right to bypass permissions, and openat chains below
// the path limit (ScannerWindowsTest.cpp has the Windows counterparts: junctions, a
// drive's root, a tree past MAX_PATH).

#include "ScannerRig.h"
#include "fs/FileSystem.h"
#include "support/TempTree.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using plavun::paths::kSeparator;
using plavun::test::Event;
using plavun::test::ExpectWalkOrder;
using plavun::test::ScannerRig;
using plavun::test::TempTree;

std::set<std::string> Names(const std::vector<Event>& finds) {
    std::set<std::string> names;
    for (const Event& e : finds) {
        names.insert(e.kind + ":" + e.name);
    }
    return names;
}

TEST(ScannerTrees, ALinkNamedAsTheDirectoryIsFollowedThereOnly) {
    TempTree tree;
    tree.Dir("real/sub");
    tree.File("real/f");
    ASSERT_EQ(symlink("real", tree.Path("link").c_str()), 0);
    ASSERT_EQ(symlink("..", tree.Path("real/up").c_str()), 0); // a loop, if it were followed
    ScannerRig rig;
    ASSERT_TRUE(rig.Scan(tree.Path("link"), true));
    const std::set<std::string> expected = {"file:" + tree.Path("link/f"),
                                            "file:" + tree.Path("link/up"),
                                            "dir:" + tree.Path("link/sub")};
    EXPECT_EQ(Names(rig.Finds()), expected);
}

// Every symbolic link is told as such right before it is reported as a file, on one
// thread and with directories read ahead alike; nothing else is.
TEST(ScannerTrees, EachSymbolicLinkIsToldBeforeItsFileEvent) {
    TempTree tree;
    tree.Dir("d/e");
    tree.File("d/f");
    ASSERT_EQ(symlink("d", tree.Path("to-dir").c_str()), 0);
    ASSERT_EQ(symlink("f", tree.Path("d/to-file").c_str()), 0);
    ASSERT_EQ(symlink("nothing", tree.Path("d/e/dangling").c_str()), 0);
    for (const unsigned threads : {1u, 4u}) {
        ScannerRig rig(threads);
        plavun::scanner::Enumeration(rig.scanner).OnLink = [&rig](const std::string& path) {
            rig.events.push_back({"link", path});
        };
        ASSERT_TRUE(rig.Scan(tree.Root(), true));
        std::vector<std::string> told;
        for (std::size_t i = 0; i < rig.events.size(); ++i) {
            if (rig.events[i].kind == "link") {
                told.push_back(rig.events[i].name);
                ASSERT_LT(i + 1, rig.events.size());
                EXPECT_EQ(rig.events[i + 1], (Event{"file", rig.events[i].name}));
            }
        }
        std::sort(told.begin(), told.end());
        EXPECT_EQ(told, (std::vector<std::string>{tree.Path("d/e/dangling"), tree.Path("d/to-file"),
                                                  tree.Path("to-dir")}));
    }
}

TEST(ScannerTrees, TheRootDirectoryGivesSinglySlashedPaths) {
    ScannerRig rig;
    ASSERT_TRUE(rig.Scan("/", false));
    ASSERT_FALSE(rig.dirs.empty());
    for (const Event& e : rig.Finds()) {
        ASSERT_GE(e.name.size(), 2u);
        EXPECT_EQ(e.name[0], '/');
        EXPECT_NE(e.name[1], '/') << e.name;
        EXPECT_EQ(e.name.find('/', 1), std::string::npos) << e.name;
    }
    bool sawTmp = false;
    for (const TFileDirInfo& d : rig.dirs) {
        sawTmp = sawTmp || d.FullName == "/tmp";
    }
    const int tmp = plavun::fs::FileGetAttr("/tmp");
    EXPECT_EQ(sawTmp, tmp >= 0 && (tmp & plavun::fs::faDirectory) != 0);
}

// Silent in the events and the lists; only the enumeration's observer hears of it,
// with the reason, also when it is the directory scanned itself.
TEST(ScannerTrees, AnUnreadableDirectoryIsSkippedAndOnlyTheObserverHears) {
    TempTree tree;
    tree.Dir("locked/inner");
    tree.File("locked/secret");
    tree.Dir("open");
    tree.File("open/f");
    chmod(tree.Root().c_str(), 0755);
    chmod(tree.Path("locked").c_str(), 0);
    const Event refused = {"unreadable", tree.Path("locked") + " " + std::to_string(EACCES)};
    const auto code = plavun::test::RunUnprivileged([&] {
        for (const unsigned threads : {1u, 0u}) {
            ScannerRig rig(threads);
            if (!rig.Scan(tree.Root(), true)) {
                return 1;
            }
            const std::set<std::string> expected = {"dir:" + tree.Path("locked"),
                                                    "dir:" + tree.Path("open"),
                                                    "file:" + tree.Path("open/f")};
            if (Names(rig.Finds()) != expected) {
                return 2;
            }
            if (std::count(rig.events.begin(), rig.events.end(), refused) != 1 ||
                std::count_if(rig.events.begin(), rig.events.end(),
                              [](const Event& e) { return e.kind == "unreadable"; }) != 1) {
                return 3;
            }
            if (!rig.Scan(tree.Path("locked"), true)) {
                return 4;
            }
            const std::vector<Event> alone = {
                {"start", ""}, refused, {"dirlist", "0"}, {"filelist", "0"}, {"finish", ""}};
            if (rig.events != alone) {
                return 5;
            }
        }
        return 0;
    });
    chmod(tree.Path("locked").c_str(), 0755);
    if (!code) {
        GTEST_SKIP() << "cannot run without the right to bypass permissions";
    }
    EXPECT_EQ(*code, 0);
}

// Removes what ATreeDeeperThanThePathLimit builds, from the inside, since no path
// reaches its bottom.
void RemoveChain(const std::string& root, const std::string& step, int depth) {
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < depth && fd >= 0; ++level) {
        const int next = openat(fd, step.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
    }
    for (int level = depth; level > 0 && fd >= 0; --level) {
        const int parent = openat(fd, "..", O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = parent;
        unlinkat(fd, step.c_str(), AT_REMOVEDIR);
        unlinkat(fd, "f", 0);
        unlinkat(fd, "e/g", 0);
        unlinkat(fd, "e", AT_REMOVEDIR);
    }
    if (fd >= 0) {
        close(fd);
    }
}

// A chain deeper than any path the system takes whole, with a leaf directory and a
// file at every level: the walk must neither crash nor lose anything.
TEST(ScannerTrees, ATreeDeeperThanThePathLimit) {
    TempTree tree;
    constexpr int kDepth = 1100;
    const std::string step = "dddd";
    int fd = open(tree.Root().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    std::set<std::string> expected;
    std::string path = tree.Root();
    for (int level = 0; level < kDepth; ++level) {
        ASSERT_EQ(mkdirat(fd, "e", 0755), 0);
        const int e = openat(fd, "e", O_RDONLY | O_DIRECTORY);
        ASSERT_GE(e, 0);
        close(openat(e, "g", O_CREAT | O_WRONLY, 0644));
        close(e);
        close(openat(fd, "f", O_CREAT | O_WRONLY, 0644));
        ASSERT_EQ(mkdirat(fd, step.c_str(), 0755), 0);
        const int next = openat(fd, step.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(next, 0);
        close(fd);
        fd = next;
        expected.insert("file:" + path + "/f");
        expected.insert("dir:" + path + "/e");
        expected.insert("file:" + path + "/e/g");
        path += "/" + step;
        expected.insert("dir:" + path);
    }
    close(fd);
    ASSERT_GT(path.size(), std::size_t{PATH_MAX});

    ScannerRig rig;
    ASSERT_TRUE(rig.Scan(tree.Root(), true));
    ExpectWalkOrder(tree.Root() + "/", rig.Finds());
    EXPECT_EQ(Names(rig.Finds()), expected);
    std::size_t longest = 0;
    for (const TFileDirInfo& d : rig.dirs) {
        longest = std::max(longest, d.FullName.size());
    }
    EXPECT_EQ(longest, path.size());

    RemoveChain(tree.Root(), step, kDepth);
}

} // namespace
