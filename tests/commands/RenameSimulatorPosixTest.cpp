// The dry run's refusals where only Linux makes them: a read-only mount, another file
// system and a mount point, in a mount namespace of the test's own.

#include "rename/RenameSimulator.h"

#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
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

} // namespace
} // namespace plavun::rename
