// The dry run's refusals where only Linux makes them: a read-only mount, another file
// system and a mount point, in a mount namespace of the test's own; and names that
// differ only in case where the file system, or the caller, compares them without case.

#include "rename/RenameSimulator.h"

#include "fs/Entry.h"
#include "fs/SysCalls.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plavun::rename {
namespace {

using O = SimOutcome;

// Runs body() in a child with a mount namespace of its own, where it may mount; empty
// when mounting is refused here.
std::optional<int> InOwnMountNamespace(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid < 0) {
        return std::nullopt;
    }
    if (pid == 0) {
        if (unshare(CLONE_NEWNS) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            _exit(255);
        }
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            _exit(255);
        }
        _exit(body());
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 255) {
        return std::nullopt;
    }
    return WEXITSTATUS(status);
}

// A read-only tmpfs holding an entry, a second tmpfs next to the tree, and a third
// mounted on a directory that is to be renamed.
TEST(RenameSimulatorRefusals, AReadOnlyMountAnotherFileSystemAndAMountPoint) {
    plavun::test::TempTree tree;
    tree.Dir("ro");
    tree.Dir("other");
    tree.Dir("mounted");
    tree.File("ž");
    const auto code = InOwnMountNamespace([&] {
        const std::string ro = tree.Path("ro");
        const std::string other = tree.Path("other");
        if (mount("plavun", ro.c_str(), "tmpfs", 0, nullptr) != 0 ||
            mount("plavun", other.c_str(), "tmpfs", 0, nullptr) != 0 ||
            mount("plavun", tree.Path("mounted").c_str(), "tmpfs", 0, nullptr) != 0) {
            return 255;
        }
        const int fd = open((ro + "/ž").c_str(), O_CREAT | O_WRONLY, 0644);
        close(fd);
        if (fd < 0 || mount(nullptr, ro.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            return 255;
        }
        RenameSimulator simulator;
        const O readOnly = simulator.Rename(ro + "/ž", ro + "/z", 0).Outcome;
        const O crossDevice = simulator.Rename(tree.Path("ž"), other + "/z", 1).Outcome;
        const O sameDevice = simulator.Rename(tree.Path("ž"), tree.Path("z"), 2).Outcome;
        const O mountPoint =
            simulator.Rename(tree.Path("mounted"), tree.Path("mounted2"), 3).Outcome;
        return readOnly == O::ReadOnly && crossDevice == O::CrossDevice && sameDevice == O::Ok &&
                       mountPoint == O::MountPoint
                   ? 0
                   : 1 + static_cast<int>(readOnly) * 16 + static_cast<int>(crossDevice);
    });
    if (!code) {
        GTEST_SKIP() << "cannot mount a tmpfs here (no mount namespace of our own)";
    }
    EXPECT_EQ(*code, 0);
}

// A directory on a file system that compares names without case, as its type tells (vfat
// here, faked through the system-call seam): two new names that differ only in case
// clash, as they would on the stick.
TEST(RenameSimulatorNameCase, NewNamesEqualButForCaseClashWhereTheFileSystemFoldsCase) {
    plavun::test::TempTree tree;
    tree.File("Š.txt");
    tree.File("ś.txt");
    tree.File("Ž.txt");
    fs::SysCallsOverride vfat;
    vfat.Calls().FStatFs = [](int fd, struct statfs* st) {
        const int result = fs::RealSysCalls().FStatFs(fd, st);
        st->f_type = 0x4d44;
        return result;
    };
    RenameSimulator simulator;
    EXPECT_EQ(simulator.Rename(tree.Path("Š.txt"), tree.Path("S.txt"), 0).Outcome, O::Ok);
    const SimResult second = simulator.Rename(tree.Path("ś.txt"), tree.Path("s.txt"), 1);
    EXPECT_EQ(second.Outcome, O::Clash);
    EXPECT_EQ(second.Conflict, 0U);
    EXPECT_EQ(simulator.Rename(tree.Path("Ž.txt"), tree.Path("Z.txt"), 2).Outcome, O::Ok);
}

// Names compared without case everywhere (portable names): an entry on a case-sensitive
// disk in another case of the new name is in the way, unless the plan moved it away.
TEST(RenameSimulatorNameCase, FoldingCaseEverywhereFindsEntriesInAnotherCase) {
    plavun::test::TempTree tree;
    tree.File("S.txt");
    tree.File("ś.txt");
    tree.File("ť.txt");
    tree.File("Ť.txt");
    RenameSimulator folding(paths::kNativeStyle, true);
    EXPECT_EQ(folding.Rename(tree.Path("ś.txt"), tree.Path("s.txt"), 0).Outcome, O::Exists);
    EXPECT_EQ(folding.Rename(tree.Path("S.txt"), tree.Path("x.txt"), 1).Outcome, O::Ok);
    EXPECT_EQ(folding.Rename(tree.Path("ś.txt"), tree.Path("s.txt"), 2).Outcome, O::Ok);
    EXPECT_EQ(folding.Rename(tree.Path("ť.txt"), tree.Path("t.txt"), 3).Outcome, O::Ok);
    const SimResult clash = folding.Rename(tree.Path("Ť.txt"), tree.Path("T.txt"), 4);
    EXPECT_EQ(clash.Outcome, O::Clash);
    EXPECT_EQ(clash.Conflict, 3U);

    RenameSimulator exact;
    EXPECT_EQ(exact.Rename(tree.Path("ś.txt"), tree.Path("s.txt"), 0).Outcome, O::Ok);
    EXPECT_EQ(exact.Rename(tree.Path("ť.txt"), tree.Path("t.txt"), 1).Outcome, O::Ok);
    EXPECT_EQ(exact.Rename(tree.Path("Ť.txt"), tree.Path("T.txt"), 2).Outcome, O::Ok);
}

// A file system that does not say (NFS, FUSE) is asked through an entry: whether the
// same name in another case names the same entry. Only looked at, nothing made.
TEST(RenameSimulatorNameCase, AnEntryTellsWhetherNamesDifferByCase) {
    plavun::test::TempTree tree;
    tree.File("Abc", "a");
    tree.File("x.txt", "x");
    tree.File("123", "1");
    EXPECT_EQ(fs::NameCaseOf(tree.Root(), "Abc"), fs::NameCase::Sensitive);
    EXPECT_EQ(fs::NameCaseOf(tree.Root(), "123"), fs::NameCase::Unknown);
    // Another case of the name that is the same entry: as a case-insensitive one shows it.
    ASSERT_EQ(link(tree.Path("x.txt").c_str(), tree.Path("X.TXT").c_str()), 0);
    EXPECT_EQ(fs::NameCaseOf(tree.Root(), "x.txt"), fs::NameCase::Insensitive);
}

} // namespace
} // namespace plavun::rename
