/*
 * Builds small trees on disk, scans them and checks the fields of each reported record:
 * attributes, name, size and time, and whether the path is told to be ASCII. The rig gathers files
 * and directories in separate vectors, and most tests index these by full path so that directory
 * order does not matter. The last test swaps the fstatat call for one that fails on chosen names
 * and looks at the events instead of the records.
 */
#include "ScannerRig.h"
#include "fs/FileTime.h"
#include "fs/SysCalls.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using plavun::test::ScannerRig;
using plavun::test::TempTree;

// Indexes records by full path. emplace keeps the first record of a path and reports the second as
// not inserted, so an entry told twice fails here instead of vanishing in the map.
std::map<std::string, TFileDirInfo> ByName(const std::vector<TFileDirInfo>& infos) {
    std::map<std::string, TFileDirInfo> map;
    for (const TFileDirInfo& info : infos) {
        EXPECT_TRUE(map.emplace(info.FullName, info).second) << "twice: " << info.FullName;
    }
    return map;
}

// Expected attributes of one entry. The tables below fill it by position, so {true, false, false,
// true} means read-only and archive.
struct Flags {
    bool readOnly, hidden, sysFile, archive;
};

TEST(ScannerEntries, AttributesAndWhichPassTakesAnEntry) {
    TempTree tree;
    tree.File("plain");
    tree.File(".hidden");
    tree.File("readonly");
    chmod(tree.Path("readonly").c_str(), 0444);
    ASSERT_EQ(mkfifo(tree.Path("fifo").c_str(), 0644), 0);
    tree.Dir("dir");
    tree.File("dir/inside");
    tree.Dir("rodir");
    // The directory stays empty because an ordinary user cannot add or delete entries in it once
    // the write bits are gone. It can still be removed, since that needs write permission on its
    // parent.
    chmod(tree.Path("rodir").c_str(), 0555);
    tree.Dir(".hiddendir");
    tree.File(".hiddendir/secret");
    // Link targets are relative to the directory that holds the link, so dirlink really leads to
    // dir; following it would bring up dirlink/inside.
    ASSERT_EQ(symlink("dir", tree.Path("dirlink").c_str()), 0);
    ASSERT_EQ(symlink("plain", tree.Path("filelink").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", tree.Path("dangling").c_str()), 0);

    ScannerRig rig;
    ASSERT_TRUE(rig.Scan(tree.Root(), true));
    const std::map<std::string, Flags> files = {
        {"plain", {false, false, false, true}},
        {".hidden", {false, true, false, true}},
        {"readonly", {true, false, false, true}},
        {"fifo", {false, false, true, false}},
        {"dir/inside", {false, false, false, true}},
        // A link is a file-like entry, never a directory, and is not followed.
        {"dirlink", {false, false, false, false}},
        {"filelink", {false, false, false, false}},
        {"dangling", {false, false, false, false}},
    };
    const auto found = ByName(rig.files);
    // The paths in the map are unique, so equal counts together with a successful lookup of each
    // expected name prove that no other file was reported.
    EXPECT_EQ(found.size(), files.size());
    for (const auto& [name, flags] : files) {
        const auto it = found.find(tree.Path(name));
        ASSERT_NE(it, found.end()) << name;
        EXPECT_EQ(it->second.ReadOnly, flags.readOnly) << name;
        EXPECT_EQ(it->second.Hidden, flags.hidden) << name;
        EXPECT_EQ(it->second.SysFile, flags.sysFile) << name;
        EXPECT_EQ(it->second.Archive, flags.archive) << name;
    }
    // The hidden directory is neither reported nor entered.
    const auto dirs = ByName(rig.dirs);
    // Exactly dir and rodir: dirlink is counted among the files above, although its target is a
    // directory.
    ASSERT_EQ(dirs.size(), 2u);
    const TFileDirInfo& dir = dirs.at(tree.Path("dir"));
    EXPECT_FALSE(dir.ReadOnly || dir.Hidden || dir.SysFile || dir.Archive);
    const TFileDirInfo& rodir = dirs.at(tree.Path("rodir"));
    EXPECT_TRUE(rodir.ReadOnly);
    EXPECT_FALSE(rodir.Hidden || rodir.SysFile || rodir.Archive);
    EXPECT_EQ(found.count(tree.Path(".hiddendir/secret")), 0u);
    EXPECT_EQ(found.count(tree.Path("dirlink/inside")), 0u);
}

TEST(ScannerEntries, NamesAreReportedByteForByte) {
    TempTree tree;
    // Linux allows any byte in a name except the slash and the zero byte, and most of its file
    // systems limit a name to 255 bytes. These names cover control characters, invalid UTF-8,
    // spaces at both ends, wildcard characters and that full length.
    const std::string names[] = {"line\nbreak",
                                 "\xC8"
                                 "aj.txt", // Windows-1250 "Čaj.txt", not UTF-8
                                 std::string(255, 'n'),
                                 "Žltý kôň.txt",
                                 " lead and trail ",
                                 "back\\slash*?<>|:\"",
                                 "\x01\x7F\xFF",
                                 "-",
                                 "..."};
    for (const std::string& name : names) {
        tree.File(name, "x");
    }
    // Three letters, a line break and one high byte plus 250 letters make 255 bytes, so this
    // directory and the file in it both have names of the full length.
    const std::string dirName = "dir\n\xE9" + std::string(250, 'd');
    tree.Dir(dirName);
    tree.File(dirName + "/" + std::string(255, 'f'));

    ScannerRig rig;
    ASSERT_TRUE(rig.Scan(tree.Root(), true));
    const auto found = ByName(rig.files);
    // The extra one is the file inside the long-named directory.
    EXPECT_EQ(found.size(), std::size(names) + 1);
    for (const std::string& name : names) {
        EXPECT_EQ(found.count(tree.Path(name)), 1u) << name;
    }
    EXPECT_EQ(found.count(tree.Path(dirName + "/" + std::string(255, 'f'))), 1u);
    ASSERT_EQ(rig.dirs.size(), 1u);
    EXPECT_EQ(rig.dirs[0].FullName, tree.Path(dirName));
    // "..." is an ordinary hidden file; "." and ".." never come.
    EXPECT_TRUE(found.at(tree.Path("...")).Hidden);
}

// The handlers of the rig hold what the scanner tells of each entry to its path (with
// every scan of these tests); here the cases that tell a directory's bytes from a
// name's, on one thread and on several, and the records it tells nothing of.
TEST(ScannerEntries, TellsWhetherAReportedPathIsAscii) {
    TempTree tree;
    tree.Dir("plain");
    tree.Dir("\xC3\x9A\xC4\x8Dty");
    tree.Dir("\xC5\xBD/b");
    tree.File("plain/a.txt");
    tree.File("plain/\xC8"
              "aj.txt"); // Windows-1250, not UTF-8
    tree.File("\xC3\x9A\xC4\x8Dty/a.txt");
    tree.File("\xC5\xBD/b/c.txt");
    for (const unsigned threads : {1u, 0u}) {
        // The second root has non-ASCII bytes itself, so even an entry with a plain name below it,
        // such as b/c.txt, has a path that is not ASCII.
        for (const std::string& root : {tree.Root(), tree.Path("\xC5\xBD")}) {
            ScannerRig rig(threads);
            TFileDirInfo copy;
            // Starts as true so that the test fails if the handler never runs.
            bool toldOfCopy = true;
            // This handler takes the place of the rig's own, so it has to call the rig's check
            // itself.
            rig.scanner.OnFileFind = [&](TZarnDirScanner* s, const TFileDirInfo& info) {
                rig.ExpectWhatIsTold(*s, info);
                copy = info;
                // The copy equals the reported record in every field but is another object, and
                // the scanner is expected to tell nothing of it, both here during the scan and
                // after it has ended.
                toldOfCopy = plavun::scanner::Reported(*s, copy).has_value();
            };
            ASSERT_TRUE(rig.Scan(root, true));
            EXPECT_FALSE(toldOfCopy) << root;
            EXPECT_FALSE(plavun::scanner::Reported(rig.scanner, copy).has_value());
        }
    }
}

TEST(ScannerEntries, SizeKeepsTheLow32BitsOnly) {
    // The reported size is the low half of the real one read as a signed number. 5 GiB is 4 GiB +
    // 1 GiB and leaves 1 << 30; 2 GiB + 1 sets the top bit and gives INT32_MIN + 1; 4 GiB - 1 has
    // all 32 bits set and gives -1.
    const struct {
        const char* name;
        off_t size;
        std::int32_t reported;
    } cases[] = {
        {"small", 5, 5},
        {"five-gib", off_t{5} << 30, 1 << 30},
        {"four-gib-and-3", (off_t{4} << 30) + 3, 3},
        {"two-gib-and-1", (off_t{2} << 30) + 1, INT32_MIN + 1},
        {"four-gib-less-1", (off_t{4} << 30) - 1, -1},
    };
    TempTree tree;
    for (const auto& c : cases) {
        const int fd = open(tree.Path(c.name).c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        // ftruncate sets the length without writing data, so where sparse files are supported the
        // gigabytes take up hardly any disk space.
        const bool sized = ftruncate(fd, c.size) == 0;
        // Closed before the result is looked at, because GTEST_SKIP returns from the test and
        // would leave the descriptor open.
        close(fd);
        if (!sized) {
            GTEST_SKIP() << "the file system refuses a sparse file of " << c.size << " bytes";
        }
    }
    ScannerRig rig;
    ASSERT_TRUE(rig.Scan(tree.Root(), false));
    const auto found = ByName(rig.files);
    for (const auto& c : cases) {
        EXPECT_EQ(found.at(tree.Path(c.name)).Size, c.reported) << c.name;
    }
}

TEST(ScannerEntries, TimeIsTheLastWriteAsADateTimeValue) {
    TempTree tree;
    tree.File("f");
    tree.Dir("d");
    // UTIME_OMIT leaves the access time alone. The write time is an odd second and a half, while
    // the expected value below is built from 1709214330: the scanner rounds down to an even
    // second, so 1709214331.5 loses 1.5 seconds.
    const timespec times[2] = {{0, UTIME_OMIT}, {1709214331, 500000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, tree.Path("f").c_str(), times, 0), 0);
    // Set after the last change to the tree, since creating an entry in d would give it a new
    // write time.
    ASSERT_EQ(utimensat(AT_FDCWD, tree.Path("d").c_str(), times, 0), 0);
    ScannerRig rig;
    ASSERT_TRUE(rig.Scan(tree.Root(), false));
    // The expected value goes through the local-time conversion as well, so the test does not
    // depend on the time zone of the machine.
    plavun::fs::LocalTimeConverter clock;
    const double expected = clock.FileTimeToDateTime(1709214330);
    ASSERT_EQ(rig.files.size(), 1u);
    EXPECT_DOUBLE_EQ(rig.files[0].Time, expected);
    ASSERT_EQ(rig.dirs.size(), 1u);
    EXPECT_DOUBLE_EQ(rig.dirs[0].Time, expected);
}

} // namespace

namespace {

using plavun::test::Event;

// The entries whose kind cannot be told (every fstatat failure but ENOENT, which is an
// entry gone meanwhile) are told to the enumeration's observer with their path and
// errno, on both walks; nothing else about them is reported.
TEST(ScannerEntries, AnEntryThatCannotBeExaminedIsToldWithItsReason) {
    TempTree tree;
    tree.Dir("d");
    tree.File("d/denied");
    tree.File("d/broken");
    tree.File("d/gone");
    tree.File("d/fine");
    plavun::fs::SysCallsOverride calls;
    // The replacement below captures nothing; a static variable is one it can still reach. It is
    // assigned anew on each run because it points into this run's override object.
    static const plavun::fs::SysCalls* saved = nullptr;
    saved = &calls.Saved();
    calls.Calls().FStatAt = [](int dir, const char* name, struct stat* st, int flags) {
        const std::string_view n = name;
        // The call gets the bare name relative to an open directory, so the comparison is with
        // "denied" and not "d/denied". Other names, d among them, go to the saved call.
        if (n == "denied" || n == "broken" || n == "gone") {
            errno = n == "denied" ? EACCES : (n == "broken" ? EIO : ENOENT);
            return -1;
        }
        return saved->FStatAt(dir, name, st, flags);
    };
    for (const unsigned threads : {1u, 4u}) {
        ScannerRig rig(threads);
        ASSERT_TRUE(rig.Scan(tree.Root(), true));
        std::vector<Event> told;
        for (const Event& e : rig.events) {
            // Both kinds are kept, so an entry wrongly told as unreadable would also upset the
            // comparison.
            if (e.kind == "unexamined" || e.kind == "unreadable") {
                told.push_back(e);
            }
        }
        // The order in which a directory lists its entries is not fixed, so the events are sorted
        // by path, which puts broken before denied.
        std::sort(told.begin(), told.end(),
                  [](const Event& a, const Event& b) { return a.name < b.name; });
        const std::vector<Event> expected = {
            {"unexamined", tree.Path("d/broken") + " " + std::to_string(EIO)},
            {"unexamined", tree.Path("d/denied") + " " + std::to_string(EACCES)},
        };
        EXPECT_EQ(told, expected) << "threads " << threads;
        // Only one directory and one file remain to be found, so this order is certain without
        // sorting.
        const std::vector<Event> finds = {{"dir", tree.Path("d")}, {"file", tree.Path("d/fine")}};
        EXPECT_EQ(rig.Finds(), finds) << "threads " << threads;
    }
}

} // namespace
