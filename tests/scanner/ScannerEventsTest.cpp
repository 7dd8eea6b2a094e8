/*
 * Checks which events a scan fires, in what order, and what state it leaves behind. The rig turns
 * each callback into an event of a kind and a text, and keeps pointers to the two lists handed
 * over near the end of a scan. The tests compare whole event sequences, then look at the lists
 * after successful, refused and interrupted scans.
 */
#include "ScannerRig.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using plavun::test::Event;
using plavun::test::ScannerRig;
using plavun::test::TempTree;

TEST(ScannerEvents, ANewScannerIsEmpty) {
    TZarnDirScanner scanner;
    EXPECT_FALSE(scanner.Recursive);
    EXPECT_TRUE(scanner.Directory.empty());
    EXPECT_FALSE(scanner.OnFileFind || scanner.OnDirFind || scanner.OnGetDirList ||
                 scanner.OnGetFileList || scanner.OnStart || scanner.OnFinish);
}

TEST(ScannerEvents, AnEmptyDirectoryGivesTheFrameOfEventsOnly) {
    TempTree tree;
    ScannerRig rig;
    EXPECT_TRUE(rig.Scan(tree.Root(), true));
    // Both list events come even when nothing was found, with a count of 0.
    const std::vector<Event> expected = {
        {"start", ""}, {"dirlist", "0"}, {"filelist", "0"}, {"finish", ""}};
    EXPECT_EQ(rig.events, expected);
}

TEST(ScannerEvents, EventsComeStartFindsListsFinish) {
    TempTree tree;
    tree.File("f");
    tree.Dir("d");
    tree.File("d/g");
    ScannerRig rig;
    ASSERT_TRUE(rig.Scan(tree.Root(), true));
    // One file and one directory in the root make the full order predictable: the root's file,
    // then d, then what d holds. The lists follow once all finds are told, with 1 directory and 2
    // files.
    const std::vector<Event> expected = {{"start", ""},           {"file", tree.Path("f")},
                                         {"dir", tree.Path("d")}, {"file", tree.Path("d/g")},
                                         {"dirlist", "1"},        {"filelist", "2"},
                                         {"finish", ""}};
    EXPECT_EQ(rig.events, expected);
}

TEST(ScannerEvents, TheListsHoldWhatTheHandlersSawInTheSameOrder) {
    TempTree tree;
    for (const char* d : {"a", "b", "a/c"}) {
        tree.Dir(d);
    }
    for (const char* f : {"1", "2", "a/3", "a/c/4", "b/5", "b/6"}) {
        tree.File(f, f);
    }
    ScannerRig rig;
    ASSERT_TRUE(rig.Scan(tree.Root(), true));
    ASSERT_NE(rig.fileList, nullptr);
    ASSERT_NE(rig.dirList, nullptr);
    // ASSERT_EQ only returns from this lambda, but that is enough to keep the loop from indexing
    // past the shorter side.
    const auto same = [](const std::vector<TFileDirInfo>& seen, const TFileDirInfoArray& list) {
        ASSERT_EQ(seen.size(), list.size());
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].FullName, list[i].FullName);
            EXPECT_EQ(seen[i].Time, list[i].Time);
            EXPECT_EQ(seen[i].Size, list[i].Size);
            EXPECT_EQ(seen[i].ReadOnly, list[i].ReadOnly);
            EXPECT_EQ(seen[i].Hidden, list[i].Hidden);
            EXPECT_EQ(seen[i].SysFile, list[i].SysFile);
            EXPECT_EQ(seen[i].Archive, list[i].Archive);
        }
    };
    same(rig.files, *rig.fileList);
    same(rig.dirs, *rig.dirList);
    EXPECT_EQ(rig.files.size(), 6u);
    EXPECT_EQ(rig.dirs.size(), 3u);
}

TEST(ScannerEvents, AFailedScanFiresNothingAndKeepsTheLists) {
    TempTree tree;
    tree.File("f");
    tree.Dir("d");
    ScannerRig rig;
    ASSERT_TRUE(rig.Scan(tree.Root(), false));
    // These pointers are kept across the later scans, so the checks read the scanner's own lists
    // and not something the rig recorded.
    const TFileDirInfoArray* files = rig.fileList;
    const TFileDirInfoArray* dirs = rig.dirList;
    ASSERT_EQ(files->size(), 1u);
    // An empty path, a path that does not exist, a regular file, and the same file with a trailing
    // slash, which must not make it pass for a directory.
    for (const std::string& bad :
         {std::string(), tree.Path("missing"), tree.Path("f"), tree.Path("f/")}) {
        EXPECT_FALSE(rig.Scan(bad, true)) << bad;
        // The successful scan above did fire events, so this also relies on the rig starting each
        // scan with an empty record.
        EXPECT_TRUE(rig.events.empty()) << bad;
        ASSERT_EQ(files->size(), 1u);
        EXPECT_EQ((*files)[0].FullName, tree.Path("f"));
        ASSERT_EQ(dirs->size(), 1u);
        EXPECT_EQ((*dirs)[0].FullName, tree.Path("d"));
    }
}

TEST(ScannerEvents, OnStartComesBeforeTheListsAreEmptied) {
    TempTree tree;
    tree.File("f");
    ScannerRig rig;
    ASSERT_TRUE(rig.Scan(tree.Root(), false));
    const TFileDirInfoArray* files = rig.fileList;
    std::size_t atStart = 0;
    // On the second scan the handler still sees the one file left by the first. The size after
    // that scan is 1 again and not 2, so the list was emptied before it was refilled.
    rig.scanner.OnStart = [&](TZarnDirScanner*) { atStart = files->size(); };
    ASSERT_TRUE(rig.Scan(tree.Root(), false));
    EXPECT_EQ(atStart, 1u);
    EXPECT_EQ(files->size(), 1u);
}

TEST(ScannerEvents, WorksWithoutHandlers) {
    TempTree tree;
    tree.Dir("d");
    tree.File("d/f");
    // A bare scanner is used because the rig assigns handlers of its own.
    TZarnDirScanner scanner;
    scanner.Directory = tree.Root();
    scanner.Recursive = true;
    EXPECT_TRUE(scanner.Scan());
}

TEST(ScannerEvents, AnExceptionFromAHandlerLeavesTheScannerUsable) {
    TempTree tree;
    tree.Dir("d");
    tree.File("d/f");
    ScannerRig rig;
    // Replaces the rig's file handler, so the exception leaves the scan part way, after d has been
    // entered.
    rig.scanner.OnFileFind = [](TZarnDirScanner*, const TFileDirInfo&) {
        throw std::runtime_error("handler failed");
    };
    EXPECT_THROW(rig.Scan(tree.Root(), true), std::runtime_error);
    rig.scanner.OnFileFind = nullptr;
    EXPECT_TRUE(rig.Scan(tree.Root(), true));
    // The rig's file handler is gone by now, so the check reads the list. A size of 1 shows that
    // the interrupted scan left no record behind in it.
    EXPECT_EQ(rig.fileList->size(), 1u);
}

} // namespace
