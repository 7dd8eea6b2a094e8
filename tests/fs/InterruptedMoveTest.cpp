// What a move killed between the steps of a fallback (RENAME_NOREPLACE refused through
// the system-call seam) leaves, as LeftAt tells it, and TakeBackAt putting the old name
// back as the only one; and what it never takes back: anything at the new name that
// this program did not provably make for that very move.

#include "commands/TreeSnapshot.h"
#include "fs/MoveFallback.h"
#include "support/SysCallsRig.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using namespace plavun::fs;
using plavun::test::Snapshot;
using plavun::test::SysCallsRig;
using plavun::test::TempTree;
using Tree = std::map<std::string, std::string>;
using Step = std::function<void()> SysCallsRig::*;

const char* Name(MoveLeft left) {
    switch (left) {
    case MoveLeft::Nothing:
        return "Nothing";
    case MoveLeft::Made:
        return "Made";
    case MoveLeft::Gone:
        return "Gone";
    case MoveLeft::SecondName:
        return "SecondName";
    case MoveLeft::Reserved:
        return "Reserved";
    case MoveLeft::ReservedAlone:
        return "ReservedAlone";
    case MoveLeft::TakenByEmpty:
        return "TakenByEmpty";
    case MoveLeft::Taken:
        return "Taken";
    }
    return "?";
}

// A time before anything the test makes, and one after.
constexpr std::int64_t kLongAgo = 0;

// The value of an entry's extended attribute, or "(none)".
std::string Attribute(const std::string& path, const char* attribute) {
    char value[256];
    const ssize_t size = lgetxattr(path.c_str(), attribute, value, sizeof value);
    return size < 0 ? "(none)" : std::string(value, static_cast<std::size_t>(size));
}

// A step of a fallback move the move is killed at, with what the file system refuses,
// and what is left then: as told to a caller that knows since when an unmarked
// reservation counts (an undo), and to one that does not (the next run).
struct Cut {
    const char* name;
    bool directory;
    bool refuseLinks;
    bool refuseSymlinks;
    bool refuseXattrs;
    bool dropStickyBit;
    Step at;
    MoveLeft left;
    MoveLeft leftWithoutTime;
};

void PrintTo(const Cut& cut, std::ostream* out) {
    *out << cut.name;
}

const Cut kCuts[] = {
    {"LinkFileMarked", false, false, false, false, false, &SysCallsRig::BeforeLink,
     MoveLeft::Nothing, MoveLeft::Nothing},
    {"LinkFileLinked", false, false, false, false, false, &SysCallsRig::AfterLink,
     MoveLeft::SecondName, MoveLeft::SecondName},
    {"LinkFileOldNameRemoved", false, false, false, false, false, &SysCallsRig::AfterUnlink,
     MoveLeft::Made, MoveLeft::Made},
    {"FileReservedByALink", false, true, false, false, false, &SysCallsRig::AfterReserve,
     MoveLeft::Reserved, MoveLeft::Reserved},
    {"UnmarkableFileReservedByALink", false, false, false, true, false,
     &SysCallsRig::BeforePlainRename, MoveLeft::Reserved, MoveLeft::Reserved},
    {"EmptyFileReserved", false, true, true, false, false, &SysCallsRig::AfterReserve,
     MoveLeft::Reserved, MoveLeft::TakenByEmpty},
    {"EmptyFileMarked", false, true, true, false, false, &SysCallsRig::BeforePlainRename,
     MoveLeft::Reserved, MoveLeft::Reserved},
    {"DirectoryReserved", true, false, false, false, false, &SysCallsRig::AfterReserve,
     MoveLeft::Reserved, MoveLeft::TakenByEmpty},
    {"DirectoryMarked", true, false, false, false, false, &SysCallsRig::BeforePlainRename,
     MoveLeft::Reserved, MoveLeft::Reserved},
    {"DirectoryUnmarked", true, false, false, true, false, &SysCallsRig::BeforePlainRename,
     MoveLeft::Reserved, MoveLeft::TakenByEmpty},
    // Neither mark nor mode kept (a FUSE mount without extended attributes).
    {"DirectoryUnknown", true, false, false, true, true, &SysCallsRig::BeforePlainRename,
     MoveLeft::TakenByEmpty, MoveLeft::TakenByEmpty},
};

class InterruptedMove : public ::testing::TestWithParam<Cut> {
protected:
    void SetUp() override {
        const Cut& cut = GetParam();
        if (cut.directory) {
            tree.Dir("Účty");
            tree.File("Účty/f", "source");
        } else {
            tree.File("Účty", "source");
        }
        tree.File("other", "other");
        before = Snapshot(tree.Root());
        rig.RefuseNoReplace = true;
        rig.RefuseLinks = cut.refuseLinks;
        rig.RefuseSymlinks = cut.refuseSymlinks;
        rig.RefuseXattrs = cut.refuseXattrs;
        rig.DropStickyBit = cut.dropStickyBit;
    }
    // The move, in a child that dies at the cut's step.
    void Kill() {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            rig.*GetParam().at = [] { _exit(0); };
            MoveFile(Path("Účty"), Path("Ucty"));
            _exit(1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the move never got there";
    }
    std::string Path(const std::string& relative) const { return tree.Path(relative); }
    MoveLeft Left(std::int64_t since) const {
        return LeftAt(AT_FDCWD, Path("Účty").c_str(), AT_FDCWD, Path("Ucty").c_str(), since);
    }
    plavun::Result<MoveLeft> TakeBack(std::int64_t since) const {
        return TakeBackAt(AT_FDCWD, Path("Účty").c_str(), AT_FDCWD, Path("Ucty").c_str(), since);
    }

    TempTree tree;
    SysCallsRig rig;
    Tree before;
};

TEST_P(InterruptedMove, IsToldAsTheDiskLeftIt) {
    const Cut& cut = GetParam();
    Kill();
    EXPECT_STREQ(Name(Left(kLongAgo)), Name(cut.left));
    EXPECT_STREQ(Name(Left(kNoUnmarkedReservations)), Name(cut.leftWithoutTime));
}

TEST_P(InterruptedMove, IsTakenBackToTheOldNameAloneWhenTheDiskTellsItApart) {
    const Cut& cut = GetParam();
    Kill();
    const Tree left = Snapshot(tree.Root());
    const plavun::Result<MoveLeft> taken = TakeBack(kLongAgo);
    ASSERT_TRUE(taken.Ok()) << taken.Error().Reason;
    EXPECT_STREQ(Name(taken.Value()), Name(cut.left));
    switch (cut.left) {
    case MoveLeft::Nothing:
    case MoveLeft::SecondName:
    case MoveLeft::Reserved:
        EXPECT_EQ(Snapshot(tree.Root()), before);
        EXPECT_STREQ(Name(Left(kLongAgo)), "Nothing");
        EXPECT_EQ(Attribute(Path("Účty"), kMovingAttribute), "(none)");
        break;
    default:
        // Made, or what nothing tells apart: left as it is.
        EXPECT_EQ(Snapshot(tree.Root()), left);
        break;
    }
}

TEST_P(InterruptedMove, WithoutItsTimeAnUnmarkedReservationIsLeft) {
    // The next run knows no journal: an empty entry with the reservation's mode alone
    // may be the user's, so it is neither taken back nor renamed over.
    const Cut& cut = GetParam();
    Kill();
    const Tree left = Snapshot(tree.Root());
    ASSERT_TRUE(TakeBack(kNoUnmarkedReservations).Ok());
    if (cut.leftWithoutTime == MoveLeft::TakenByEmpty) {
        EXPECT_EQ(Snapshot(tree.Root()), left);
    }
}

INSTANTIATE_TEST_SUITE_P(Cuts, InterruptedMove, ::testing::ValuesIn(kCuts),
                         [](const ::testing::TestParamInfo<Cut>& info) { return info.param.name; });

TEST(InterruptedMove, AReservationLeftByAFailedRenameGoesAloneWhenItNamesItsEntry) {
    // The entry is taken elsewhere after its reservation was made, the rename fails and
    // the move is killed before the reservation goes: it is known by its link or mark,
    // never by its mode alone (an entry of the user's moved there may have that mode).
    for (const bool links : {true, false}) {
        SCOPED_TRACE(links ? "a reserved link" : "a reserved empty file");
        TempTree tree;
        tree.File("Účty", "source");
        SysCallsRig rig;
        rig.RefuseNoReplace = true;
        rig.RefuseLinks = true;
        rig.RefuseSymlinks = !links;
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            rig.BeforePlainRename = [&] {
                rename(tree.Path("Účty").c_str(), tree.Path("elsewhere").c_str());
            };
            rig.BeforeUnlink = [] { _exit(0); };
            MoveFile(tree.Path("Účty"), tree.Path("Ucty"));
            _exit(1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_TRUE(TempTree::Exists(tree.Path("Ucty")));
        const plavun::Result<MoveLeft> taken = TakeBackAt(
            AT_FDCWD, tree.Path("Účty").c_str(), AT_FDCWD, tree.Path("Ucty").c_str(), kLongAgo);
        ASSERT_TRUE(taken.Ok());
        EXPECT_STREQ(Name(taken.Value()), "ReservedAlone");
        EXPECT_EQ(Snapshot(tree.Root()), (Tree{{"elsewhere", "source"}}));
    }
}

// What may stand at the new name besides the entry at the old one, made by the user,
// none of it this move's: each is left as it is, whatever the time asked about (but
// one in the reservations' mode, which counts as a reservation when made after the
// start of the run that asks, and is left when made before it, as here).
struct Theirs {
    const char* name;
    bool directory; // a directory is moved, else a file
    void (*make)(const TempTree& tree);
    bool reservationMode = false;
};

void PrintTo(const Theirs& theirs, std::ostream* out) {
    *out << theirs.name;
}

void Mark(const std::string& path, const char* attribute, const std::string& value) {
    lsetxattr(path.c_str(), attribute, value.data(), value.size(), 0);
}

const Theirs kTheirs[] = {
    {"File", false, [](const TempTree& t) { t.File("Ucty", "theirs"); }},
    {"EmptyFile", false, [](const TempTree& t) { t.File("Ucty"); }},
    {"EmptyFileInTheReservationsMode", false,
     [](const TempTree& t) {
         close(open(t.Path("Ucty").c_str(), O_CREAT | O_EXCL | O_WRONLY, kReservationFileMode));
     },
     true},
    {"EmptyFileMarkedForAnotherEntry", false,
     [](const TempTree& t) {
         t.File("Ucty");
         Mark(t.Path("Ucty"), kReservationAttribute, std::string(kReservationMarkPrefix) + "1");
     }},
    {"EmptyFileMarkedOtherwise", false,
     [](const TempTree& t) {
         t.File("Ucty");
         Mark(t.Path("Ucty"), kReservationAttribute, "mine");
     }},
    {"Link", false,
     [](const TempTree& t) { std::filesystem::create_symlink("Účty", t.Path("Ucty")); }},
    {"LinkThatLooksLikeAReservationForAnother", false,
     [](const TempTree& t) {
         std::filesystem::create_symlink(std::string(kReservationLinkPrefix) + "1", t.Path("Ucty"));
     }},
    {"SecondName", false,
     [](const TempTree& t) { std::filesystem::create_hard_link(t.Path("Účty"), t.Path("Ucty")); }},
    {"SecondNameMarkedWithAnotherMove", false,
     [](const TempTree& t) {
         std::filesystem::create_hard_link(t.Path("Účty"), t.Path("Ucty"));
         Mark(t.Path("Ucty"), kMovingAttribute, MovingMark(1, "Účty", 1, "Ucty"));
     }},
    {"Directory", true,
     [](const TempTree& t) {
         t.Dir("Ucty");
         t.File("Ucty/g", "theirs");
     }},
    {"EmptyDirectory", true, [](const TempTree& t) { t.Dir("Ucty"); }},
    {"EmptyDirectoryInTheReservationsMode", true,
     [](const TempTree& t) { mkdir(t.Path("Ucty").c_str(), kReservationDirectoryMode); }, true},
    {"EmptyDirectoryMarkedForAnotherEntry", true,
     [](const TempTree& t) {
         t.Dir("Ucty");
         Mark(t.Path("Ucty"), kReservationAttribute, std::string(kReservationMarkPrefix) + "1");
     }},
};

class NeverTakenBack : public ::testing::TestWithParam<Theirs> {};

TEST_P(NeverTakenBack, WhatTheUserHasAtTheNewName) {
    const Theirs& theirs = GetParam();
    for (const bool flagWorks : {true, false}) {
        TempTree tree;
        if (theirs.directory) {
            tree.Dir("Účty");
            tree.File("Účty/f", "source");
        } else {
            tree.File("Účty", "source");
        }
        theirs.make(tree);
        const Tree before = Snapshot(tree.Root());
        SysCallsRig rig;
        rig.RefuseNoReplace = !flagWorks;
        for (const std::int64_t since :
             {kNoUnmarkedReservations, std::int64_t{1} << 40, kLongAgo}) {
            if (since == kLongAgo && theirs.reservationMode) {
                continue;
            }
            const plavun::Result<MoveLeft> taken = TakeBackAt(
                AT_FDCWD, tree.Path("Účty").c_str(), AT_FDCWD, tree.Path("Ucty").c_str(), since);
            ASSERT_TRUE(taken.Ok()) << taken.Error().Reason;
            EXPECT_TRUE(taken.Value() == MoveLeft::Taken || taken.Value() == MoveLeft::TakenByEmpty)
                << Name(taken.Value());
            const plavun::Result<void> moved = MoveAt(AT_FDCWD, tree.Path("Účty").c_str(), AT_FDCWD,
                                                      tree.Path("Ucty").c_str(), since);
            EXPECT_FALSE(moved.Ok());
            EXPECT_EQ(Snapshot(tree.Root()), before);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, NeverTakenBack, ::testing::ValuesIn(kTheirs),
                         [](const ::testing::TestParamInfo<Theirs>& info) {
                             return info.param.name;
                         });

TEST(NeverTakenBack, AnEntryMovedThereInTheReservationsMode) {
    // The entry itself, moved to the new name, with a mode like a reservation's: the
    // move was made; nothing is taken back.
    for (const bool directory : {true, false}) {
        TempTree tree;
        if (directory) {
            mkdir(tree.Path("Ucty").c_str(), kReservationDirectoryMode);
        } else {
            close(
                open(tree.Path("Ucty").c_str(), O_CREAT | O_EXCL | O_WRONLY, kReservationFileMode));
        }
        const Tree before = Snapshot(tree.Root());
        const plavun::Result<MoveLeft> taken = TakeBackAt(
            AT_FDCWD, tree.Path("Účty").c_str(), AT_FDCWD, tree.Path("Ucty").c_str(), kLongAgo);
        ASSERT_TRUE(taken.Ok());
        EXPECT_STREQ(Name(taken.Value()), "Made");
        EXPECT_EQ(Snapshot(tree.Root()), before);
    }
}

} // namespace
