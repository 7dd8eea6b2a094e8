// The scanner on Windows: attributes from the Win32 bits (hidden without a dot, system,
// read-only), junctions listed as files and never entered, a drive's root, trees past
// MAX_PATH, names without a UTF-8 form, and the read-ahead giving what the
// single-thread walk gives.

#include "ScannerRig.h"
#include "fs/DirectoryReader.h"
#include "fs/FileSystem.h"
#include "fs/FileTime.h"
#include "support/TempTree.h"
#include "support/Win32Fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <string>

namespace {

using plavun::test::Event;
using plavun::test::ExpectWalkOrder;
using plavun::test::Long;
using plavun::test::ScannerRig;
using plavun::test::SetAttributes;
using plavun::test::TempTree;

std::map<std::string, TFileDirInfo> ByName(const std::vector<TFileDirInfo>& infos) {
    std::map<std::string, TFileDirInfo> map;
    for (const TFileDirInfo& info : infos) {
        EXPECT_TRUE(map.emplace(info.FullName, info).second) << "twice: " << info.FullName;
    }
    return map;
}

std::set<std::string> Names(const std::vector<Event>& events) {
    std::set<std::string> names;
    for (const Event& e : events) {
        names.insert(e.kind + ":" + e.name);
    }
    return names;
}

struct Flags {
    bool readOnly, hidden, sysFile, archive;
};

TEST(ScannerWindows, AttributesComeFromTheWin32Bits) {
    TempTree tree;
    tree.File("plain");
    tree.File("hidden"); // no leading dot: hidden by the attribute alone
    tree.File("readonly");
    tree.File("system");
    tree.File("bare");
    tree.Dir("dir");
    tree.File("dir/inside");
    tree.Dir("hiddendir"); // not reported, not entered
    tree.File("hiddendir/secret");
    tree.Dir("systemdir"); // likewise
    tree.File("systemdir/secret");
    for (const char* file : {"plain", "hidden", "readonly", "system"}) {
        ASSERT_TRUE(SetAttributes(tree.Path(file), FILE_ATTRIBUTE_ARCHIVE));
    }
    ASSERT_TRUE(SetAttributes(tree.Path("dir/inside"), FILE_ATTRIBUTE_ARCHIVE));
    ASSERT_TRUE(SetAttributes(tree.Path("hidden"), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetAttributes(tree.Path("readonly"), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(SetAttributes(tree.Path("system"), FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(SetAttributes(tree.Path("bare"), 0, FILE_ATTRIBUTE_ARCHIVE));
    ASSERT_TRUE(SetAttributes(tree.Path("hiddendir"), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetAttributes(tree.Path("systemdir"), FILE_ATTRIBUTE_SYSTEM));

    for (const unsigned threads : {1u, 4u}) {
        ScannerRig rig(threads);
        ASSERT_TRUE(rig.Scan(tree.Root(), true));
        std::map<std::string, Flags> files = {
            {"plain", {false, false, false, true}},
            {"hidden", {false, true, false, true}},
            {"readonly", {true, false, false, true}},
            {"system", {false, false, true, true}},
            {"dir\\inside", {false, false, false, true}},
            // Wine keeps the archive bit of every file: it cannot be taken away there.
            {"bare", {false, false, false, plavun::test::UnderWine()}},
        };
        const auto found = ByName(rig.files);
        for (const auto& [name, flags] : files) {
            const auto it = found.find(tree.Path(name));
            ASSERT_NE(it, found.end()) << name;
            EXPECT_EQ(it->second.ReadOnly, flags.readOnly) << name;
            EXPECT_EQ(it->second.Hidden, flags.hidden) << name;
            EXPECT_EQ(it->second.SysFile, flags.sysFile) << name;
            EXPECT_EQ(it->second.Archive, flags.archive) << name;
        }
        EXPECT_EQ(found.size(), files.size());
        EXPECT_EQ(found.count(tree.Path("hiddendir/secret")), 0u);
        EXPECT_EQ(found.count(tree.Path("systemdir/secret")), 0u);
        const auto dirs = ByName(rig.dirs);
        ASSERT_EQ(dirs.size(), 1u);
        EXPECT_EQ(dirs.count(tree.Path("dir")), 1u);
    }
}

TEST(ScannerWindows, AJunctionIsAFileEntryAndNeverEntered) {
    TempTree tree;
    tree.Dir("dir");
    tree.File("dir/inside");
    if (!plavun::test::MakeJunction(tree.Path("junction"), tree.Path("dir"))) {
        GTEST_SKIP() << plavun::test::kNoJunction;
    }
    for (const unsigned threads : {1u, 4u}) {
        ScannerRig rig(threads);
        ASSERT_TRUE(rig.Scan(tree.Root(), true));
        const std::set<std::string> expected = {"file:" + tree.Path("junction"),
                                                "dir:" + tree.Path("dir"),
                                                "file:" + tree.Path("dir/inside")};
        EXPECT_EQ(Names(rig.Finds()), expected) << threads;
        // Chosen as the directory to scan, it is taken as it stands.
        ASSERT_TRUE(rig.Scan(tree.Path("junction"), true));
        const std::set<std::string> through = {"file:" + tree.Path("junction/inside")};
        EXPECT_EQ(Names(rig.Finds()), through) << threads;
    }
}

TEST(ScannerWindows, SizeKeepsTheLow32BitsAndTimeIsTheLocalLastWrite) {
    TempTree tree;
    tree.File("big");
    const HANDLE file =
        CreateFileW(Long(tree.Path("big")).c_str(), GENERIC_WRITE | FILE_WRITE_ATTRIBUTES, 0,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD returned = 0;
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    LARGE_INTEGER at{};
    at.QuadPart = (LONGLONG{4} << 30) + 3;
    const bool sized = SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    const std::uint64_t ticks = (1709214331ULL + 11644473600ULL) * 10000000ULL + 5000000;
    const FILETIME written{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    const bool timed = SetFileTime(file, nullptr, nullptr, &written);
    CloseHandle(file);
    if (!sized) {
        GTEST_SKIP() << "the file system refuses a sparse file of 4 GiB";
    }
    ASSERT_TRUE(timed);
    ScannerRig rig;
    ASSERT_TRUE(rig.Scan(tree.Root(), false));
    ASSERT_EQ(rig.files.size(), 1u);
    EXPECT_EQ(rig.files[0].Size, 3);
    EXPECT_DOUBLE_EQ(rig.files[0].Time, plavun::fs::DateTimeFromFileTime(ticks));
}

TEST(ScannerWindows, ADrivesRootGivesSinglySeparatedPaths) {
    TempTree tree;
    const std::string drive = tree.Root().substr(0, 3); // "C:\"
    ASSERT_EQ(drive.substr(1), ":\\");
    ScannerRig rig;
    ASSERT_TRUE(rig.Scan(drive, false));
    ASSERT_FALSE(rig.dirs.empty());
    for (const Event& e : rig.Finds()) {
        ASSERT_GT(e.name.size(), 3u);
        EXPECT_EQ(e.name.substr(0, 3), drive) << e.name;
        EXPECT_EQ(e.name.find('\\', 3), std::string::npos) << e.name;
    }
    // The same drive without its separator is its root too, never "C:*".
    ScannerRig bare;
    ASSERT_TRUE(bare.Scan(drive.substr(0, 2), false));
    EXPECT_EQ(Names(bare.Finds()), Names(rig.Finds()));
}

// A chain past MAX_PATH, with a file and a leaf directory at every level, walked by
// both walks; the deepest path is reported whole.
TEST(ScannerWindows, ATreeDeeperThanMaxPath) {
    TempTree tree;
    const std::string step(30, 's');
    std::string path = tree.Root();
    std::set<std::string> expected;
    while (path.size() < MAX_PATH * 2) {
        ASSERT_TRUE(plavun::test::MakeFile(Long(path + "\\f")));
        ASSERT_TRUE(plavun::test::MakeDirectory(Long(path + "\\e")));
        expected.insert("file:" + path + "\\f");
        expected.insert("dir:" + path + "\\e");
        path += "\\" + step;
        ASSERT_TRUE(plavun::test::MakeDirectory(Long(path)));
        expected.insert("dir:" + path);
    }
    for (const unsigned threads : {1u, 4u}) {
        ScannerRig rig(threads);
        ASSERT_TRUE(rig.Scan(tree.Root(), true));
        ExpectWalkOrder(tree.Root() + "\\", rig.Finds());
        EXPECT_EQ(Names(rig.Finds()), expected) << threads;
        EXPECT_EQ(std::count_if(rig.events.begin(), rig.events.end(),
                                [](const Event& e) { return e.kind == "unreadable"; }),
                  0);
    }
    plavun::test::RemoveTree(Long(tree.Path(step)));
}

TEST(ScannerWindows, ANameWithoutAUtf8FormIsLeftOutAndTheObserverHears) {
    TempTree tree;
    tree.Dir("d");
    tree.File("d/fine");
    if (!plavun::test::MakeFile(Long(tree.Path("d")) + L"\\lone\xDC00")) {
        GTEST_SKIP() << "this file system takes no name with an unpaired surrogate"
                        " (Wine keeps its names in UTF-8 on the host)";
    }
    ScannerRig rig;
    ASSERT_TRUE(rig.Scan(tree.Root(), true));
    const std::vector<Event> expected = {{"dir", tree.Path("d")}, {"file", tree.Path("d/fine")}};
    EXPECT_EQ(rig.Finds(), expected);
    EXPECT_EQ(std::count(rig.events.begin(), rig.events.end(),
                         Event{"unreadable", tree.Path("d") + " " + std::to_string(EILSEQ)}),
              1);
}

// Through the seam before a sub-directory opens: one removed, one refused and one
// swapped for a junction right then. Each is reported unreadable with its reason, the
// junction's target is never entered, and the read-ahead tells the same.
TEST(ScannerWindows, DirectoriesThatGoOrChangeRightBeforeTheyOpen) {
    TempTree tree;
    for (const char* d : {"a", "a/vanish", "a/locked", "a/swapped", "b", "target"}) {
        tree.Dir(d);
    }
    for (const char* f : {"a/vanish/gone", "a/swapped/gone", "b/stays", "target/never"}) {
        tree.File(f);
    }
    bool junctions = true;
    plavun::fs::SetOpenSubdirectoryHook([&](const plavun::fs::DirectoryHandle& parent,
                                            const char* name) {
        const std::string n = name;
        if (n == "locked") {
            return EACCES;
        }
        if (n == "vanish" || n == "swapped") {
            const std::wstring path =
                parent.WidePath() + L"\\" + plavun::utf16::WideFromUtf8(n).value();
            plavun::test::RemoveTree(path);
            if (n == "swapped") {
                junctions = plavun::test::MakeJunction(tree.Path("a/swapped"), tree.Path("target"));
            }
        }
        return 0;
    });
    std::vector<std::vector<Event>> runs;
    for (const unsigned threads : {1u, 4u}) {
        tree.Dir("a/vanish");
        tree.Dir("a/swapped");
        plavun::test::RemoveTree(Long(tree.Path("a/swapped")));
        tree.Dir("a/swapped");
        ScannerRig rig(threads);
        ASSERT_TRUE(rig.Scan(tree.Root(), true));
        runs.push_back(rig.events);
        std::vector<std::string> unreadable;
        for (const Event& e : rig.events) {
            if (e.kind == "unreadable") {
                unreadable.push_back(e.name);
            }
        }
        std::sort(unreadable.begin(), unreadable.end());
        const std::vector<std::string> wanted = {
            tree.Path("a/locked") + " " + std::to_string(EACCES),
            tree.Path("a/swapped") + " " + std::to_string(junctions ? ENOTDIR : ENOENT),
            tree.Path("a/vanish") + " " + std::to_string(ENOENT),
        };
        EXPECT_EQ(unreadable, wanted) << threads;
        const auto found = ByName(rig.files);
        EXPECT_EQ(found.count(tree.Path("a/swapped/never")), 0u);
        EXPECT_EQ(found.count(tree.Path("b/stays")), 1u);
    }
    plavun::fs::SetOpenSubdirectoryHook(nullptr);
    EXPECT_EQ(runs[0], runs[1]);
}

// While the walk is below a directory, through the seam right before a sub-directory
// opens: the directory the walk is in cannot be renamed away (and so cannot be replaced
// by a junction to somewhere else), so what is opened is what was read.
TEST(ScannerWindows, TheDirectoryBeingReadCannotBeRenamedAway) {
    TempTree tree;
    tree.Dir("outer/inner");
    tree.File("outer/inner/f");
    bool renamed = false;
    DWORD refusal = 0;
    plavun::fs::SetOpenSubdirectoryHook([&](const plavun::fs::DirectoryHandle&, const char* name) {
        if (std::string(name) == "inner" && !renamed) {
            renamed = MoveFileExW(Long(tree.Path("outer")).c_str(),
                                  Long(tree.Path("elsewhere")).c_str(), 0) != 0;
            refusal = GetLastError();
        }
        return 0;
    });
    ScannerRig rig(1);
    const bool scanned = rig.Scan(tree.Root(), true);
    plavun::fs::SetOpenSubdirectoryHook(nullptr);
    ASSERT_TRUE(scanned);
    if (renamed && plavun::test::UnderWine()) {
        GTEST_SKIP() << "Wine does not enforce the share mode on a renamed directory "
                        "(Windows refuses with ERROR_SHARING_VIOLATION)";
    }
    EXPECT_FALSE(renamed);
    EXPECT_EQ(refusal, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    const std::vector<Event> expected = {{"dir", tree.Path("outer")},
                                         {"dir", tree.Path("outer/inner")},
                                         {"file", tree.Path("outer/inner/f")}};
    EXPECT_EQ(rig.Finds(), expected);
}

// The walk holds each directory it reads open without FILE_SHARE_DELETE, so that
// nothing can rename or replace it while the walk goes on below it; once the scan is
// over nothing is held, and the rename that follows a scan is free to rename any of
// them. (Wine enforces no share mode on a rename, so there the second half only shows
// that nothing breaks.)
TEST(ScannerWindows, HoldsNothingOnceTheScanIsOver) {
    TempTree tree;
    tree.Dir("Účty/Ďalšie");
    tree.File("Účty/Ďalšie/f");
    for (const unsigned threads : {1u, 4u}) {
        ScannerRig rig(threads);
        ASSERT_TRUE(rig.Scan(tree.Root(), true));
        ASSERT_EQ(rig.files.size(), 1u);
        const plavun::Result<void> inner =
            plavun::fs::MoveFile(tree.Path("Účty/Ďalšie"), tree.Path("Účty/Dalsie"));
        EXPECT_TRUE(inner.Ok()) << inner.Error().Reason;
        const plavun::Result<void> outer =
            plavun::fs::MoveFile(tree.Path("Účty"), tree.Path("Ucty"));
        EXPECT_TRUE(outer.Ok()) << outer.Error().Reason;
        ASSERT_TRUE(plavun::fs::MoveFile(tree.Path("Ucty"), tree.Path("Účty")).Ok());
        ASSERT_TRUE(plavun::fs::MoveFile(tree.Path("Účty/Dalsie"), tree.Path("Účty/Ďalšie")).Ok());
    }
}

} // namespace
