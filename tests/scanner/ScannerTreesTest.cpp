/*
 * Builds small trees in a temporary directory, scans them through ScannerRig and compares the
 * recorded events with what the tree should give. Content and order are mostly checked apart:
 * Names turns the finds into a set, which leaves the order of siblings open, while ExpectWalkOrder
 * checks the sequence. The Bushy fixture supplies a fresh tree with hidden entries for each of its
 * tests; the last test builds a chain with no siblings to choose between, so there the exact
 * sequence can be compared.
 */
#include "ScannerRig.h"
#include "fs/FileSystem.h"
#include "support/Entries.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <mutex>
#include <set>
#include <string_view>

namespace {

using plavun::paths::kSeparator;
using plavun::test::Event;
using plavun::test::ExpectWalkOrder;
using plavun::test::ScannerRig;
using plavun::test::TempTree;

// The kind stays in the key, so a directory reported as a file does not match. An entry reported
// twice counts once here.
std::set<std::string> Names(const std::vector<Event>& finds) {
    std::set<std::string> names;
    for (const Event& e : finds) {
        names.insert(e.kind + ":" + e.name);
    }
    return names;
}

// Three levels, several files and directories in each.
class Bushy : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* d : {"a", "b", "c", "a/x", "a/y", "a/x/deep", "c/z", ".git", ".git/o"}) {
            tree.Dir(d);
        }
        for (const char* f : {"1", "2", ".rc", "a/3", "a/4", "a/x/5", "a/x/deep/6", "a/y/7", "b/8",
                              "c/z/9", ".git/HEAD", ".git/o/obj"}) {
            tree.File(f);
        }
        // On Windows hidden by the attribute, not by the leading dot.
        for (const char* hidden : {".git", ".rc"}) {
            ASSERT_TRUE(plavun::test::MakeHidden(tree.Path(hidden)));
        }
    }
    // Gives the same form as Names, from paths relative to the tree. For "file:a/3" the colon is
    // at 4, so "file:" is kept and "a/3" goes through tree.Path. Only the first colon splits.
    std::set<std::string> Expected(std::initializer_list<const char*> entries) const {
        std::set<std::string> names;
        for (std::string e : entries) {
            const auto colon = e.find(':');
            names.insert(e.substr(0, colon + 1) + tree.Path(e.substr(colon + 1)));
        }
        return names;
    }
    TempTree tree;
};

TEST_F(Bushy, RecursiveScanIsPreOrderWithFilesFirst) {
    ScannerRig rig;
    ASSERT_TRUE(rig.Scan(tree.Root(), true));
    // The separator is added because ExpectWalkOrder compares it with each parent path, cut just
    // after its last separator.
    ExpectWalkOrder(tree.Root() + kSeparator, rig.Finds());
    // Hidden entries differ by kind: the file .rc is reported, while .git and everything below it
    // are absent.
    EXPECT_EQ(Names(rig.Finds()),
              Expected({"file:1", "file:2", "file:.rc", "dir:a", "file:a/3", "file:a/4", "dir:a/x",
                        "file:a/x/5", "dir:a/x/deep", "file:a/x/deep/6", "dir:a/y", "file:a/y/7",
                        "dir:b", "file:b/8", "dir:c", "dir:c/z", "file:c/z/9"}));
}

TEST_F(Bushy, WithoutRecursiveOnlyTheDirectoryItself) {
    ScannerRig rig;
    ASSERT_TRUE(rig.Scan(tree.Root(), false));
    ExpectWalkOrder(tree.Root() + kSeparator, rig.Finds());
    // Sub-directories are still reported, just not entered.
    EXPECT_EQ(Names(rig.Finds()),
              Expected({"file:1", "file:2", "file:.rc", "dir:a", "dir:b", "dir:c"}));
}

TEST_F(Bushy, ATrailingSlashGivesTheSameResults) {
    ScannerRig plain, slash;
    ASSERT_TRUE(plain.Scan(tree.Root(), true));
    ASSERT_TRUE(slash.Scan(tree.Root() + kSeparator, true));
    // Compares whole event runs, list counts included, so the paths must match character for
    // character.
    EXPECT_EQ(plain.events, slash.events);
    // Only one is dropped; the path then ends in a separator, and no second one is
    // added.
    ScannerRig twice;
    ASSERT_TRUE(twice.Scan(tree.Root() + kSeparator + kSeparator, true));
    EXPECT_EQ(plain.events, twice.events);
    if constexpr (plavun::paths::kWindows) {
        // '/' separates there too.
        ScannerRig forward;
        ASSERT_TRUE(forward.Scan(tree.Root() + "/", true));
        EXPECT_EQ(plain.events, forward.events);
    }
}

// Left out by name: neither reported nor, for a directory, entered, so nothing below
// it is even looked at; with directories read ahead as on one thread.
TEST_F(Bushy, ExcludedNamesAreNeitherReportedNorEntered) {
    for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        ScannerRig rig(threads);
        std::mutex mutex;
        std::set<std::string> asked;
        // The predicate gets the bare name, not a path. The lock guards the set in case reading
        // threads call it concurrently.
        plavun::scanner::Enumeration(rig.scanner).Excluded = [&](std::string_view name) {
            const std::lock_guard lock(mutex);
            asked.emplace(name);
            return name == "x" || name == "2" || name == "c";
        };
        ASSERT_TRUE(rig.Scan(tree.Root(), true));
        ExpectWalkOrder(tree.Root() + kSeparator, rig.Finds());
        EXPECT_EQ(Names(rig.Finds()),
                  Expected({"file:1", "file:.rc", "dir:a", "file:a/3", "file:a/4", "dir:a/y",
                            "file:a/y/7", "dir:b", "file:b/8"}));
        // These lie below x and c. A directory read ahead but kept out of the events would still
        // show up here.
        for (const char* below : {"5", "deep", "6", "z", "9"}) {
            EXPECT_EQ(asked.count(below), 0u) << below;
        }
        // Shows that the recording works, so the zero counts above mean something.
        EXPECT_EQ(asked.count("x"), 1u);
    }
}

TEST_F(Bushy, ARelativeDirectoryGivesRelativePaths) {
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(plavun::test::FsPath(tree.Root()));
    ScannerRig rig;
    const bool ok = rig.Scan("a", false);
    // The working directory belongs to the whole process, so it is restored before the assertion,
    // which would leave the test early on failure.
    std::filesystem::current_path(cwd);
    ASSERT_TRUE(ok);
    const std::string a = std::string("a") + kSeparator;
    const std::set<std::string> expected = {"file:" + a + "3", "file:" + a + "4", "dir:" + a + "x",
                                            "dir:" + a + "y"};
    EXPECT_EQ(Names(rig.Finds()), expected);
}

TEST(ScannerTrees, ADeterministicChainInExactOrder) {
    TempTree tree;
    tree.Dir("d1/d2");
    tree.File("f0");
    tree.File("d1/f1");
    tree.File("d1/d2/f2");
    ScannerRig rig;
    ASSERT_TRUE(rig.Scan(tree.Root(), true));
    // Each directory holds one file and at most one sub-directory, so f0 must precede d1, and d1
    // its own f1.
    const std::vector<Event> expected = {{"file", tree.Path("f0")},
                                         {"dir", tree.Path("d1")},
                                         {"file", tree.Path("d1/f1")},
                                         {"dir", tree.Path("d1/d2")},
                                         {"file", tree.Path("d1/d2/f2")}};
    EXPECT_EQ(rig.Finds(), expected);
}

} // namespace
