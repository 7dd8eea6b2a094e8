/*
 * Runs the move functions against one set of promises: a move either gives the entry its new name,
 * or fails with an errno code and leaves both ends as they were. The shared cases call through a
 * function pointer held in the test parameter, so one body covers several implementations, with
 * paths taken relative to a temporary tree. Cases that move directories sit in a derived fixture
 * with its own, shorter list of implementations. The plain tests at the end call one function
 * directly, for results that are particular to it or that need a special setup.
 */
#include "fs/FileSystem.h"
#include "fs/MoveFallback.h"
#include "support/TempTree.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using namespace plavun::fs;
using plavun::test::TempTree;

using MoveFunction = plavun::Result<void> (*)(const std::string&, const std::string&);

// One implementation under test. The name becomes part of the test's name, so it must be unique
// within a suite and hold only letters, digits and underscores.
struct Way {
    const char* name;
    MoveFunction move;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// Way. Without it a failure would print the parameter as raw bytes.
void PrintTo(const Way& way, std::ostream* out) {
    *out << way.name;
}

// MoveFile itself and the two ways it falls back to must all keep the same promises.
class MoveWays : public ::testing::TestWithParam<Way> {
protected:
    plavun::Result<void> Move(const std::string& from, const std::string& to) {
        return GetParam().move(tree.Path(from), tree.Path(to));
    }
    bool Exists(const std::string& relative) const { return TempTree::Exists(tree.Path(relative)); }
    std::string Read(const std::string& relative) const {
        return TempTree::Read(tree.Path(relative));
    }
    // Sets, and reads, the file b's kMovingAttribute mark.
    bool SetMark(const std::string& value) const {
        // Flags of 0 create the attribute or replace one already there, which lets a test write
        // several marks in turn. The value is stored by length, without a terminating null.
        return lsetxattr(tree.Path("b").c_str(), kMovingAttribute, value.data(), value.size(), 0) ==
               0;
    }
    std::string Mark() const {
        char value[256];
        const ssize_t size =
            lgetxattr(tree.Path("b").c_str(), kMovingAttribute, value, sizeof value);
        // The attribute comes back without a terminator, so the returned size sets the length. An
        // empty mark gives "", distinct from "(none)"; a mark over 256 bytes fails the call and
        // also reads as "(none)".
        return size < 0 ? "(none)" : std::string(value, static_cast<std::size_t>(size));
    }
    static void ExpectFailure(const plavun::Result<void>& r, int error) {
        EXPECT_FALSE(r.Ok());
        EXPECT_EQ(r.Error().Code, error);
        EXPECT_FALSE(r.Error().Reason.empty());
    }
    TempTree tree;
};

TEST_P(MoveWays, RenamesAFile) {
    tree.File("č.txt", "data");
    const plavun::Result<void> r = Move("č.txt", "c.txt");
    EXPECT_TRUE(r.Ok()) << r.Error().Reason;
    // A successful result can still be asked for its error, which then has code 0 and no reason.
    EXPECT_EQ(r.Error().Code, 0);
    EXPECT_TRUE(r.Error().Reason.empty());
    EXPECT_FALSE(Exists("č.txt"));
    EXPECT_EQ(Read("c.txt"), "data");
}

TEST_P(MoveWays, NeverReplacesAnExistingFile) {
    tree.File("č.txt", "new");
    tree.File("c.txt", "old");
    ExpectFailure(Move("č.txt", "c.txt"), EEXIST);
    EXPECT_EQ(Read("č.txt"), "new");
    EXPECT_EQ(Read("c.txt"), "old");
}

TEST_P(MoveWays, NeverReplacesAnotherNameOfTheSameFile) {
    tree.File("a", "data");
    // Both names now lead to one inode. A plain rename between them would do nothing and report
    // success, so the case needs its own check.
    ASSERT_EQ(link(tree.Path("a").c_str(), tree.Path("b").c_str()), 0);
    ExpectFailure(Move("a", "b"), EEXIST);
    EXPECT_TRUE(Exists("a"));
    EXPECT_TRUE(Exists("b"));
}

TEST_P(MoveWays, OntoAnotherNameOfTheSameFileFinishesOnlyAMarkedLinkMove) {
    // What a link-and-unlink move killed between its steps leaves: the second name
    // made, the file marked with that move. Only the same move finishes it; a mark of
    // any other move leaves both names and the mark as they are.
    tree.File("a", "data");
    ASSERT_EQ(link(tree.Path("a").c_str(), tree.Path("b").c_str()), 0);
    struct stat dir {};
    ASSERT_EQ(stat(tree.Root().c_str(), &dir), 0);
    // The mark is built from the inode of each directory and the name in it. Both files lie in the
    // root, so the same inode is passed twice.
    const std::string mark = MovingMark(dir.st_ino, "a", dir.st_ino, "b");
    if (!SetMark(mark)) {
        GTEST_SKIP() << "this file system keeps no extended attributes";
    }
    const std::string others[] = {
        MovingMark(dir.st_ino, "a", dir.st_ino, "c"),     // another new name
        MovingMark(dir.st_ino, "b", dir.st_ino, "b"),     // another old name
        MovingMark(dir.st_ino + 1, "a", dir.st_ino, "b"), // another old directory
        MovingMark(dir.st_ino, "a", dir.st_ino + 1, "b"), // another new directory
        mark + "x",
        mark.substr(0, mark.size() - 1),
        "",
    };
    for (const std::string& other : others) {
        SCOPED_TRACE("marked \"" + other + "\"");
        ASSERT_TRUE(SetMark(other));
        // The files are not made again between rounds: each refused move must leave both names in
        // place for the next one.
        ExpectFailure(Move("a", "b"), EEXIST);
        EXPECT_EQ(Read("a"), "data");
        EXPECT_EQ(Read("b"), "data");
        EXPECT_EQ(Mark(), other);
    }
    // The matching mark comes last because this move uses up "a".
    ASSERT_TRUE(SetMark(mark));
    const plavun::Result<void> r = Move("a", "b");
    EXPECT_TRUE(r.Ok()) << r.Error().Reason;
    EXPECT_FALSE(Exists("a"));
    EXPECT_EQ(Read("b"), "data");
    // Finishing the move also clears the mark from the file that stays.
    EXPECT_EQ(Mark(), "(none)");
}

TEST_P(MoveWays, TheSameFileByAnotherSpellingOfItsPathStaysWhole) {
    tree.Dir("d");
    tree.File("d/a", "data");
    // The extra link raises the link count to 2, so the count cannot tell two names from two
    // spellings of one. Unlinking the "old" spelling here would remove d/a itself.
    ASSERT_EQ(link(tree.Path("d/a").c_str(), tree.Path("other").c_str()), 0);
    const plavun::Result<void> r = Move("d/a", "d//a");
    EXPECT_TRUE(r.Ok()) << r.Error().Reason;
    EXPECT_EQ(Read("d/a"), "data");
    EXPECT_EQ(Read("other"), "data");
}

TEST_P(MoveWays, NeverReplacesAnEmptyFile) {
    tree.File("č.txt", "new");
    tree.File("c.txt");
    ExpectFailure(Move("č.txt", "c.txt"), EEXIST);
    EXPECT_EQ(Read("č.txt"), "new");
    EXPECT_TRUE(Exists("c.txt"));
}

TEST_P(MoveWays, FailsWhenTheSourceIsMissing) {
    ExpectFailure(Move("missing", "other"), ENOENT);
    // A failed move must not leave anything behind under the new name.
    EXPECT_FALSE(Exists("other"));
}

TEST_P(MoveWays, FailsWhenTheTargetDirectoryIsMissing) {
    tree.File("a", "data");
    ExpectFailure(Move("a", "nodir/a"), ENOENT);
    EXPECT_EQ(Read("a"), "data");
}

TEST_P(MoveWays, MovesIntoAnotherExistingDirectory) {
    tree.Dir("sub");
    tree.File("á.txt", "data");
    EXPECT_TRUE(Move("á.txt", "sub/a.txt").Ok());
    EXPECT_EQ(Read("sub/a.txt"), "data");
    EXPECT_FALSE(Exists("á.txt"));
}

TEST_P(MoveWays, MovesASymbolicLinkItself) {
    tree.File("target", "data");
    ASSERT_EQ(symlink("target", tree.Path("ľink").c_str()), 0);
    EXPECT_TRUE(Move("ľink", "link").Ok());
    struct stat st {};
    // lstat looks at the link itself; stat would follow it and report the regular file. The link's
    // text is relative, and still resolves because the link stays in the same directory.
    ASSERT_EQ(lstat(tree.Path("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Read("target"), "data");
}

// The ways that move directories too.
class MoveDirectoryWays : public MoveWays {};

TEST_P(MoveDirectoryWays, RenamesADirectoryWithItsContents) {
    tree.Dir("Účty/sub");
    tree.File("Účty/sub/f", "data");
    EXPECT_TRUE(Move("Účty", "Ucty").Ok());
    EXPECT_EQ(Read("Ucty/sub/f"), "data");
    EXPECT_FALSE(Exists("Účty"));
}

TEST_P(MoveDirectoryWays, NeverReplacesAnEmptyDirectory) {
    // A plain rename would.
    tree.Dir("Účty");
    tree.File("Účty/f", "data");
    tree.Dir("Ucty");
    ExpectFailure(Move("Účty", "Ucty"), EEXIST);
    EXPECT_EQ(Read("Účty/f"), "data");
    EXPECT_TRUE(std::filesystem::is_empty(tree.Path("Ucty")));
}

TEST_P(MoveDirectoryWays, NeverReplacesAnExistingDirectory) {
    tree.Dir("Účty");
    tree.File("Účty/f", "data");
    tree.Dir("Ucty");
    tree.File("Ucty/g", "kept");
    // A plain rename onto a directory with contents may report ENOTEMPTY; here the code must be
    // EEXIST, as for a file.
    ExpectFailure(Move("Účty", "Ucty"), EEXIST);
    EXPECT_EQ(Read("Účty/f"), "data");
    EXPECT_EQ(Read("Ucty/g"), "kept");
}

// Supplies the last part of the test name, as in Ways/MoveWays.RenamesAFile/MoveByLink.
std::string WayName(const ::testing::TestParamInfo<Way>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Ways, MoveWays,
                         ::testing::Values(Way{"MoveFile", &MoveFile},
                                           Way{"MoveByLink", &MoveByLink},
                                           Way{"MoveByReservation", &MoveByReservation}),
                         WayName);
// MoveByLink is left out because it refuses directories with EPERM. The cases of MoveWays do not
// run again for this derived fixture, since GoogleTest registers them by suite name.
INSTANTIATE_TEST_SUITE_P(Ways, MoveDirectoryWays,
                         ::testing::Values(Way{"MoveFile", &MoveFile},
                                           Way{"MoveByReservation", &MoveByReservation}),
                         WayName);

TEST(MoveFile, SamePathSucceedsAndChangesNothing) {
    TempTree tree;
    tree.File("č.txt", "data");
    tree.Dir("dir");
    EXPECT_TRUE(MoveFile(tree.Path("č.txt"), tree.Path("č.txt")).Ok());
    EXPECT_EQ(TempTree::Read(tree.Path("č.txt")), "data");
    EXPECT_TRUE(MoveFile(tree.Path("dir"), tree.Path("dir")).Ok());
    EXPECT_TRUE(TempTree::Exists(tree.Path("dir")));
    // Equal paths alone are not enough for success: the entry has to exist.
    const plavun::Result<void> missing = MoveFile(tree.Path("missing"), tree.Path("missing"));
    EXPECT_FALSE(missing.Ok());
    EXPECT_EQ(missing.Error().Code, ENOENT);
}

TEST(MoveFile, FailsAcrossFileSystems) {
    TempTree tree;
    tree.File("a", "data");
    struct stat here {
    }, there{};
    // The device numbers are compared only after both stat calls have succeeded. EXDEV needs two
    // different devices, so the test is skipped where both paths share one.
    if (stat(tree.Root().c_str(), &here) != 0 || stat("/dev/shm", &there) != 0 ||
        access("/dev/shm", W_OK) != 0 || here.st_dev == there.st_dev) {
        GTEST_SKIP() << "no second writable file system";
    }
    // The target lies outside the temporary tree, so the process id keeps runs at the same time
    // from meeting on one name.
    const std::string target = "/dev/shm/plavun-move-" + std::to_string(getpid());
    const plavun::Result<void> r = MoveFile(tree.Path("a"), target);
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Error().Code, EXDEV);
    EXPECT_EQ(TempTree::Read(tree.Path("a")), "data");
    EXPECT_FALSE(TempTree::Exists(target));
}

TEST(MoveFile, ADirectoryCannotMoveIntoItself) {
    TempTree tree;
    tree.Dir("d");
    // EINVAL is also what rename gives for a target below its own source.
    const plavun::Result<void> r = MoveFile(tree.Path("d"), tree.Path("d/e"));
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Error().Code, EINVAL);
    EXPECT_TRUE(TempTree::Exists(tree.Path("d")));
}

TEST(MoveByLink, RefusesDirectoriesSoMoveFileFallsBackFurther) {
    TempTree tree;
    tree.Dir("d");
    const plavun::Result<void> r = MoveByLink(tree.Path("d"), tree.Path("e"));
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Error().Code, EPERM);
    EXPECT_TRUE(TempTree::Exists(tree.Path("d")));
    EXPECT_FALSE(TempTree::Exists(tree.Path("e")));
}

TEST(MoveByLink, TakesTheNewNameBackWhenTheOldCannotGo) {
    TempTree tree;
    tree.Dir("locked");
    tree.Dir("open");
    tree.File("locked/a", "data");
    // The empty name stands for the tree's root, which the child's user must be able to pass
    // through. An explicit chmod is not narrowed by the umask.
    for (const char* dir : {"", "locked", "open"}) {
        chmod(tree.Path(dir).c_str(), 0777);
    }
    // Where Linux protects hard links, a user who does not own a file may link it only with read
    // and write access to it.
    chmod(tree.Path("locked/a").c_str(), 0666);
    // Removing a name needs write permission on its directory, not on the file. With 0555 the file
    // can be reached and linked into "open", but its old name cannot be unlinked. This has to
    // follow the creation of the file.
    chmod(tree.Path("locked").c_str(), 0555);
    // A failed expectation in the forked child would not reach this process, so the outcome
    // travels as an exit code: 0 for the expected EACCES, 1 if the move succeeded, 2 for another
    // error.
    const auto code = plavun::test::RunUnprivileged([&] {
        const plavun::Result<void> r = MoveByLink(tree.Path("locked/a"), tree.Path("open/a"));
        return r.Ok() ? 1 : r.Error().Code == EACCES ? 0 : 2;
    });
    if (!code) {
        GTEST_SKIP() << "cannot run without the right to bypass permissions";
    }
    EXPECT_EQ(*code, 0);
    EXPECT_EQ(TempTree::Read(tree.Path("locked/a")), "data");
    EXPECT_FALSE(TempTree::Exists(tree.Path("open/a")));
    char value[256];
    // Undoing the move covers the mark as well as the new name.
    EXPECT_LT(lgetxattr(tree.Path("locked/a").c_str(), kMovingAttribute, value, sizeof value), 0);
}

} // namespace
