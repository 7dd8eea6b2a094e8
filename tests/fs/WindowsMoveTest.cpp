// The move-file operation and the mover on Windows: MoveFileExW never replaces what
// is there, whatever it is; the mover never goes through a junction below its bases,
// and the directories it checked cannot be swapped before its last step; paths past
// MAX_PATH work.

#include "fs/BeneathMover.h"
#include "fs/FileSystem.h"
#include "fs/MoveFileWin.h"
#include "support/TempTree.h"
#include "support/Win32Fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace {

using namespace plavun::fs;
using plavun::test::Long;
using plavun::test::TempTree;

void ExpectFailure(const plavun::Result<void>& r, int error) {
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Error().Code, error);
    EXPECT_FALSE(r.Error().Reason.empty());
}

TEST(WindowsMoveFile, RenamesAFileAndADirectory) {
    TempTree tree;
    tree.File("č.txt", "data");
    tree.Dir("Účty/sub");
    tree.File("Účty/sub/f", "inside");
    const plavun::Result<void> r = MoveFile(tree.Path("č.txt"), tree.Path("c.txt"));
    EXPECT_TRUE(r.Ok()) << r.Error().Reason;
    EXPECT_EQ(TempTree::Read(tree.Path("c.txt")), "data");
    EXPECT_FALSE(TempTree::Exists(tree.Path("č.txt")));
    EXPECT_TRUE(MoveFile(tree.Path("Účty"), tree.Path("Ucty")).Ok());
    EXPECT_EQ(TempTree::Read(tree.Path("Ucty/sub/f")), "inside");
    // '/' separates too.
    EXPECT_TRUE(MoveFile(tree.Root() + "/c.txt", tree.Root() + "/Ucty/c.txt").Ok());
    EXPECT_EQ(TempTree::Read(tree.Path("Ucty/c.txt")), "data");
}

TEST(WindowsMoveFile, NeverReplacesAFileOrADirectory) {
    TempTree tree;
    tree.File("č.txt", "new");
    tree.File("c.txt", "old");
    tree.File("empty");
    tree.File("readonly", "kept");
    ASSERT_TRUE(plavun::test::SetAttributes(tree.Path("readonly"), FILE_ATTRIBUTE_READONLY));
    tree.Dir("Účty");
    tree.File("Účty/f", "dir");
    tree.Dir("Ucty");
    tree.Dir("full");
    tree.File("full/g", "kept");
    const struct {
        const char* from;
        const char* to;
    } cases[] = {
        {"č.txt", "c.txt"}, {"č.txt", "empty"}, {"č.txt", "readonly"}, {"č.txt", "Ucty"},
        {"Účty", "Ucty"},   {"Účty", "full"},   {"Účty", "c.txt"},
    };
    for (const auto& c : cases) {
        ExpectFailure(MoveFile(tree.Path(c.from), tree.Path(c.to)), EEXIST);
    }
    EXPECT_EQ(TempTree::Read(tree.Path("č.txt")), "new");
    EXPECT_EQ(TempTree::Read(tree.Path("c.txt")), "old");
    EXPECT_EQ(TempTree::Read(tree.Path("readonly")), "kept");
    EXPECT_EQ(TempTree::Read(tree.Path("Účty/f")), "dir");
    EXPECT_TRUE(std::filesystem::is_empty(plavun::test::FsPath(tree.Path("Ucty"))));
    EXPECT_EQ(TempTree::Read(tree.Path("full/g")), "kept");
}

TEST(WindowsMoveFile, FailsWhenTheSourceOrTheTargetDirectoryIsMissing) {
    TempTree tree;
    tree.File("a", "data");
    ExpectFailure(MoveFile(tree.Path("missing"), tree.Path("other")), ENOENT);
    ExpectFailure(MoveFile(tree.Path("a"), tree.Path("nodir/a")), ENOENT);
    EXPECT_EQ(TempTree::Read(tree.Path("a")), "data");
    EXPECT_FALSE(TempTree::Exists(tree.Path("other")));
}

// Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of copying.
// Under Wine every drive may lie on one host file system, where the move would just
// succeed; its Z:\dev\shm is another one (a tmpfs), when there is one.
TEST(WindowsMoveFile, FailsAcrossVolumes) {
    const std::string other = "Z:\\dev\\shm";
    if (!plavun::test::UnderWine() || !DirectoryExists(other)) {
        GTEST_SKIP() << "no second volume known here";
    }
    TempTree tree;
    tree.File("a", "data");
    const std::string target = other + "\\plavun-move-" + std::to_string(GetCurrentProcessId());
    const plavun::Result<void> r = MoveFile(tree.Path("a"), target);
    ExpectFailure(r, EXDEV);
    EXPECT_EQ(TempTree::Read(tree.Path("a")), "data");
    EXPECT_FALSE(TempTree::Exists(target));
}

TEST(WindowsMoveFile, SamePathSucceedsAndChangesNothing) {
    TempTree tree;
    tree.File("č.txt", "data");
    tree.Dir("dir");
    EXPECT_TRUE(MoveFile(tree.Path("č.txt"), tree.Path("č.txt")).Ok());
    EXPECT_TRUE(MoveFile(tree.Path("dir"), tree.Path("dir") + "\\").Ok());
    EXPECT_EQ(TempTree::Read(tree.Path("č.txt")), "data");
    ExpectFailure(MoveFile(tree.Path("missing"), tree.Path("missing")), ENOENT);
}

TEST(WindowsMoveFile, ADirectoryCannotMoveIntoItself) {
    TempTree tree;
    tree.Dir("d");
    const plavun::Result<void> r = MoveFile(tree.Path("d"), tree.Path("d/e"));
    EXPECT_FALSE(r.Ok());
    EXPECT_NE(r.Error().Code, 0);
    EXPECT_TRUE(TempTree::Exists(tree.Path("d")));
    EXPECT_FALSE(TempTree::Exists(tree.Path("d/e")));
}

// Names that the usual path rules would change (a trailing dot or space is dropped,
// "con" names a device) are taken as they are, since every path goes by "\\?\".
TEST(WindowsMoveFile, NamesAreNeverChangedOnTheWay) {
    TempTree tree;
    tree.Dir("r");
    for (const char* name : {"dot.", "space ", "con.txt"}) {
        ASSERT_TRUE(plavun::test::MakeFile(Long(tree.Path(std::string("r/") + name)))) << name;
    }
    BeneathMover mover(tree.Path("r"), tree.Path("r"));
    const plavun::Result<void> dot = MoveFile(tree.Path("r/dot."), tree.Path("r/dot"));
    EXPECT_TRUE(dot.Ok()) << dot.Error().Reason;
    const plavun::Result<void> space = mover.Move(tree.Path("r/space "), tree.Path("r/space"));
    EXPECT_TRUE(space.Ok()) << space.Error().Reason;
    const plavun::Result<void> con = mover.Move(tree.Path("r/con.txt"), tree.Path("r/čon.txt"));
    EXPECT_TRUE(con.Ok()) << con.Error().Reason;
    for (const char* name : {"dot", "space", "čon.txt"}) {
        EXPECT_NE(plavun::test::Attributes(tree.Path(std::string("r/") + name)),
                  INVALID_FILE_ATTRIBUTES)
            << name;
    }
    for (const char* name : {"dot.", "space ", "con.txt"}) {
        EXPECT_EQ(plavun::test::Attributes(tree.Path(std::string("r/") + name)),
                  INVALID_FILE_ATTRIBUTES)
            << name;
    }
}

TEST(WindowsMoveFile, ACaseOnlyRenameIsAllowed) {
    TempTree tree;
    tree.File("a.txt", "data");
    const plavun::Result<void> r = MoveFile(tree.Path("a.txt"), tree.Path("A.txt"));
    EXPECT_TRUE(r.Ok()) << r.Error().Reason;
    EXPECT_EQ(TempTree::Read(tree.Path("A.txt")), "data");
    std::string listed;
    for (const auto& e : std::filesystem::directory_iterator(plavun::test::FsPath(tree.Root()))) {
        listed += plavun::test::Utf8(e.path().filename());
    }
    if (plavun::test::UnderWine()) {
        // Wine reports success and keeps the old spelling of the name.
        EXPECT_TRUE(listed == "A.txt" || listed == "a.txt") << listed;
    } else {
        EXPECT_EQ(listed, "A.txt");
    }
}

// A tree deeper than MAX_PATH: the moves take "\\?\" paths, so both the plain move
// and the mover reach the bottom.
TEST(WindowsMoveFile, MovesInsideATreePastMaxPath) {
    TempTree tree;
    const std::string component(40, 'd');
    std::string relative;
    while (tree.Root().size() + relative.size() < MAX_PATH + 100) {
        relative += component + "\\";
        ASSERT_TRUE(plavun::test::MakeDirectory(Long(tree.Path(relative))));
    }
    ASSERT_TRUE(plavun::test::MakeFile(Long(tree.Path(relative + "č"))));
    const plavun::Result<void> moved =
        MoveFile(tree.Path(relative + "č"), tree.Path(relative + "c"));
    EXPECT_TRUE(moved.Ok()) << moved.Error().Reason;
    BeneathMover mover(tree.Root(), tree.Root());
    const plavun::Result<void> again =
        mover.Move(tree.Path(relative + "c"), tree.Path(relative + "ď"));
    EXPECT_TRUE(again.Ok()) << again.Error().Reason;
    EXPECT_NE(plavun::test::Attributes(tree.Path(relative + "ď")), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(plavun::test::Attributes(tree.Path(relative + "c")), INVALID_FILE_ATTRIBUTES);
    plavun::test::RemoveTree(Long(tree.Path(component)));
}

TEST(WindowsMover, RenamesBelowTheBaseAndNeverReplaces) {
    TempTree tree;
    tree.Dir("r/x");
    tree.File("r/x/ž.txt", "data");
    tree.File("r/x/ď", "new");
    tree.File("r/x/d", "old");
    BeneathMover mover(tree.Path("r"), tree.Path("r") + "\\");
    const plavun::Result<void> r = mover.Move(tree.Path("r/x/ž.txt"), tree.Path("r/x/z.txt"));
    EXPECT_TRUE(r.Ok()) << r.Error().Reason;
    EXPECT_EQ(TempTree::Read(tree.Path("r/x/z.txt")), "data");
    ExpectFailure(mover.Move(tree.Path("r/x/ď"), tree.Path("r/x/d")), EEXIST);
    EXPECT_EQ(TempTree::Read(tree.Path("r/x/d")), "old");
    ExpectFailure(mover.Move(tree.Path("r/x/missing"), tree.Path("r/x/other")), ENOENT);
    ExpectFailure(mover.Move(tree.Path("other/ď"), tree.Path("r/x/e")), EINVAL);
    ExpectFailure(mover.Move(tree.Path("r/x/../x/ď"), tree.Path("r/x/e")), EINVAL);
    EXPECT_TRUE(mover.Move(tree.Path("r/x/z.txt"), tree.Path("r/x//z.txt")).Ok());
}

TEST(WindowsMover, MovesBetweenTwoBasesAndTakesAJunctionedBaseAsItStands) {
    TempTree tree;
    tree.Dir("Účty/x");
    tree.Dir("Ucty/x");
    tree.File("Účty/x/č.txt", "data");
    BeneathMover mover(tree.Path("Účty"), tree.Path("Ucty"));
    EXPECT_TRUE(mover.Move(tree.Path("Účty/x/č.txt"), tree.Path("Ucty/x/c.txt")).Ok());
    EXPECT_EQ(TempTree::Read(tree.Path("Ucty/x/c.txt")), "data");
    if (!plavun::test::MakeJunction(tree.Path("chosen"), tree.Path("Ucty"))) {
        GTEST_SKIP() << plavun::test::kNoJunction;
    }
    BeneathMover chosen(tree.Path("chosen"), tree.Path("chosen"));
    const plavun::Result<void> r =
        chosen.Move(tree.Path("chosen/x/c.txt"), tree.Path("chosen/x/d.txt"));
    EXPECT_TRUE(r.Ok()) << r.Error().Reason;
    EXPECT_EQ(TempTree::Read(tree.Path("Ucty/x/d.txt")), "data");
}

// A directory below the base swapped for a junction to a victim after the scan: the
// move fails, and nothing of the victim's is touched.
TEST(WindowsMover, NeverGoesThroughAJunctionBelowTheBase) {
    for (const bool oldSide : {true, false}) {
        TempTree tree;
        tree.Dir("r/x");
        tree.Dir("r/a");
        tree.Dir("victim");
        tree.File("r/x/ž.txt", "checked");
        tree.File("r/a/ž.txt", "checked");
        tree.File("victim/ž.txt", "victim's");
        BeneathMover mover(tree.Path("r"), tree.Path("r"));
        std::filesystem::rename(plavun::test::FsPath(tree.Path("r/x")),
                                plavun::test::FsPath(tree.Path("moved")));
        if (!plavun::test::MakeJunction(tree.Path("r/x"), tree.Path("victim"))) {
            GTEST_SKIP() << plavun::test::kNoJunction;
        }
        const plavun::Result<void> r =
            oldSide ? mover.Move(tree.Path("r/x/ž.txt"), tree.Path("r/x/z.txt"))
                    : mover.Move(tree.Path("r/a/ž.txt"), tree.Path("r/x/z.txt"));
        ExpectFailure(r, ELOOP);
        EXPECT_EQ(TempTree::Read(tree.Path("victim/ž.txt")), "victim's");
        EXPECT_FALSE(TempTree::Exists(tree.Path("victim/z.txt")));
        EXPECT_EQ(TempTree::Read(tree.Path("r/a/ž.txt")), "checked");
        // The junction itself is an entry like any other: it moves as itself.
        EXPECT_TRUE(mover.Move(tree.Path("r/x"), tree.Path("r/junction")).Ok());
        EXPECT_EQ(TempTree::Read(tree.Path("victim/ž.txt")), "victim's");
    }
}

// Right before MoveFileExW (through the seam) another party tries to rename the
// directory the move goes through, and to put a junction in its place: the mover holds
// it without share-delete, so the rename is refused and the move lands where it was
// checked.
TEST(WindowsMover, TheDirectoriesItCheckedCannotBeSwappedBeforeTheMove) {
    TempTree tree;
    tree.Dir("r/x");
    tree.Dir("victim");
    tree.File("r/x/ž.txt", "checked");
    BeneathMover mover(tree.Path("r"), tree.Path("r"));
    bool renamed = true;
    DWORD refusal = 0;
    plavun::fs::win::SetBeforeMoveHook([&](const std::wstring&, const std::wstring&) {
        renamed =
            MoveFileExW(Long(tree.Path("r/x")).c_str(), Long(tree.Path("moved")).c_str(), 0) != 0;
        refusal = GetLastError();
        if (renamed) {
            plavun::test::MakeJunction(tree.Path("r/x"), tree.Path("victim"));
        }
    });
    const plavun::Result<void> r = mover.Move(tree.Path("r/x/ž.txt"), tree.Path("r/x/z.txt"));
    plavun::fs::win::SetBeforeMoveHook(nullptr);
    if (renamed && plavun::test::UnderWine()) {
        // Wine does not refuse to rename a directory that is held open without
        // FILE_SHARE_DELETE (Windows does, with ERROR_SHARING_VIOLATION): the move
        // then follows the swapped name. What the mover checked still holds on Windows.
        GTEST_SKIP() << "Wine does not enforce the share mode on the renamed directory";
    }
    EXPECT_FALSE(renamed);
    EXPECT_EQ(refusal, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_TRUE(r.Ok()) << r.Error().Reason;
    EXPECT_EQ(TempTree::Read(tree.Path("r/x/z.txt")), "checked");
    EXPECT_FALSE(TempTree::Exists(tree.Path("victim/z.txt")));
}

// The mover holds nothing between moves: a directory it went through can be renamed
// right after, by itself (children first, then the directory) or by anyone.
TEST(WindowsMover, HoldsNothingBetweenMoves) {
    TempTree tree;
    tree.Dir("r/a/Účty");
    tree.File("r/a/Účty/č", "1");
    BeneathMover mover(tree.Path("r"), tree.Path("r"));
    BeneathMover other(tree.Path("r"), tree.Path("r"));
    ASSERT_TRUE(mover.Move(tree.Path("r/a/Účty/č"), tree.Path("r/a/Účty/c")).Ok());
    const plavun::Result<void> r = other.Move(tree.Path("r/a/Účty"), tree.Path("r/a/Ucty"));
    EXPECT_TRUE(r.Ok()) << r.Error().Reason;
    ExpectFailure(mover.Move(tree.Path("r/a/Účty/c"), tree.Path("r/a/Účty/d")), ENOENT);
    EXPECT_EQ(TempTree::Read(tree.Path("r/a/Ucty/c")), "1");
}

} // namespace
