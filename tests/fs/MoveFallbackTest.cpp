// The moves where RENAME_NOREPLACE is refused, through the system-call seam: every way
// a move can go, against every kind of entry already at the new name, and against
// entries made or changed at each step of the move. Nothing may ever be replaced.

#include "fs/MoveFallback.h"
#include "fs/FileSystem.h"
#include "support/SysCallsRig.h"
#include "support/TempTree.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <tuple>
#include <unistd.h>

namespace {

using namespace plavun::fs;
using plavun::test::SysCallsRig;
using plavun::test::TempTree;

// How a move goes: which calls the file system refuses, and what is moved.
struct Route {
    const char* name;
    bool refuseNoReplace;
    bool refuseLinks;
    bool directory;
    bool refuseSymlinks = false; // a file reserved by an empty file, not a link
};

void PrintTo(const Route& route, std::ostream* out) {
    *out << route.name;
}

const Route kRoutes[] = {
    {"NoReplaceFile", false, false, false},
    {"NoReplaceDirectory", false, false, true},
    {"LinkFile", true, false, false},
    {"ReservedFile", true, true, false},
    {"ReservedEmptyFile", true, true, false, true},
    {"ReservedDirectory", true, false, true},
};

// The routes where the fallback runs.
const Route kFallbackRoutes[] = {
    {"LinkFile", true, false, false},
    {"ReservedFile", true, true, false},
    {"ReservedEmptyFile", true, true, false, true},
    {"ReservedDirectory", true, false, true},
};

class MoveRig {
protected:
    void Arrange(const Route& route) {
        rig.RefuseNoReplace = route.refuseNoReplace;
        rig.RefuseLinks = route.refuseLinks;
        rig.RefuseSymlinks = route.refuseSymlinks;
        if (route.directory) {
            tree.Dir("Účty");
            tree.File("Účty/f", "source");
        } else {
            tree.File("Účty", "source");
        }
    }
    plavun::Result<void> Move() { return MoveFile(tree.Path("Účty"), tree.Path("Ucty")); }
    void ExpectSourceIntact(const Route& route) const {
        EXPECT_EQ(TempTree::Read(tree.Path(route.directory ? "Účty/f" : "Účty")), "source");
    }
    void ExpectMoved(const Route& route, const plavun::Result<void>& r) const {
        EXPECT_TRUE(r.Ok()) << r.Error().Reason;
        EXPECT_FALSE(TempTree::Exists(tree.Path("Účty")));
        EXPECT_EQ(TempTree::Read(tree.Path(route.directory ? "Ucty/f" : "Ucty")), "source");
    }
    std::string Path(const std::string& relative) const { return tree.Path(relative); }

    TempTree tree;
    SysCallsRig rig;
};

// What may already stand at the new name.
struct Target {
    const char* name;
    void (*make)(const TempTree& tree);
    // Whether it is still as made (and so was not replaced).
    bool (*intact)(const TempTree& tree);
};

void PrintTo(const Target& target, std::ostream* out) {
    *out << target.name;
}

// The value of an entry's extended attribute, or "(none)".
std::string Attribute(const std::string& path, const char* attribute) {
    char value[1024];
    const ssize_t size = lgetxattr(path.c_str(), attribute, value, sizeof value);
    return size < 0 ? "(none)" : std::string(value, static_cast<std::size_t>(size));
}

// Whether the file system the tree lies on keeps user extended attributes.
bool KeepsAttributes(const TempTree& tree) {
    tree.File("attribute-probe");
    const std::string probe = tree.Path("attribute-probe");
    const bool kept = lsetxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
    unlink(probe.c_str());
    return kept;
}

bool IsLink(const std::string& path, const char* to) {
    char buffer[64] = {};
    return readlink(path.c_str(), buffer, sizeof buffer - 1) >= 0 && std::string(buffer) == to;
}

const Target kTargets[] = {
    {"File", [](const TempTree& t) { t.File("Ucty", "kept"); },
     [](const TempTree& t) { return TempTree::Read(t.Path("Ucty")) == "kept"; }},
    {"EmptyFile", [](const TempTree& t) { t.File("Ucty"); },
     [](const TempTree& t) {
         return std::filesystem::is_regular_file(t.Path("Ucty")) &&
                std::filesystem::file_size(t.Path("Ucty")) == 0;
     }},
    {"Directory",
     [](const TempTree& t) {
         t.Dir("Ucty");
         t.File("Ucty/g", "kept");
     },
     [](const TempTree& t) { return TempTree::Read(t.Path("Ucty/g")) == "kept"; }},
    {"EmptyDirectory", [](const TempTree& t) { t.Dir("Ucty"); },
     [](const TempTree& t) {
         return std::filesystem::is_directory(t.Path("Ucty")) &&
                std::filesystem::is_empty(t.Path("Ucty"));
     }},
    {"Link",
     [](const TempTree& t) {
         t.File("elsewhere", "kept");
         std::filesystem::create_symlink("elsewhere", t.Path("Ucty"));
     },
     [](const TempTree& t) {
         return IsLink(t.Path("Ucty"), "elsewhere") &&
                TempTree::Read(t.Path("elsewhere")) == "kept";
     }},
    {"DanglingLink",
     [](const TempTree& t) { std::filesystem::create_symlink("nowhere", t.Path("Ucty")); },
     [](const TempTree& t) { return IsLink(t.Path("Ucty"), "nowhere"); }},
};

// Another name of the file that is moved: the user's own hard link, which a move never
// takes for one it left itself.
const Target kSecondName = {
    "AnotherNameOfTheSameFile",
    [](const TempTree& t) { std::filesystem::create_hard_link(t.Path("Účty"), t.Path("Ucty")); },
    [](const TempTree& t) {
        struct stat a {
        }, b{};
        return lstat(t.Path("Účty").c_str(), &a) == 0 && lstat(t.Path("Ucty").c_str(), &b) == 0 &&
               a.st_ino == b.st_ino && TempTree::Read(t.Path("Ucty")) == "source" &&
               Attribute(t.Path("Ucty"), kMovingAttribute) == "(none)";
    }};

// The routes that move a file.
const Route kFileRoutes[] = {
    {"NoReplaceFile", false, false, false},
    {"LinkFile", true, false, false},
    {"ReservedFile", true, true, false},
    {"ReservedEmptyFile", true, true, false, true},
};
const Route kFileFallbackRoutes[] = {
    {"LinkFile", true, false, false},
    {"ReservedFile", true, true, false},
    {"ReservedEmptyFile", true, true, false, true},
};

using RouteAndTarget = std::tuple<Route, Target>;

class NeverReplaced : public MoveRig, public ::testing::TestWithParam<RouteAndTarget> {};

TEST_P(NeverReplaced, AnEntryThatExistedBefore) {
    const auto& [route, target] = GetParam();
    Arrange(route);
    target.make(tree);
    const plavun::Result<void> r = Move();
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Error().Code, EEXIST) << r.Error().Reason;
    EXPECT_TRUE(target.intact(tree));
    ExpectSourceIntact(route);
}

TEST_P(NeverReplaced, AnEntryMadeRightBeforeTheMoveTakesTheName) {
    // Made at the last moment there is: inside the first call of the move (the
    // no-replace rename), before it reaches the kernel.
    const auto& [route, target] = GetParam();
    Arrange(route);
    rig.BeforeRename = [&, make = target.make] { make(tree); };
    const plavun::Result<void> r = Move();
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Error().Code, EEXIST) << r.Error().Reason;
    EXPECT_TRUE(target.intact(tree));
    ExpectSourceIntact(route);
}

// The fallback routes, which take more than one step.
class NeverReplacedInTheFallback : public NeverReplaced {};

TEST_P(NeverReplacedInTheFallback, AnEntryMadeAfterTheFlagWasRefused) {
    // Made between the refused rename and the step that takes the name (the link or
    // the reservation): where a checked rename would have looked and then replaced it.
    const auto& [route, target] = GetParam();
    Arrange(route);
    rig.BeforeLink = [&, make = target.make] { make(tree); };
    rig.BeforeReserve = [&, make = target.make] { make(tree); };
    const plavun::Result<void> r = Move();
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Error().Code, EEXIST) << r.Error().Reason;
    EXPECT_TRUE(target.intact(tree));
    ExpectSourceIntact(route);
}

std::string RouteAndTargetName(const ::testing::TestParamInfo<RouteAndTarget>& info) {
    return std::string(std::get<0>(info.param).name) + "_Onto" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Moves, NeverReplaced,
                         ::testing::Combine(::testing::ValuesIn(kRoutes),
                                            ::testing::ValuesIn(kTargets)),
                         RouteAndTargetName);
INSTANTIATE_TEST_SUITE_P(Moves, NeverReplacedInTheFallback,
                         ::testing::Combine(::testing::ValuesIn(kFallbackRoutes),
                                            ::testing::ValuesIn(kTargets)),
                         RouteAndTargetName);
INSTANTIATE_TEST_SUITE_P(SecondNames, NeverReplaced,
                         ::testing::Combine(::testing::ValuesIn(kFileRoutes),
                                            ::testing::Values(kSecondName)),
                         RouteAndTargetName);
INSTANTIATE_TEST_SUITE_P(SecondNames, NeverReplacedInTheFallback,
                         ::testing::Combine(::testing::ValuesIn(kFileFallbackRoutes),
                                            ::testing::Values(kSecondName)),
                         RouteAndTargetName);

// One route at a time.
class Fallback : public MoveRig, public ::testing::TestWithParam<Route> {};

TEST_P(Fallback, MovesAndLeavesNothingBehind) {
    Arrange(GetParam());
    ExpectMoved(GetParam(), Move());
    EXPECT_EQ(rig.Opens, rig.Closes);
    EXPECT_EQ(Attribute(Path("Ucty"), kMovingAttribute), "(none)");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.Root()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_P(Fallback, NoOtherProcessCanMakeAnEntryAtATakenName) {
    // Once the new name is taken (linked or reserved), whatever another process tries
    // to make there fails, and so nothing of its own is there to replace.
    Arrange(GetParam());
    int tries = 0;
    const auto intrude = [&] {
        ++tries;
        const std::string name = Path("Ucty");
        EXPECT_EQ(open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644), -1);
        EXPECT_EQ(errno, EEXIST);
        EXPECT_EQ(mkdir(name.c_str(), 0755), -1);
        EXPECT_EQ(errno, EEXIST);
        EXPECT_EQ(symlink("x", name.c_str()), -1);
        EXPECT_EQ(errno, EEXIST);
    };
    rig.AfterReserve = intrude;
    rig.BeforePlainRename = intrude;
    rig.BeforeUnlink = intrude;
    ExpectMoved(GetParam(), Move());
    // Right after the link; or right after the reservation and right before the rename.
    EXPECT_EQ(tries, GetParam().refuseLinks || GetParam().directory ? 2 : 1);
}

TEST_P(Fallback, AFailedRenameTakesItsReservationBack) {
    // The old name vanishes between the reservation and the rename.
    Arrange(GetParam());
    rig.AfterReserve = [&] { std::filesystem::rename(Path("Účty"), Path("moved")); };
    rig.BeforeLink = [&] { std::filesystem::rename(Path("Účty"), Path("moved")); };
    const plavun::Result<void> r = Move();
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Error().Code, ENOENT) << r.Error().Reason;
    EXPECT_FALSE(TempTree::Exists(Path("Ucty")));
    EXPECT_TRUE(TempTree::Exists(Path("moved")));
    EXPECT_EQ(Attribute(Path("moved"), kMovingAttribute), "(none)");
}

// A move killed at a step: run in a child that dies there, without unwinding.
void KillAt(std::function<void()>& step, const std::function<void()>& move) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        step = [] { _exit(0); };
        move();
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the move did not reach the step";
}

// Where a route's move is killed right after the new name was taken: after the link, or
// after the reservation was made and marked.
std::function<void()>& BetweenTheSteps(SysCallsRig& rig, const Route& route) {
    return route.refuseLinks || route.directory ? rig.BeforePlainRename : rig.BeforeUnlink;
}

TEST_P(Fallback, AMoveKilledBetweenItsStepsIsFinishedByTheNext) {
    const Route& route = GetParam();
    Arrange(route);
    KillAt(BetweenTheSteps(rig, route), [&] { Move(); });
    ASSERT_TRUE(TempTree::Exists(Path("Účty")));
    ASSERT_TRUE(TempTree::Exists(Path("Ucty")));
    ExpectSourceIntact(route);
    ExpectMoved(route, Move());
    EXPECT_EQ(Attribute(Path("Ucty"), kMovingAttribute), "(none)");
}

TEST_P(Fallback, AMoveKilledBetweenItsStepsIsFinishedWhereTheFlagWorksAgain) {
    // The first try went through a mount that refuses the flag, the next goes straight
    // to the file system below it.
    const Route& route = GetParam();
    Arrange(route);
    KillAt(BetweenTheSteps(rig, route), [&] { Move(); });
    rig.RefuseNoReplace = false;
    rig.RefuseLinks = false;
    ExpectMoved(route, Move());
    EXPECT_EQ(Attribute(Path("Ucty"), kMovingAttribute), "(none)");
}

TEST_P(Fallback, WithoutExtendedAttributesAKilledMoveIsKnownByItsLinkOrByItsMode) {
    // Without extended attributes nothing is marked: a file goes the reservation way
    // (a link naming it tells its reservation), and an empty reservation is known by its
    // mode alone, which the next move takes only when told since when (an undo is told
    // by its journal): otherwise it fails on it, as on the user's own, and loses nothing.
    const Route& route = GetParam();
    Arrange(route);
    rig.RefuseXattrs = true;
    KillAt(rig.BeforePlainRename, [&] { Move(); });
    struct stat reserved {};
    ASSERT_EQ(lstat(Path("Ucty").c_str(), &reserved), 0);
    if (!route.directory && !route.refuseSymlinks) {
        EXPECT_TRUE(S_ISLNK(reserved.st_mode));
        ExpectMoved(route, Move());
        return;
    }
    EXPECT_EQ(reserved.st_mode & 07777, route.directory ? 01700u : 01600u);
    for (const bool flagWorks : {false, true}) {
        rig.RefuseNoReplace = !flagWorks;
        for (const std::int64_t since :
             {kNoUnmarkedReservations, static_cast<std::int64_t>(reserved.st_ctime) + 1}) {
            const plavun::Result<void> r =
                MoveAt(AT_FDCWD, Path("Účty").c_str(), AT_FDCWD, Path("Ucty").c_str(), since);
            EXPECT_FALSE(r.Ok());
            EXPECT_EQ(r.Error().Code, EEXIST) << r.Error().Reason;
            ExpectSourceIntact(route);
            EXPECT_TRUE(TempTree::Exists(Path("Ucty")));
        }
    }
    ExpectMoved(route, MoveAt(AT_FDCWD, Path("Účty").c_str(), AT_FDCWD, Path("Ucty").c_str(),
                              reserved.st_ctime));
}

std::string RouteName(const ::testing::TestParamInfo<Route>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Routes, Fallback, ::testing::ValuesIn(kFallbackRoutes), RouteName);

// The reservation routes alone.
class Reservation : public MoveRig, public ::testing::TestWithParam<Route> {};

TEST_P(Reservation, NamesTheEntryItWasMadeForAndHasTheReservationMode) {
    const Route& route = GetParam();
    Arrange(route);
    struct stat source {};
    ASSERT_EQ(lstat(Path("Účty").c_str(), &source), 0);
    std::string seen;
    struct stat reserved {};
    int error = 0;
    rig.BeforePlainRename = [&] {
        lstat(Path("Ucty").c_str(), &reserved);
        char value[128];
        const ssize_t size =
            S_ISLNK(reserved.st_mode)
                ? readlink(Path("Ucty").c_str(), value, sizeof value)
                : lgetxattr(Path("Ucty").c_str(), kReservationAttribute, value, sizeof value);
        error = size < 0 ? errno : 0;
        seen = size < 0 ? "(none)" : std::string(value, static_cast<std::size_t>(size));
    };
    ExpectMoved(route, Move());
    if (!route.directory && !route.refuseSymlinks) {
        // A symbolic link, which says whom it is for itself.
        EXPECT_TRUE(S_ISLNK(reserved.st_mode));
        EXPECT_EQ(seen, ReservationLink(source));
        return;
    }
    EXPECT_EQ(reserved.st_mode & 07777, route.directory ? 01700u : 01600u);
    if (error == EOPNOTSUPP) {
        GTEST_SKIP() << "this file system keeps no extended attributes";
    }
    EXPECT_EQ(seen, ReservationMark(source));
}

TEST_P(Reservation, OneMarkedForAnotherEntryIsNeverTaken) {
    const Route& route = GetParam();
    Arrange(route);
    if (route.directory) {
        tree.Dir("other");
    } else {
        tree.File("other", "other");
    }
    KillAt(rig.BeforePlainRename, [&] { MoveFile(tree.Path("other"), tree.Path("Ucty")); });
    const plavun::Result<void> r = Move();
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Error().Code, EEXIST);
    ExpectSourceIntact(route);
}

// The reservations that can hold data: an empty file, a directory (a reserved link
// holds nothing to write into).
class ReservationHoldingData : public Reservation {};

TEST_P(ReservationHoldingData, DataWrittenIntoItStopsTheMove) {
    // Another process writes into the reserved file, or puts an entry into the reserved
    // directory, before the rename: the move fails and its entry stays.
    const Route& route = GetParam();
    Arrange(route);
    const std::string theirs = route.directory ? "Ucty/theirs" : "Ucty";
    rig.AfterReserve = [&] { tree.File(theirs, "theirs"); };
    const plavun::Result<void> r = Move();
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(TempTree::Read(Path(theirs)), "theirs");
    ExpectSourceIntact(route);
}

TEST_P(Reservation, AReplacedReservationIsNotRenamedOver) {
    // Another process removes the reservation and puts an entry of its own there: the
    // move fails and that entry stays. (An empty directory of its own put in place of
    // a reserved directory is the one thing that could be replaced; see MoveFile.cpp.)
    const Route& route = GetParam();
    Arrange(route);
    const std::string theirs = route.directory ? "Ucty/theirs" : "Ucty";
    rig.AfterReserve = [&] {
        std::filesystem::remove(Path("Ucty"));
        if (route.directory) {
            tree.Dir("Ucty");
        }
        tree.File(theirs, "theirs");
    };
    const plavun::Result<void> r = Move();
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(TempTree::Read(Path(theirs)), "theirs");
    ExpectSourceIntact(route);
}

const Route kReservationRoutes[] = {
    {"ReservedFile", true, true, false},
    {"ReservedEmptyFile", true, true, false, true},
    {"ReservedDirectory", true, false, true},
};

INSTANTIATE_TEST_SUITE_P(Routes, Reservation, ::testing::ValuesIn(kReservationRoutes), RouteName);
INSTANTIATE_TEST_SUITE_P(Routes, ReservationHoldingData,
                         ::testing::Values(kReservationRoutes[1], kReservationRoutes[2]),
                         RouteName);

// The link way alone.
class LinkMove : public MoveRig, public ::testing::Test {
protected:
    void SetUp() override { Arrange(kFallbackRoutes[0]); }
    // Another name made for the file that is moved.
    void SecondName(const std::string& name) const {
        ASSERT_EQ(link(Path("Účty").c_str(), Path(name).c_str()), 0);
    }
    plavun::Result<void> MoveTo(const std::string& from, const std::string& to) {
        return MoveFile(Path(from), Path(to));
    }
    void ExpectFailure(const plavun::Result<void>& r) const {
        EXPECT_FALSE(r.Ok());
        EXPECT_EQ(r.Error().Code, EEXIST) << r.Error().Reason;
    }
    std::string MarkOf(const std::string& relative) const {
        return Attribute(Path(relative), kMovingAttribute);
    }
};

TEST_F(LinkMove, MarksTheFileWithTheMoveWhileBothNamesLeadToIt) {
    tree.Dir("from");
    tree.Dir("to");
    tree.File("from/č", "data");
    struct stat from {
    }, to{};
    ASSERT_EQ(stat(Path("from").c_str(), &from), 0);
    ASSERT_EQ(stat(Path("to").c_str(), &to), 0);
    if (!KeepsAttributes(tree)) {
        GTEST_SKIP() << "this file system keeps no extended attributes";
    }
    std::string whileLinked;
    rig.AfterLink = [&] { whileLinked = MarkOf("to/c"); };
    const plavun::Result<void> r = MoveTo("from/č", "to/c");
    EXPECT_TRUE(r.Ok()) << r.Error().Reason;
    EXPECT_EQ(whileLinked, MovingMark(from.st_ino, "č", to.st_ino, "c"));
    EXPECT_EQ(MarkOf("to/c"), "(none)");
}

TEST_F(LinkMove, AMarkOfAnotherMoveIsNotFinished) {
    // Killed between the link and the unlink of a move to another name; then the user
    // makes a second name of the file where this move goes.
    KillAt(rig.BeforeUnlink, [&] { MoveTo("Účty", "Other"); });
    SecondName("Ucty");
    ExpectFailure(Move());
    EXPECT_EQ(TempTree::Read(Path("Účty")), "source");
    EXPECT_EQ(TempTree::Read(Path("Ucty")), "source");
    // That mark was not this move's to remove: the move it names still finishes.
    const plavun::Result<void> r = MoveTo("Účty", "Other");
    EXPECT_TRUE(r.Ok()) << r.Error().Reason;
    EXPECT_FALSE(TempTree::Exists(Path("Účty")));
    EXPECT_EQ(TempTree::Read(Path("Ucty")), "source");
    EXPECT_EQ(TempTree::Read(Path("Other")), "source");
    EXPECT_EQ(MarkOf("Other"), "(none)");
}

TEST_F(LinkMove, AnotherOldNameOfTheFileIsNotFinished) {
    // The user's own second name of the file, moved to where an interrupted move of
    // the first name went: it is not the name that move was taking away.
    SecondName("Účet");
    KillAt(rig.BeforeUnlink, [&] { Move(); });
    ExpectFailure(MoveTo("Účet", "Ucty"));
    EXPECT_EQ(TempTree::Read(Path("Účet")), "source");
    const plavun::Result<void> r = Move();
    EXPECT_TRUE(r.Ok()) << r.Error().Reason;
    EXPECT_FALSE(TempTree::Exists(Path("Účty")));
    EXPECT_EQ(TempTree::Read(Path("Účet")), "source");
    EXPECT_EQ(TempTree::Read(Path("Ucty")), "source");
}

TEST_F(LinkMove, AStaleMarkIsReplacedAndRemovedByTheNextMove) {
    // Killed after the old name went but before the mark did; the file moves on later.
    if (!KeepsAttributes(tree)) {
        GTEST_SKIP() << "this file system keeps no extended attributes";
    }
    KillAt(rig.AfterUnlink, [&] { Move(); });
    ASSERT_FALSE(TempTree::Exists(Path("Účty")));
    struct stat dir {};
    ASSERT_EQ(stat(tree.Root().c_str(), &dir), 0);
    ASSERT_EQ(MarkOf("Ucty"), MovingMark(dir.st_ino, "Účty", dir.st_ino, "Ucty"));
    const plavun::Result<void> r = MoveTo("Ucty", "Other");
    EXPECT_TRUE(r.Ok()) << r.Error().Reason;
    EXPECT_EQ(TempTree::Read(Path("Other")), "source");
    EXPECT_EQ(MarkOf("Other"), "(none)");
}

TEST_F(LinkMove, AnAbandonedMoveLeavesNoMark) {
    // Another entry is put at the old name after the link: the move stops there.
    tree.File("theirs", "theirs");
    rig.AfterLink = [&] { std::filesystem::rename(Path("theirs"), Path("Účty")); };
    const plavun::Result<void> busy = Move();
    EXPECT_FALSE(busy.Ok());
    EXPECT_EQ(busy.Error().Code, EBUSY);
    EXPECT_EQ(TempTree::Read(Path("Ucty")), "source");
    EXPECT_EQ(MarkOf("Ucty"), "(none)");
    EXPECT_EQ(MarkOf("Účty"), "(none)");
}

TEST_F(LinkMove, ASymbolicLinkTakesNoMarkSoItGoesByAReservationThatTheNextMoveFinishes) {
    // User attributes are not allowed on symbolic links: a second name of one made and
    // left would be known from the user's own by nothing.
    ASSERT_EQ(symlink("Účty", Path("ľink").c_str()), 0);
    KillAt(rig.BeforePlainRename, [&] { MoveTo("ľink", "link"); });
    EXPECT_EQ(rig.Links, 0);
    const plavun::Result<void> r = MoveTo("ľink", "link");
    EXPECT_TRUE(r.Ok()) << r.Error().Reason;
    EXPECT_FALSE(TempTree::Exists(Path("ľink")));
    EXPECT_TRUE(IsLink(Path("link"), "Účty"));
}

TEST(Fallback, AnEntryPutAtTheOldNameAfterTheLinkIsNotRemoved) {
    // Another process renames a file of its own onto the old name between the link and
    // the removal of the old name.
    TempTree tree;
    SysCallsRig rig;
    rig.RefuseNoReplace = true;
    tree.File("č", "moved");
    tree.File("theirs", "theirs");
    rig.AfterLink = [&] { std::filesystem::rename(tree.Path("theirs"), tree.Path("č")); };
    const plavun::Result<void> r = MoveFile(tree.Path("č"), tree.Path("c"));
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Error().Code, EBUSY);
    EXPECT_EQ(TempTree::Read(tree.Path("č")), "theirs");
    EXPECT_EQ(TempTree::Read(tree.Path("c")), "moved");
}

TEST(Fallback, ReservationsWorkWithoutTheRightToBypassPermissions) {
    // As an ordinary user: the reservation is made, marked, renamed over, and one left
    // by a killed move is known again.
    TempTree tree;
    SysCallsRig rig;
    rig.RefuseNoReplace = true;
    rig.RefuseLinks = true;
    chmod(tree.Root().c_str(), 0777);
    const auto code = plavun::test::RunUnprivileged([&] {
        tree.File("č", "file");
        tree.Dir("Účty");
        tree.File("ď", "left");
        if (!MoveFile(tree.Path("č"), tree.Path("c")).Ok() ||
            !MoveFile(tree.Path("Účty"), tree.Path("Ucty")).Ok()) {
            return 1;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            rig.BeforePlainRename = [] { _exit(0); };
            MoveFile(tree.Path("ď"), tree.Path("d"));
            _exit(1);
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            return 2;
        }
        const plavun::Result<void> r = MoveFile(tree.Path("ď"), tree.Path("d"));
        return r.Ok() ? 0 : r.Error().Code == EEXIST ? 3 : 4;
    });
    if (!code) {
        GTEST_SKIP() << "cannot run without the right to bypass permissions";
    }
    EXPECT_EQ(*code, 0);
    EXPECT_EQ(TempTree::Read(tree.Path("c")), "file");
    EXPECT_EQ(TempTree::Read(tree.Path("d")), "left");
    EXPECT_TRUE(std::filesystem::is_directory(tree.Path("Ucty")));
}

TEST(Fallback, KilledMovesAreKnownAgainWithoutTheRightToBypassPermissions) {
    // As an ordinary user: a file of one's own is marked and goes the link way; a
    // read-only one takes no mark, so it goes by a reservation. A move of either killed
    // between its steps is finished by the next.
    TempTree tree;
    SysCallsRig rig;
    rig.RefuseNoReplace = true;
    chmod(tree.Root().c_str(), 0777);
    if (!KeepsAttributes(tree)) {
        GTEST_SKIP() << "this file system keeps no extended attributes";
    }
    const auto code = plavun::test::RunUnprivileged([&] {
        tree.File("č", "writable");
        tree.File("ď", "read-only");
        chmod(tree.Path("ď").c_str(), 0444);
        for (const char* from : {"č", "ď"}) {
            const bool writable = from == std::string("č");
            const pid_t pid = fork();
            if (pid == 0) {
                (writable ? rig.BeforeUnlink : rig.BeforePlainRename) = [] { _exit(0); };
                MoveFile(tree.Path(from), tree.Path(writable ? "c" : "d"));
                _exit(1);
            }
            int status = 0;
            if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
                WEXITSTATUS(status) != 0) {
                return 1;
            }
        }
        const plavun::Result<void> marked = MoveFile(tree.Path("č"), tree.Path("c"));
        const plavun::Result<void> reserved = MoveFile(tree.Path("ď"), tree.Path("d"));
        return !marked.Ok() ? 2 : !reserved.Ok() ? 3 : 0;
    });
    if (!code) {
        GTEST_SKIP() << "cannot run without the right to bypass permissions";
    }
    EXPECT_EQ(*code, 0);
    EXPECT_FALSE(TempTree::Exists(tree.Path("č")));
    EXPECT_EQ(TempTree::Read(tree.Path("c")), "writable");
    EXPECT_EQ(Attribute(tree.Path("c"), kMovingAttribute), "(none)");
    EXPECT_FALSE(TempTree::Exists(tree.Path("ď")));
    EXPECT_EQ(TempTree::Read(tree.Path("d")), "read-only");
}

TEST(Fallback, ASymbolicLinkMovesAsItselfWithoutHardLinks) {
    TempTree tree;
    SysCallsRig rig;
    rig.RefuseNoReplace = true;
    rig.RefuseLinks = true;
    tree.File("target", "data");
    ASSERT_EQ(symlink("target", tree.Path("ľink").c_str()), 0);
    const plavun::Result<void> r = MoveFile(tree.Path("ľink"), tree.Path("link"));
    EXPECT_TRUE(r.Ok()) << r.Error().Reason;
    EXPECT_TRUE(IsLink(tree.Path("link"), "target"));
    EXPECT_EQ(TempTree::Read(tree.Path("target")), "data");
}

TEST(Fallback, NeverUsesAPlainRenameWhileTheNameIsFree) {
    TempTree tree;
    SysCallsRig rig;
    rig.RefuseNoReplace = true;
    rig.RefuseLinks = true;
    tree.File("č", "data");
    bool reservedFirst = false;
    rig.BeforePlainRename = [&] { reservedFirst = TempTree::Exists(tree.Path("c")); };
    EXPECT_TRUE(MoveFile(tree.Path("č"), tree.Path("c")).Ok());
    EXPECT_EQ(rig.PlainRenames, 1);
    EXPECT_TRUE(reservedFirst);
}

} // namespace
