// The mover for entries below a chosen directory: it renames what it was asked to and
// nothing else, whatever is swapped for a symbolic link below the bases and when.

#include "fs/BeneathMover.h"
#include "support/SysCallsRig.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

using namespace plavun::fs;
using plavun::test::SysCallsRig;
using plavun::test::TempTree;

// How the mover resolves the directory part: openat2, or one component at a time as
// on kernels without it.
struct Resolution {
    const char* name;
    // Goes into the rig's RefuseOpenAt2 before each test, so that one kernel can run both ways.
    bool refuseOpenAt2;
};

// GoogleTest finds this overload by the argument's type; without it a failing parameter would be
// printed as raw bytes, pointers included.
void PrintTo(const Resolution& resolution, std::ostream* out) {
    *out << resolution.name;
}

// GoogleTest takes just letters, digits and underscores in these names, and they must be unique
// within a suite.
std::string ResolutionName(const ::testing::TestParamInfo<Resolution>& info) {
    return info.param.name;
}

const Resolution kResolutions[] = {{"OpenAt2", false}, {"ComponentByComponent", true}};

// Not derived from testing::Test: each fixture joins it with a TestWithParam of its own parameter
// type, and a second Test base would make the fixture ambiguous.
class MoverRig {
protected:
    void Resolve(const Resolution& resolution) { rig.RefuseOpenAt2 = resolution.refuseOpenAt2; }
    std::string Path(const std::string& relative) const { return tree.Path(relative); }
    bool Exists(const std::string& relative) const { return TempTree::Exists(Path(relative)); }
    std::string Read(const std::string& relative) const { return TempTree::Read(Path(relative)); }
    // Replaces the directory `relative` by a symbolic link to `target`, the directory
    // itself going to `keep` (or away with everything in it when `keep` is empty).
    void SwapForLink(const std::string& relative, const std::string& target,
                     const std::string& keep = {}) const {
        // The old directory has to leave its name first, as symlink() fails with EEXIST on a taken
        // one. Deleting it leaves a descriptor kept by the mover pointing at a dead, empty
        // directory; renaming it leaves that descriptor fully usable. The tests of swaps depend on
        // this difference.
        if (keep.empty()) {
            std::filesystem::remove_all(Path(relative));
        } else {
            std::filesystem::rename(Path(relative), Path(keep));
        }
        // A link within the base is relative (as an absolute one would leave the base).
        const std::string text =
            target.rfind("r/", 0) == 0
                ? std::filesystem::path(target)
                      .lexically_relative(std::filesystem::path(relative).parent_path())
                      .string()
                : Path(target);
        // For relative r/x and target r/v the text is v, read from r where the link stands. For
        // target victim, outside r, it is the absolute path.
        ASSERT_EQ(symlink(text.c_str(), Path(relative).c_str()), 0);
    }
    // Leaves the errno open, since a swap may be noticed at different steps depending on its
    // moment and on the resolution. What is fixed is that a failure carries both a code and a
    // reason.
    static void ExpectFailure(const plavun::Result<void>& r) {
        EXPECT_FALSE(r.Ok());
        EXPECT_NE(r.Error().Code, 0);
        EXPECT_FALSE(r.Error().Reason.empty());
    }

    TempTree tree;
    // The mover is not handed this object, yet the switches, hooks and counters act on its system
    // calls. Set a switch before the move it is meant for.
    SysCallsRig rig;
};

class Mover : public MoverRig, public ::testing::TestWithParam<Resolution> {
protected:
    // Runs before the test body, so the resolution is settled before a mover is constructed.
    void SetUp() override { Resolve(GetParam()); }
};

TEST_P(Mover, RenamesBelowTheBase) {
    tree.Dir("r/x");
    tree.File("r/x/ž.txt", "data");
    BeneathMover mover(Path("r"), Path("r"));
    const plavun::Result<void> r = mover.Move(Path("r/x/ž.txt"), Path("r/x/z.txt"));
    EXPECT_TRUE(r.Ok()) << r.Error().Reason;
    EXPECT_EQ(Read("r/x/z.txt"), "data");
    EXPECT_FALSE(Exists("r/x/ž.txt"));
    // Holds for both resolutions. Old and new path share the directory r/x, so it is resolved once
    // where openat2 works; where it is refused, the refused attempt is the one counted.
    EXPECT_EQ(rig.OpenAt2Calls, 1);
}

TEST_P(Mover, MovesIntoAnExistingRealDirectory) {
    tree.Dir("r/Účty");
    tree.Dir("r/Ucty");
    tree.File("r/Účty/č.txt", "data");
    BeneathMover mover(Path("r"), Path("r"));
    const plavun::Result<void> r = mover.Move(Path("r/Účty/č.txt"), Path("r/Ucty/c.txt"));
    EXPECT_TRUE(r.Ok()) << r.Error().Reason;
    EXPECT_EQ(Read("r/Ucty/c.txt"), "data");
}

TEST_P(Mover, FailsWhenTheNewDirectoryIsMissing) {
    tree.Dir("r/Účty");
    tree.File("r/Účty/č.txt", "data");
    BeneathMover mover(Path("r"), Path("r"));
    const plavun::Result<void> r = mover.Move(Path("r/Účty/č.txt"), Path("r/Ucty/c.txt"));
    EXPECT_FALSE(r.Ok());
    // The move makes no directories. A caller has to create or rename the parent first, and the
    // entry stays at its old name if it did not.
    EXPECT_EQ(r.Error().Code, ENOENT);
    EXPECT_EQ(Read("r/Účty/č.txt"), "data");
}

TEST_P(Mover, NeverReplacesAnExistingEntry) {
    tree.Dir("r");
    tree.File("r/č.txt", "new");
    tree.File("r/c.txt", "old");
    BeneathMover mover(Path("r"), Path("r"));
    const plavun::Result<void> r = mover.Move(Path("r/č.txt"), Path("r/c.txt"));
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Error().Code, EEXIST);
    EXPECT_EQ(Read("r/c.txt"), "old");
    EXPECT_EQ(Read("r/č.txt"), "new");
}

TEST_P(Mover, MovesASymbolicLinkItself) {
    tree.Dir("r");
    tree.File("target", "data");
    // The link points out of the base, which does no harm here: a rename acts on the last name
    // itself and does not resolve it, so the target's place is irrelevant.
    ASSERT_EQ(symlink(Path("target").c_str(), Path("r/ľink").c_str()), 0);
    BeneathMover mover(Path("r"), Path("r"));
    EXPECT_TRUE(mover.Move(Path("r/ľink"), Path("r/link")).Ok());
    EXPECT_TRUE(std::filesystem::is_symlink(Path("r/link")));
    EXPECT_EQ(Read("target"), "data");
}

TEST_P(Mover, FollowsASymbolicLinkedBaseAsTheUserChoseIt) {
    tree.Dir("real/x");
    tree.File("real/x/ž.txt", "data");
    ASSERT_EQ(symlink(Path("real").c_str(), Path("chosen").c_str()), 0);
    // Links are refused below the base, not at the base: chosen leads to real, and the file is
    // then found in its x.
    BeneathMover mover(Path("chosen"), Path("chosen"));
    const plavun::Result<void> r = mover.Move(Path("chosen/x/ž.txt"), Path("chosen/x/z.txt"));
    EXPECT_TRUE(r.Ok()) << r.Error().Reason;
    EXPECT_EQ(Read("real/x/z.txt"), "data");
}

TEST_P(Mover, MovesBetweenTwoBases) {
    // The chosen directory's own name has diacritics and its plain twin exists.
    tree.Dir("Účty/x");
    tree.Dir("Ucty/x");
    tree.File("Účty/x/č.txt", "data");
    BeneathMover mover(Path("Účty"), Path("Ucty"));
    const plavun::Result<void> r = mover.Move(Path("Účty/x/č.txt"), Path("Ucty/x/c.txt"));
    EXPECT_TRUE(r.Ok()) << r.Error().Reason;
    EXPECT_EQ(Read("Ucty/x/c.txt"), "data");
}

// The part of the new base that the run made plain is its own, not the user's: a
// symbolic link there (beside the chosen directory, or beside an ancestor of it with
// diacritics) fails every move below it with ELOOP, and nothing reaches its target.
TEST_P(Mover, ALinkWhereTheNewBaseWasMadePlainIsNeverFollowed) {
    // The link stands at the new base itself, at the plain twin of an ancestor, and at the new
    // base inside a real twin of that ancestor. Each is on the part where the new base departs
    // from the old one.
    for (const auto& [oldBase, newBase, link] :
         {std::tuple<std::string, std::string, std::string>{"Účty", "Ucty", "Ucty"},
          {"Jána/Účty", "Jana/Ucty", "Jana"},
          {"Jána/Účty", "Jana/Ucty", "Jana/Ucty"}}) {
        // Hides the fixture's tree so that each case starts empty. In a shared one the link Jana
        // of the second case would stand where the third needs a real directory.
        TempTree tree;
        tree.Dir(oldBase);
        tree.File(oldBase + "/faktúra.pdf", "data");
        tree.Dir("elsewhere/Ucty");
        // Just the third link, Jana/Ucty, has a parent to be made; here Jana becomes a real
        // directory.
        if (link.find('/') != std::string::npos) {
            tree.Dir(link.substr(0, link.find('/')));
        }
        // The link is aimed so that following it would work: Jana leads to elsewhere, which has an
        // Ucty, and the other two lead straight to elsewhere/Ucty. The move therefore cannot fail
        // merely because a directory is missing.
        ASSERT_EQ(symlink(tree.Path(link == "Jana" ? "elsewhere" : "elsewhere/Ucty").c_str(),
                          tree.Path(link).c_str()),
                  0);
        BeneathMover mover(tree.Path(oldBase), tree.Path(newBase));
        const plavun::Result<void> r =
            mover.Move(tree.Path(oldBase + "/faktúra.pdf"), tree.Path(newBase + "/faktura.pdf"));
        EXPECT_EQ(r.Error().Code, ELOOP) << link;
        EXPECT_EQ(TempTree::Read(tree.Path(oldBase + "/faktúra.pdf")), "data");
        EXPECT_FALSE(TempTree::Exists(tree.Path("elsewhere/Ucty/faktura.pdf")));
        EXPECT_FALSE(TempTree::Exists(tree.Path("elsewhere/faktura.pdf")));
    }
}

TEST_P(Mover, OpensANewBaseThatAppearsLater) {
    tree.Dir("Účty");
    tree.File("Účty/č.txt", "data");
    BeneathMover mover(Path("Účty"), Path("Ucty"));
    // A new base that is missing does not spoil the mover: the failure belongs to this one move,
    // and the same object tries the base again on the next.
    EXPECT_EQ(mover.Move(Path("Účty/č.txt"), Path("Ucty/c.txt")).Error().Code, ENOENT);
    tree.Dir("Ucty");
    EXPECT_TRUE(mover.Move(Path("Účty/č.txt"), Path("Ucty/c.txt")).Ok());
    EXPECT_EQ(Read("Ucty/c.txt"), "data");
}

TEST_P(Mover, TheSamePathSucceedsAndChangesNothing) {
    tree.Dir("r");
    tree.File("r/č.txt", "data");
    BeneathMover mover(Path("r"), Path("r"));
    // The two texts differ by a slash but name one entry, so this must not end in the EEXIST of a
    // taken name.
    EXPECT_TRUE(mover.Move(Path("r/č.txt"), Path("r//č.txt")).Ok());
    EXPECT_EQ(Read("r/č.txt"), "data");
    // Equal paths are no shortcut to success: the entry still has to exist.
    EXPECT_EQ(mover.Move(Path("r/missing"), Path("r/missing")).Error().Code, ENOENT);
}

TEST_P(Mover, ARenamedDirectoryIsNotReachedByItsOldPath) {
    // The window renames a directory and then, in the same run, entries by paths that
    // still name its old name: those must fail, as the old path no longer exists.
    tree.Dir("r/a/Účty");
    tree.File("r/a/Účty/č", "1");
    tree.File("r/a/Účty/x", "2");
    BeneathMover mover(Path("r"), Path("r"));
    // Makes the mover open r/a/Účty before it is renamed. Without this the later failure would say
    // nothing about kept descriptors.
    ASSERT_TRUE(mover.Move(Path("r/a/Účty/č"), Path("r/a/Účty/c")).Ok());
    ASSERT_TRUE(mover.Move(Path("r/a/Účty"), Path("r/a/Ucty")).Ok());
    // A descriptor kept from the first move would still reach the renamed directory, find x there
    // and wrongly succeed.
    const plavun::Result<void> r = mover.Move(Path("r/a/Účty/x"), Path("r/a/Účty/y"));
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Error().Code, ENOENT);
    EXPECT_EQ(Read("r/a/Ucty/x"), "2");
    // A new directory of the old name is a new directory.
    tree.Dir("r/a/Účty");
    // The contents tell the directories apart: 3 is in the new one, 2 in the one renamed to Ucty.
    tree.File("r/a/Účty/x", "3");
    EXPECT_TRUE(mover.Move(Path("r/a/Účty/x"), Path("r/a/Účty/y")).Ok());
    EXPECT_EQ(Read("r/a/Účty/y"), "3");
    EXPECT_EQ(Read("r/a/Ucty/x"), "2");
}

TEST_P(Mover, ADirectoryMovedBelowTheNewNameIsResolvedAfresh) {
    // Children first: a directory's entries, then the directory, then its parent's.
    tree.Dir("r/Á/B");
    tree.File("r/Á/B/č", "data");
    BeneathMover mover(Path("r"), Path("r"));
    // Leaves r/Á/B known to the mover, so that renaming its parent has to invalidate more than the
    // renamed directory alone.
    ASSERT_TRUE(mover.Move(Path("r/Á/B/č"), Path("r/Á/B/c")).Ok());
    ASSERT_TRUE(mover.Move(Path("r/Á"), Path("r/A")).Ok());
    tree.File("r/A/B/ď", "more");
    EXPECT_TRUE(mover.Move(Path("r/A/B/ď"), Path("r/A/B/d")).Ok());
    EXPECT_EQ(Read("r/A/B/d"), "more");
    EXPECT_EQ(Read("r/A/B/c"), "data");
}

TEST_P(Mover, ARenamedDirectoryIsForgottenBelowBothSpellingsOfTheBase) {
    tree.Dir("r/Á/B");
    tree.File("r/Á/B/č", "1");
    // Both bases are one directory under two texts, so whatever the mover remembers by path may
    // exist once below each. A rename has to drop the old name under both.
    BeneathMover mover(Path("r"), Path("r/."));
    ASSERT_TRUE(mover.Move(Path("r/Á/B/č"), Path("r/./Á/B/c")).Ok());
    ASSERT_TRUE(mover.Move(Path("r/Á"), Path("r/./A")).Ok());
    // Puts a new directory at the path used before the rename, while the earlier one lives on as
    // r/A/B.
    tree.Dir("r/Á/B");
    tree.File("r/Á/B/ď", "2");
    EXPECT_TRUE(mover.Move(Path("r/Á/B/ď"), Path("r/./Á/B/d")).Ok());
    EXPECT_EQ(Read("r/Á/B/d"), "2");
    // A stale descriptor on the new side would have put d here, in the directory renamed away; a
    // stale one on the old side would not have found ď at all.
    EXPECT_FALSE(Exists("r/A/B/d"));
}

TEST_P(Mover, KeepsFewDescriptorsOpenAndClosesThemAll) {
    constexpr int kDirectories = 40;
    tree.Dir("r");
    for (int i = 0; i < kDirectories; ++i) {
        tree.Dir("r/d" + std::to_string(i) + "/e");
        tree.File("r/d" + std::to_string(i) + "/e/č", "x");
    }
    {
        // The inner scope destroys the mover before the final count, so descriptors it closes in
        // its destructor are included.
        BeneathMover mover(Path("r"), Path("r"));
        for (int i = 0; i < kDirectories; ++i) {
            const std::string dir = "r/d" + std::to_string(i) + "/e/";
            ASSERT_TRUE(mover.Move(Path(dir + "č"), Path(dir + "c")).Ok());
            // Opens minus closes is what is open now. Forty directories, each with a parent of its
            // own, would go far past 10 if their descriptors were all kept.
            EXPECT_LE(rig.Opens - rig.Closes, 10);
        }
    }
    EXPECT_EQ(rig.Opens, rig.Closes);
}

TEST_P(Mover, ReusesTheDescriptorsOfDirectoriesItJustUsed) {
    tree.Dir("r/x");
    for (const char* name : {"á", "é", "í"}) {
        tree.File(std::string("r/x/") + name, "x");
    }
    BeneathMover mover(Path("r"), Path("r"));
    EXPECT_TRUE(mover.Move(Path("r/x/á"), Path("r/x/a")).Ok());
    // Taken after the first move, which has to open the base and r/x; the next two moves must add
    // nothing to it.
    const int opens = rig.Opens;
    EXPECT_TRUE(mover.Move(Path("r/x/é"), Path("r/x/e")).Ok());
    EXPECT_TRUE(mover.Move(Path("r/x/í"), Path("r/x/i")).Ok());
    EXPECT_EQ(rig.Opens, opens);
}

TEST_P(Mover, FallsBackWithoutReplacingBelowTheBase) {
    // With both refused, neither the rename flag nor a hard link can protect the new name. The
    // file then has to go by a reservation, as a directory does anyway, since directories cannot
    // be hard linked.
    rig.RefuseNoReplace = true;
    rig.RefuseLinks = true;
    tree.Dir("r/x/Účty");
    tree.File("r/x/č", "file");
    tree.File("r/x/Účty/f", "dir");
    tree.File("r/x/ď", "new");
    tree.File("r/x/d", "old");
    BeneathMover mover(Path("r"), Path("r"));
    EXPECT_TRUE(mover.Move(Path("r/x/č"), Path("r/x/c")).Ok());
    EXPECT_TRUE(mover.Move(Path("r/x/Účty"), Path("r/x/Ucty")).Ok());
    // The fallback has to keep the promise of the flag it replaces: a taken name is EEXIST, with
    // both files as they were.
    EXPECT_EQ(mover.Move(Path("r/x/ď"), Path("r/x/d")).Error().Code, EEXIST);
    EXPECT_EQ(Read("r/x/c"), "file");
    EXPECT_EQ(Read("r/x/Ucty/f"), "dir");
    EXPECT_EQ(Read("r/x/d"), "old");
    EXPECT_EQ(Read("r/x/ď"), "new");
}

TEST_P(Mover, FinishesAMoveLeftBetweenItsSteps) {
    // A link made and the old name not yet removed; a reservation made and not yet
    // renamed over (each kill run in a child that dies there).
    tree.Dir("r/x/Účty");
    tree.File("r/x/č", "file");
    tree.File("r/x/Účty/f", "dir");
    // Takes the hook by reference but sets it in the child, whose memory is its own after fork.
    // The parent's rig therefore keeps refusing nothing and has no hook when it repeats the moves.
    const auto killAt = [&](std::function<void()>& step, const char* from, const char* to) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            rig.RefuseNoReplace = true;
            // _exit runs no destructors and no exit handlers, much like a kill, so the child
            // leaves the half-done move and the temporary tree to the parent.
            step = [] { _exit(0); };
            BeneathMover(Path("r"), Path("r")).Move(Path(from), Path(to));
            // Reached if the hook did not run; the status 1 then fails the parent's check instead
            // of passing for a kill.
            _exit(1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    };
    // The hooks differ because the routes do: a file gets a second name by a link and then loses
    // the old one, while a directory is renamed over its reservation.
    killAt(rig.BeforeUnlink, "r/x/č", "r/x/c");
    killAt(rig.BeforePlainRename, "r/x/Účty", "r/x/Ucty");
    // Both new names must be taken now, or the moves below would be ordinary ones and prove
    // nothing.
    ASSERT_TRUE(Exists("r/x/c"));
    ASSERT_TRUE(Exists("r/x/Ucty"));
    BeneathMover mover(Path("r"), Path("r"));
    EXPECT_TRUE(mover.Move(Path("r/x/č"), Path("r/x/c")).Ok());
    EXPECT_TRUE(mover.Move(Path("r/x/Účty"), Path("r/x/Ucty")).Ok());
    EXPECT_FALSE(Exists("r/x/č"));
    EXPECT_FALSE(Exists("r/x/Účty"));
    EXPECT_EQ(Read("r/x/c"), "file");
    EXPECT_EQ(Read("r/x/Ucty/f"), "dir");
}

TEST_P(Mover, NeverDropsTheUsersOwnSecondNameOfAFile) {
    // č and c are two names of one file, made by the user: the move fails as onto any
    // other entry, whether the file system takes RENAME_NOREPLACE or not.
    tree.Dir("r/x");
    tree.File("r/x/č", "file");
    // Two names with one inode is also how a move killed between link and unlink looks. Sharing an
    // inode alone must therefore not count as a move to be finished, or a name the user made would
    // be removed.
    ASSERT_EQ(link(Path("r/x/č").c_str(), Path("r/x/c").c_str()), 0);
    // One tree serves both rounds, as a refused move must change nothing.
    for (const bool refused : {false, true}) {
        rig.RefuseNoReplace = refused;
        BeneathMover mover(Path("r"), Path("r"));
        const plavun::Result<void> r = mover.Move(Path("r/x/č"), Path("r/x/c"));
        EXPECT_FALSE(r.Ok());
        EXPECT_EQ(r.Error().Code, EEXIST) << r.Error().Reason;
        EXPECT_EQ(Read("r/x/č"), "file");
        EXPECT_EQ(Read("r/x/c"), "file");
    }
}

INSTANTIATE_TEST_SUITE_P(Resolutions, Mover, ::testing::ValuesIn(kResolutions), ResolutionName);

// A directory below a base swapped for a symbolic link to a victim directory.
struct Swap {
    const char* name;
    const char* from;    // the path moved, below r
    const char* to;      // its new path, below r
    const char* swapped; // the directory swapped for a link to the victim
    const char* victim;  // the victim directory (inside the base or not)
};

void PrintTo(const Swap& swap, std::ostream* out) {
    *out << swap.name;
}

// In the rows starting with a/ just the new path crosses the link, and the old file stays in a
// real directory. In the others both paths cross it. The assertions of the test depend on which
// side that is.
const Swap kSwaps[] = {
    {"OldDirectory", "x/ž.txt", "x/z.txt", "x", "victim"},
    {"NewDirectory", "a/ž.txt", "x/z.txt", "x", "victim"},
    {"DeeperOldDirectory", "x/y/ž.txt", "x/y/z.txt", "x", "victim"},
    {"DeeperNewDirectory", "a/ž.txt", "x/y/z.txt", "x", "victim"},
    {"LastDirectory", "x/y/ž.txt", "x/y/z.txt", "x/y", "victim"},
    // A link to another directory of the tree redirects a rename just as well.
    {"OldDirectoryToOneInsideTheBase", "x/ž.txt", "x/z.txt", "x", "r/v"},
    {"NewDirectoryToOneInsideTheBase", "a/ž.txt", "x/z.txt", "x", "r/v"},
};

// When the swap happens.
enum class When {
    // Nothing has been moved yet, so the swapped directory is first looked up when the link
    // already stands there.
    AfterConstruction,
    // The directory lives on under another name, and the mover is told to forget what it had open.
    AfterAPauseThatForgotDirectories,
    // The directory is deleted while the mover may still hold its descriptor.
    DirectoryRemovedBetweenMoves
};

// Indexed by the value of When, so the order here must follow the enum.
const char* const kWhenNames[] = {"AfterConstruction", "AfterAPause", "RemovedBetweenMoves"};

void PrintTo(When when, std::ostream* out) {
    *out << kWhenNames[static_cast<int>(when)];
}

class SymlinkSwap : public MoverRig,
                    public ::testing::TestWithParam<std::tuple<Swap, When, Resolution>> {};

TEST_P(SymlinkSwap, FailsAndLeavesTheVictimUntouched) {
    const auto& [swap, when, resolution] = GetParam();
    Resolve(resolution);
    const std::string from = std::string("r/") + swap.from;
    const std::string to = std::string("r/") + swap.to;
    const std::string fromDir = std::filesystem::path(from).parent_path().string();
    const std::string toDir = std::filesystem::path(to).parent_path().string();
    tree.Dir(fromDir);
    tree.Dir(toDir);
    tree.File(from, "checked");
    tree.File(fromDir + "/earlier", "earlier");
    // The victim holds the same names, relative to the swapped directory.
    const std::string swapped = std::string("r/") + swap.swapped;
    const std::string victim = swap.victim;
    // Maps a path below the swapped directory to where the link would lead it: with swapped r/x
    // and victim, r/x/y/ž.txt becomes victim/y/ž.txt. The path must start with swapped, which the
    // callers check first.
    const auto victimOf = [&](const std::string& path) {
        return victim + path.substr(swapped.size());
    };
    // Searching back from position 0 tests for a prefix, and the added slash keeps a mere sibling
    // such as r/xy from matching.
    if (from.rfind(swapped + "/", 0) == 0) {
        tree.Dir(victimOf(fromDir));
        // A file of the same name waits at the link's target, so a mover that followed the link
        // would succeed and be caught, rather than fail for want of the file.
        tree.File(victimOf(from), "victim's");
    }
    if (to.rfind(swapped + "/", 0) == 0) {
        tree.Dir(victimOf(toDir));
    }
    tree.Dir(victim);
    BeneathMover mover(Path("r"), Path("r"));
    if (when != When::AfterConstruction) {
        // A move through the same directories first, so their descriptors are kept.
        ASSERT_TRUE(mover.Move(Path(fromDir + "/earlier"), Path(toDir + "/earlier2")).Ok());
    }
    if (when == When::AfterAPauseThatForgotDirectories) {
        // The directory goes on existing as moved, so a kept descriptor would still let the move
        // succeed. It fails because ForgetDirectories makes the mover look the path up again and
        // meet the link.
        SwapForLink(swapped, victim, "moved");
        mover.ForgetDirectories();
    } else {
        // Here the directory is gone with its contents, so a descriptor kept from the earlier move
        // has no old file to offer and takes no new entry.
        SwapForLink(swapped, victim);
    }
    ExpectFailure(mover.Move(Path(from), Path(to)));
    if (from.rfind(swapped + "/", 0) == 0) {
        EXPECT_EQ(Read(victimOf(from)), "victim's");
    }
    if (to.rfind(swapped + "/", 0) == 0) {
        EXPECT_FALSE(Exists(victimOf(to)));
    }
    // Checked just where the old path lies outside the swapped directory. Otherwise the original
    // was deleted or moved away with it, and this path would now read through the link.
    if (from.rfind(swapped + "/", 0) != 0) {
        EXPECT_EQ(Read(from), "checked");
    }
}

// Seven swaps, three moments and two resolutions give 42 tests, named for instance
// OldDirectory_AfterConstruction_OpenAt2.
std::string SwapName(const ::testing::TestParamInfo<std::tuple<Swap, When, Resolution>>& info) {
    return std::string(std::get<0>(info.param).name) + "_" +
           kWhenNames[static_cast<int>(std::get<1>(info.param))] + "_" +
           std::get<2>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(
    Swaps, SymlinkSwap,
    ::testing::Combine(::testing::ValuesIn(kSwaps),
                       ::testing::Values(When::AfterConstruction,
                                         When::AfterAPauseThatForgotDirectories,
                                         When::DirectoryRemovedBetweenMoves),
                       ::testing::ValuesIn(kResolutions)),
    SwapName);

TEST(SymlinkSwapWithKeptDescriptor, NeverLeadsToTheLinksTarget) {
    // The directory is moved away and a link put in its place between two moves, or
    // in the middle of a move (after its directories were opened): the kept descriptor
    // still names the directory that was found, so the move acts on the entry found
    // there, and the link's target is never reached.
    for (const bool duringTheMove : {false, true}) {
        TempTree tree;
        SysCallsRig rig;
        tree.Dir("r/x");
        tree.Dir("victim");
        tree.File("r/x/á", "1");
        tree.File("r/x/ž.txt", "checked");
        tree.File("victim/ž.txt", "victim's");
        BeneathMover mover(tree.Path("r"), tree.Path("r"));
        const auto swap = [&] {
            std::filesystem::rename(tree.Path("r/x"), tree.Path("moved"));
            ASSERT_EQ(symlink(tree.Path("victim").c_str(), tree.Path("r/x").c_str()), 0);
        };
        if (duringTheMove) {
            // No earlier move is made in this round, so the descriptors that survive the swap are
            // those this very move has opened.
            rig.BeforeRename = swap;
        } else {
            // Gets r/x opened and kept before the swap; otherwise the next move would look it up
            // and meet the link.
            ASSERT_TRUE(mover.Move(tree.Path("r/x/á"), tree.Path("r/x/a")).Ok());
            swap();
        }
        // The result is not examined: what counts is which directory the rename reached, and the
        // three checks below show that.
        mover.Move(tree.Path("r/x/ž.txt"), tree.Path("r/x/z.txt"));
        EXPECT_EQ(TempTree::Read(tree.Path("victim/ž.txt")), "victim's") << duringTheMove;
        EXPECT_FALSE(TempTree::Exists(tree.Path("victim/z.txt"))) << duringTheMove;
        EXPECT_EQ(TempTree::Read(tree.Path("moved/z.txt")), "checked") << duringTheMove;
    }
}

// Paths the mover refuses, with a base "r".
struct Outside {
    const char* name;
    const char* from;
    const char* to;
};

void PrintTo(const Outside& outside, std::ostream* out) {
    *out << outside.name;
}

// The base is matched by whole components, so rr is not below r, and r/ is the base itself. A ..
// is refused even where it would stay inside, as in r/x/../č, which is the existing r/č. A slash
// after an entry is refused too, though a base may end in one.
const Outside kOutside[] = {
    {"OldPathElsewhere", "other/č", "r/c"},
    {"NewPathElsewhere", "r/č", "other/c"},
    {"OldPathOnlySharesThePrefix", "rr/č", "r/c"},
    {"OldPathIsTheBase", "r", "r/c"},
    {"NewPathIsTheBase", "r/č", "r/"},
    {"DotDotInTheOldPath", "r/x/../č", "r/c"},
    {"DotDotInTheNewPath", "r/č", "r/x/../../other/c"},
    {"DotDotAsTheLastName", "r/x/..", "r/c"},
    {"TrailingSlash", "r/č/", "r/c"},
};

class OutsideTheBase : public MoverRig, public ::testing::TestWithParam<Outside> {};

TEST_P(OutsideTheBase, FailsCleanly) {
    tree.Dir("r/x");
    tree.Dir("other");
    tree.File("r/č", "data");
    tree.File("other/č", "other");
    BeneathMover mover(Path("r"), Path("r"));
    // Both r/č and other/č exist, so most rows would name something that can be moved. EINVAL
    // shows that the path itself was turned down.
    const plavun::Result<void> r = mover.Move(Path(GetParam().from), Path(GetParam().to));
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Error().Code, EINVAL);
    EXPECT_EQ(Read("r/č"), "data");
    EXPECT_EQ(Read("other/č"), "other");
    EXPECT_FALSE(Exists("r/c"));
    EXPECT_FALSE(Exists("other/c"));
}

std::string OutsideName(const ::testing::TestParamInfo<Outside>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Paths, OutsideTheBase, ::testing::ValuesIn(kOutside), OutsideName);

TEST(BeneathMoverBases, ANulInAPathFailsCleanly) {
    TempTree tree;
    tree.File("č", "data");
    BeneathMover mover(tree.Root(), tree.Root());
    // The length is given because the text would otherwise end at the NUL: č takes two bytes in
    // UTF-8, then come the NUL and x. Cut at the NUL, the path would name the existing č and the
    // wrong file would move.
    const std::string from = tree.Path(std::string("č\0x", 4));
    EXPECT_EQ(mover.Move(from, tree.Path("c")).Error().Code, EINVAL);
    EXPECT_EQ(TempTree::Read(tree.Path("č")), "data");
}

TEST(BeneathMoverBases, AnEmptyBaseIsTheRoot) {
    TempTree tree;
    tree.File("č", "data");
    for (const char* base : {"", "/"}) {
        BeneathMover mover(base, base);
        ASSERT_TRUE(mover.Move(tree.Path("č"), tree.Path("c")).Ok()) << base;
        // Moves the file back, so that the second base starts from the same tree and the final
        // check finds the first name.
        ASSERT_TRUE(mover.Move(tree.Path("c"), tree.Path("č")).Ok()) << base;
    }
    EXPECT_EQ(TempTree::Read(tree.Path("č")), "data");
}

TEST(BeneathMoverBases, ATrailingSlashOnABaseIsAllowed) {
    TempTree tree;
    tree.Dir("r");
    tree.File("r/č", "data");
    BeneathMover mover(tree.Path("r/"), tree.Path("r//"));
    EXPECT_TRUE(mover.Move(tree.Path("r/č"), tree.Path("r/c")).Ok());
    EXPECT_TRUE(mover.Move(tree.Path("r//c"), tree.Path("r//d")).Ok());
    EXPECT_EQ(TempTree::Read(tree.Path("r/d")), "data");
}

TEST(BeneathMoverBases, ARelativeBaseIsTakenFromTheWorkingDirectory) {
    TempTree tree;
    tree.Dir("r/x");
    tree.File("r/x/č", "data");
    // The working directory belongs to the whole process, so it is put back for the tests that
    // follow. The checks in between are EXPECTs, which go on after a failure and so still reach
    // the line that restores it.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(tree.Root());
    {
        BeneathMover mover("r", "r");
        EXPECT_TRUE(mover.Move("r/x/č", "r/x/c").Ok());
        // With the base . the paths start with ./ and are matched against it like any other base.
        BeneathMover here(".", ".");
        EXPECT_TRUE(here.Move("./r/x/c", "./r/x/d").Ok());
    }
    std::filesystem::current_path(before);
    EXPECT_EQ(TempTree::Read(tree.Path("r/x/d")), "data");
}

TEST(BeneathMoverBases, AMissingOldBaseFails) {
    TempTree tree;
    // Constructing a mover on a missing base reports nothing; the error comes from the move.
    BeneathMover mover(tree.Path("missing"), tree.Path("missing"));
    EXPECT_EQ(mover.Move(tree.Path("missing/č"), tree.Path("missing/c")).Error().Code, ENOENT);
}

TEST(BeneathMoverBases, ReachesBelowTheLongestPathTheKernelTakes) {
    // Deeper than PATH_MAX: openat2 refuses the whole directory part, one component at a
    // time still gets there.
    TempTree tree;
    // 200 bytes fit into one name, for which Linux allows 255, so just the whole path is too long.
    const std::string component(200, 'd');
    std::string relative;
    int dir = open(tree.Root().c_str(), O_PATH | O_DIRECTORY);
    ASSERT_GE(dir, 0);
    // With the PATH_MAX of 4096 on Linux the loop runs until 4196 is reached. Each level adds 201
    // bytes: 20 levels give 4020, and the 21st makes 4221.
    while (relative.size() < PATH_MAX + 100) {
        // Each level is made relative to the descriptor of the one above, as a call with the whole
        // path would fail with ENAMETOOLONG.
        ASSERT_EQ(mkdirat(dir, component.c_str(), 0755), 0);
        const int next = openat(dir, component.c_str(), O_PATH | O_DIRECTORY);
        close(dir);
        ASSERT_GE(next, 0);
        dir = next;
        relative += component + "/";
    }
    const int file = openat(dir, "č", O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(file, 0);
    close(file);
    BeneathMover mover(tree.Root(), tree.Root());
    const plavun::Result<void> r = mover.Move(tree.Path(relative + "č"), tree.Path(relative + "c"));
    EXPECT_TRUE(r.Ok()) << r.Error().Reason;
    struct stat st {};
    // Looked up from the descriptor of the deepest directory, which is still open; the full path
    // would be too long for this call as well.
    EXPECT_EQ(fstatat(dir, "c", &st, AT_SYMLINK_NOFOLLOW), 0);
    close(dir);
    // Too deep for the tree to remove by paths: from the bottom up, by descriptors.
    const std::size_t depth = relative.size() / (component.size() + 1);
    // A directory must be empty to be removed, so each round walks from the root to the parent of
    // the deepest one left. With 21 levels the first round goes down 20 steps.
    for (std::size_t level = depth; level > 0; --level) {
        int parent = open(tree.Root().c_str(), O_PATH | O_DIRECTORY);
        for (std::size_t i = 1; i < level; ++i) {
            const int next = openat(parent, component.c_str(), O_PATH | O_DIRECTORY);
            close(parent);
            parent = next;
        }
        if (level == depth) {
            const int last = openat(parent, component.c_str(), O_PATH | O_DIRECTORY);
            // Both names are tried, as which of them exists depends on whether the move worked.
            // The results are ignored because one of the calls is expected to fail.
            unlinkat(last, "c", 0);
            unlinkat(last, "č", 0);
            close(last);
        }
        EXPECT_EQ(unlinkat(parent, component.c_str(), AT_REMOVEDIR), 0);
        close(parent);
    }
}

} // namespace
