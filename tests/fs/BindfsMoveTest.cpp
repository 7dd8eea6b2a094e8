// Moves on a real FUSE file system that refuses RENAME_NOREPLACE: a bindfs mount of a
// fresh directory. Skipped, saying why, where FUSE or bindfs is not available.

#include "commands/TreeSnapshot.h"
#include "fs/BeneathMover.h"
#include "fs/FileSystem.h"
#include "fs/MoveFallback.h"
#include "support/SysCallsRig.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using namespace plavun::fs;
using plavun::test::SysCallsRig;
using plavun::test::TempTree;

bool Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

class BindfsMount : public ::testing::Test {
protected:
    void SetUp() override {
        if (access("/dev/fuse", R_OK | W_OK) != 0) {
            GTEST_SKIP() << "FUSE is not available here (no usable /dev/fuse); "
                            "the moves on a bindfs mount were not tried";
        }
        if (!Shell("command -v bindfs")) {
            GTEST_SKIP() << "bindfs is not installed; the moves on a bindfs mount were not tried";
        }
        tree.Dir("below");
        tree.Dir("mount");
        if (!Shell("bindfs --no-allow-other '" + tree.Path("below") + "' '" + tree.Path("mount") +
                   "'")) {
            GTEST_SKIP() << "bindfs could not mount (FUSE refused here); "
                            "the moves on a bindfs mount were not tried";
        }
        mounted_ = true;
        struct stat root {
        }, mount{};
        ASSERT_EQ(stat(tree.Root().c_str(), &root), 0);
        ASSERT_EQ(stat(tree.Path("mount").c_str(), &mount), 0);
        ASSERT_NE(root.st_dev, mount.st_dev) << "bindfs reported success but mounted nothing";
    }
    void TearDown() override { Unmount(); }
    ~BindfsMount() override { Unmount(); }

    void Unmount() {
        if (mounted_) {
            const std::string path = "'" + tree.Path("mount") + "'";
            if (!Shell("fusermount3 -u " + path) && !Shell("fusermount -u " + path)) {
                Shell("umount -l " + path);
            }
            mounted_ = false;
        }
    }

    // A path on the mount.
    std::string On(const std::string& relative) const { return tree.Path("mount/" + relative); }
    std::string Read(const std::string& relative) const { return TempTree::Read(On(relative)); }
    bool Exists(const std::string& relative) const { return TempTree::Exists(On(relative)); }
    void File(const std::string& relative, const std::string& contents = {}) const {
        tree.File("mount/" + relative, contents);
    }
    void Dir(const std::string& relative) const { tree.Dir("mount/" + relative); }

    TempTree tree;
    SysCallsRig rig;

private:
    bool mounted_ = false;
};

TEST_F(BindfsMount, RefusesTheNoReplaceFlag) {
    // What makes this file system worth the test; should it take the flag one day, the
    // other cases still hold, they only try less.
    File("a", "data");
    const int result =
        renameat2(AT_FDCWD, On("a").c_str(), AT_FDCWD, On("b").c_str(), RENAME_NOREPLACE);
    if (result == 0) {
        GTEST_SKIP() << "this bindfs takes RENAME_NOREPLACE";
    }
    EXPECT_EQ(errno, EINVAL);
}

TEST_F(BindfsMount, MovesFilesDirectoriesAndLinks) {
    File("č.txt", "file");
    Dir("Účty/sub");
    File("Účty/sub/f", "dir");
    ASSERT_EQ(symlink("č.txt", On("ľink").c_str()), 0);
    BeneathMover mover(On(""), On(""));
    EXPECT_TRUE(mover.Move(On("č.txt"), On("c.txt")).Ok());
    EXPECT_TRUE(mover.Move(On("Účty"), On("Ucty")).Ok());
    EXPECT_TRUE(MoveFile(On("ľink"), On("link")).Ok());
    EXPECT_EQ(Read("c.txt"), "file");
    EXPECT_EQ(Read("Ucty/sub/f"), "dir");
    EXPECT_TRUE(std::filesystem::is_symlink(On("link")));
    EXPECT_FALSE(Exists("č.txt"));
    EXPECT_FALSE(Exists("Účty"));
}

// What stands at the new name, and what is moved onto it.
struct Clash {
    const char* name;
    bool directory;                      // a directory is moved (else a file)
    bool (*make)(const std::string& at); // false when the name was taken
    bool (*intact)(const std::string& at);
};

void PrintTo(const Clash& clash, std::ostream* out) {
    *out << clash.name;
}

bool MakeFile(const std::string& at) {
    std::FILE* f = std::fopen(at.c_str(), "wx");
    if (f == nullptr) {
        return false;
    }
    std::fputs("kept", f);
    std::fclose(f);
    return true;
}
bool FileIntact(const std::string& at) {
    return TempTree::Read(at) == "kept";
}
bool MakeEmptyDirectory(const std::string& at) {
    return mkdir(at.c_str(), 0755) == 0;
}
bool EmptyDirectoryIntact(const std::string& at) {
    std::error_code ec;
    return std::filesystem::is_directory(at, ec) && std::filesystem::is_empty(at, ec);
}
bool MakeDirectory(const std::string& at) {
    return mkdir(at.c_str(), 0755) == 0 && MakeFile(at + "/g");
}
bool DirectoryIntact(const std::string& at) {
    return FileIntact(at + "/g");
}
bool MakeLink(const std::string& at) {
    return symlink("nowhere", at.c_str()) == 0;
}
bool LinkIntact(const std::string& at) {
    std::error_code ec;
    return std::filesystem::is_symlink(at, ec) &&
           std::filesystem::read_symlink(at, ec) == "nowhere";
}

const Clash kClashes[] = {
    {"FileOntoFile", false, &MakeFile, &FileIntact},
    {"FileOntoEmptyDirectory", false, &MakeEmptyDirectory, &EmptyDirectoryIntact},
    {"FileOntoLink", false, &MakeLink, &LinkIntact},
    {"DirectoryOntoEmptyDirectory", true, &MakeEmptyDirectory, &EmptyDirectoryIntact},
    {"DirectoryOntoDirectory", true, &MakeDirectory, &DirectoryIntact},
    {"DirectoryOntoFile", true, &MakeFile, &FileIntact},
    {"DirectoryOntoLink", true, &MakeLink, &LinkIntact},
};

class BindfsClash : public BindfsMount, public ::testing::WithParamInterface<Clash> {
protected:
    void Source() const {
        if (GetParam().directory) {
            Dir("Účty");
            File("Účty/f", "source");
        } else {
            File("Účty", "source");
        }
    }
    void ExpectRefused(const plavun::Result<void>& r) const {
        EXPECT_FALSE(r.Ok());
        EXPECT_EQ(r.Error().Code, EEXIST) << r.Error().Reason;
        EXPECT_TRUE(GetParam().intact(On("Ucty")));
        EXPECT_EQ(Read(GetParam().directory ? "Účty/f" : "Účty"), "source");
    }
};

TEST_P(BindfsClash, NeverReplacesWhatWasThere) {
    Source();
    GetParam().make(On("Ucty"));
    BeneathMover mover(On(""), On(""));
    ExpectRefused(mover.Move(On("Účty"), On("Ucty")));
    ExpectRefused(MoveFile(On("Účty"), On("Ucty")));
}

TEST_P(BindfsClash, NeverReplacesWhatWasMadeRightBeforeTheRename) {
    Source();
    rig.BeforeRename = [this] { GetParam().make(On("Ucty")); };
    BeneathMover mover(On(""), On(""));
    ExpectRefused(mover.Move(On("Účty"), On("Ucty")));
}

TEST_P(BindfsClash, NeverReplacesWhatWasMadeAfterTheFlagWasRefused) {
    Source();
    rig.BeforeLink = [this] { GetParam().make(On("Ucty")); };
    rig.BeforeReserve = [this] { GetParam().make(On("Ucty")); };
    BeneathMover mover(On(""), On(""));
    ExpectRefused(mover.Move(On("Účty"), On("Ucty")));
}

TEST_P(BindfsClash, NothingCanBeMadeAtTheNameRightBeforeThePlainRename) {
    // Where a checked rename would replace it: the name is taken by then, by the
    // reservation (or the link), so the attempt fails and the move goes through.
    for (const bool links : {true, false}) {
        std::filesystem::remove_all(On("Ucty"));
        Source();
        rig.RefuseLinks = !links;
        int made = 0;
        int tries = 0;
        const auto intrude = [&] {
            ++tries;
            made += GetParam().make(On("Ucty")) ? 1 : 0;
        };
        rig.BeforePlainRename = intrude;
        rig.BeforeUnlink = intrude;
        const plavun::Result<void> r = MoveFile(On("Účty"), On("Ucty"));
        EXPECT_TRUE(r.Ok()) << r.Error().Reason;
        EXPECT_EQ(tries, 1);
        EXPECT_EQ(made, 0);
        EXPECT_EQ(Read(GetParam().directory ? "Ucty/f" : "Ucty"), "source");
    }
}

TEST_P(BindfsClash, NeverReplacesWithoutHardLinksEither) {
    Source();
    rig.RefuseLinks = true;
    rig.BeforeReserve = [this] { GetParam().make(On("Ucty")); };
    ExpectRefused(MoveFile(On("Účty"), On("Ucty")));
}

std::string ClashName(const ::testing::TestParamInfo<Clash>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Clashes, BindfsClash, ::testing::ValuesIn(kClashes), ClashName);

TEST_F(BindfsMount, NeverDropsTheUsersOwnSecondNameOfAFile) {
    File("č.txt", "data");
    ASSERT_EQ(link(On("č.txt").c_str(), On("c.txt").c_str()), 0);
    BeneathMover mover(On(""), On(""));
    for (const plavun::Result<void>& r :
         {MoveFile(On("č.txt"), On("c.txt")), mover.Move(On("č.txt"), On("c.txt"))}) {
        EXPECT_FALSE(r.Ok());
        EXPECT_EQ(r.Error().Code, EEXIST) << r.Error().Reason;
        EXPECT_EQ(Read("č.txt"), "data");
        EXPECT_EQ(Read("c.txt"), "data");
    }
}

TEST_F(BindfsMount, AMoveLeftBetweenLinkAndUnlinkIsFinishedWhereTheMountKeepsTheMark) {
    // Killed between the link and the unlink on the mount. Where the mount passes
    // extended attributes through (as bindfs does unless told otherwise) the file is
    // marked with that move and the next one finishes it, on the mount or below it;
    // where it does not, the next one fails and both names stay.
    File("probe");
    const bool marks = lsetxattr(On("probe").c_str(), "user.probe", "1", 1, 0) == 0;
    for (const char* below : {"", "below/"}) {
        SCOPED_TRACE(*below == '\0' ? "finished on the mount" : "finished below the mount");
        File("č.txt", "data");
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            rig.BeforeUnlink = [] { _exit(0); };
            MoveFile(On("č.txt"), On("c.txt"));
            _exit(1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const std::string at = *below == '\0' ? tree.Path("mount/") : tree.Path("below/");
        const plavun::Result<void> r = MoveFile(at + "č.txt", at + "c.txt");
        char value[256];
        if (marks) {
            EXPECT_TRUE(r.Ok()) << r.Error().Reason;
            EXPECT_FALSE(TempTree::Exists(at + "č.txt"));
            EXPECT_LT(lgetxattr((at + "c.txt").c_str(), kMovingAttribute, value, sizeof value), 0);
        } else {
            EXPECT_FALSE(r.Ok());
            EXPECT_EQ(r.Error().Code, EEXIST) << r.Error().Reason;
            EXPECT_EQ(TempTree::Read(at + "č.txt"), "data");
        }
        EXPECT_EQ(TempTree::Read(at + "c.txt"), "data");
        std::filesystem::remove(tree.Path("below/č.txt"));
        std::filesystem::remove(tree.Path("below/c.txt"));
    }
}

TEST_F(BindfsMount, AReservationLeftThroughTheMountIsFinishedBelowIt) {
    // Killed between the reservation and the rename on the mount; the next run works
    // on the directory below (or on the mount again, which has a new device number
    // each time it is mounted).
    File("č.txt", "file");
    Dir("Účty");
    File("Účty/f", "dir");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        rig.RefuseLinks = true;
        rig.BeforePlainRename = [] { _exit(0); };
        MoveFile(On("č.txt"), On("c.txt"));
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const pid_t second = fork();
    ASSERT_GE(second, 0);
    if (second == 0) {
        rig.BeforePlainRename = [] { _exit(0); };
        MoveFile(On("Účty"), On("Ucty"));
        _exit(1);
    }
    ASSERT_EQ(waitpid(second, &status, 0), second);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(Exists("c.txt"));
    ASSERT_TRUE(Exists("Ucty"));
    const plavun::Result<void> file = MoveFile(tree.Path("below/č.txt"), tree.Path("below/c.txt"));
    const plavun::Result<void> dir = MoveFile(tree.Path("below/Účty"), tree.Path("below/Ucty"));
    EXPECT_TRUE(file.Ok()) << file.Error().Reason;
    EXPECT_TRUE(dir.Ok()) << dir.Error().Reason;
    // Seen below the mount: the mount's view may lag by its cache time.
    EXPECT_EQ(TempTree::Read(tree.Path("below/c.txt")), "file");
    EXPECT_EQ(TempTree::Read(tree.Path("below/Ucty/f")), "dir");
    EXPECT_FALSE(TempTree::Exists(tree.Path("below/č.txt")));
    EXPECT_FALSE(TempTree::Exists(tree.Path("below/Účty")));
}

TEST_F(BindfsMount, AMoveKilledBetweenItsStepsIsTakenBackOnTheMount) {
    // Killed between two steps on the mount, as an undo finds it there: a file under
    // both names, a file's reserved link, a directory's marked reservation are taken
    // back, the old name alone left. A directory's reservation killed before its mark
    // is known by its mode only where the mount keeps the sticky bit (bindfs does not):
    // otherwise it is told apart from an empty directory of the user's by nothing, and
    // left.
    const struct {
        const char* name;
        bool directory;
        bool refuseLinks;
        std::function<void()> SysCallsRig::*at;
    } cuts[] = {
        {"a file under both names", false, false, &SysCallsRig::AfterLink},
        {"a file's reserved link", false, true, &SysCallsRig::AfterReserve},
        {"a directory's marked reservation", true, false, &SysCallsRig::BeforePlainRename},
        {"a directory's reservation before its mark", true, false, &SysCallsRig::AfterReserve},
    };
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.name);
        std::filesystem::remove_all(On("Účty"));
        std::filesystem::remove_all(On("Ucty"));
        if (cut.directory) {
            Dir("Účty");
            File("Účty/f", "source");
        } else {
            File("Účty", "source");
        }
        const std::map<std::string, std::string> before =
            plavun::test::Snapshot(tree.Path("mount"));
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            rig.RefuseLinks = cut.refuseLinks;
            rig.*cut.at = [] { _exit(0); };
            MoveFile(On("Účty"), On("Ucty"));
            _exit(1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the move never got there";
        struct stat left {};
        ASSERT_EQ(lstat(On("Ucty").c_str(), &left), 0);
        const bool unknown =
            cut.at == &SysCallsRig::AfterReserve && cut.directory && (left.st_mode & S_ISVTX) == 0;
        const plavun::Result<MoveLeft> taken =
            TakeBackAt(AT_FDCWD, On("Účty").c_str(), AT_FDCWD, On("Ucty").c_str(), left.st_ctime);
        ASSERT_TRUE(taken.Ok()) << taken.Error().Reason;
        if (unknown) {
            EXPECT_EQ(taken.Value(), MoveLeft::TakenByEmpty);
            EXPECT_TRUE(Exists("Ucty"));
        } else {
            EXPECT_NE(taken.Value(), MoveLeft::TakenByEmpty);
            EXPECT_EQ(plavun::test::Snapshot(tree.Path("mount")), before);
        }
    }
}

} // namespace
