#include "rename/RenameSimulator.h"

#include "../fs/Unprivileged.h"
#include "TreeSnapshot.h"
#include "support/TempTree.h"
#include "translit/HostNames.h"

#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plavun::rename {
namespace {

struct Step {
    std::string from, to; // relative to the fixture's root
    SimOutcome outcome;
    std::size_t conflict = kNoStep;
};

struct SimCase {
    std::string name;
    std::vector<std::string> files, dirs;
    std::vector<Step> steps;
};

void PrintTo(const SimCase& c, std::ostream* os) {
    *os << c.name;
}

class RenameSimulatorCase : public testing::TestWithParam<SimCase> {};

TEST_P(RenameSimulatorCase, PlaysTheRenamesAndLeavesTheDiskAlone) {
    const SimCase& c = GetParam();
    plavun::test::TempTree tree;
    for (const std::string& d : c.dirs) {
        tree.Dir(d);
    }
    for (const std::string& f : c.files) {
        if (f.find('/') != std::string::npos) {
            tree.Dir(f.substr(0, f.rfind('/')));
        }
        tree.File(f, f);
    }
    const auto before = plavun::test::Snapshot(tree.Root());
    RenameSimulator simulator;
    for (std::size_t s = 0; s < c.steps.size(); ++s) {
        const Step& step = c.steps[s];
        const SimResult result = simulator.Rename(tree.Path(step.from), tree.Path(step.to), s);
        EXPECT_EQ(result.Outcome, step.outcome) << "step " << s << ": " << step.from;
        EXPECT_EQ(result.Conflict, step.conflict) << "step " << s << ": " << step.from;
    }
    EXPECT_EQ(plavun::test::Snapshot(tree.Root()), before);
}

using O = SimOutcome;

INSTANTIATE_TEST_SUITE_P(
    Cases, RenameSimulatorCase,
    testing::Values(
        SimCase{"TargetOnDisk", {"č", "c"}, {}, {{"č", "c", O::Exists}}},
        SimCase{
            "TwoEntriesOneTarget", {"ś", "š"}, {}, {{"ś", "s", O::Ok}, {"š", "s", O::Clash, 0}}},
        SimCase{"BelowARenamedDirectory",
                {"Ú/ž", "Ú/Ď/ň"},
                {"Ú/Ď"},
                {{"Ú", "U", O::Ok},
                 {"Ú/ž", "U/z", O::BelowRenamed, 0},
                 {"Ú/Ď/ň", "U/D/n", O::BelowRenamed, 0}}},
        SimCase{"AMovedDirectoryKeepsItsEntries",
                {"Ú/ž"},
                {"Ú"},
                {{"Ú", "U", O::Ok}, {"U/ž", "U/z", O::Ok}, {"U/ž", "U/x", O::Missing, 1}}},
        SimCase{
            "ATargetFreedEarlierIsFree", {"a", "b"}, {}, {{"a", "c", O::Ok}, {"b", "a", O::Ok}}},
        SimCase{"ChildrenFirstRenamesAWholeTree",
                {"Ú/Ď/ň", "Ú/ž"},
                {"Ú/Ď"},
                {{"Ú/Ď/ň", "Ú/Ď/n", O::Ok},
                 {"Ú/ž", "Ú/z", O::Ok},
                 {"Ú/Ď", "Ú/D", O::Ok},
                 {"Ú", "U", O::Ok},
                 {"U/D/n", "U/D/m", O::Ok}}},
        SimCase{"NoTargetDirectory", {"Č/a"}, {}, {{"Č/a", "C/a", O::NoTargetDir}}},
        SimCase{"MovesIntoAnExistingDirectory", {"Č/a"}, {"C"}, {{"Č/a", "C/a", O::Ok}}},
        SimCase{"TargetDirectoryMovedAway",
                {"f"},
                {"D"},
                {{"D", "E", O::Ok}, {"f", "D/f", O::NoTargetDir, 0}}},
        SimCase{"EntryMissing", {}, {}, {{"ž", "z", O::Missing}, {"ž", "ž", O::Missing}}},
        SimCase{
            "ThroughAFile", {"f"}, {}, {{"f/ž", "f/z", O::Missing}, {"f", "f/x", O::NoTargetDir}}},
        SimCase{"Unchanged", {"a"}, {}, {{"a", "a", O::Unchanged}}},
        SimCase{"IntoItself", {}, {"d"}, {{"d", "d/x", O::NoTargetDir}}},
        SimCase{"DotNames", {"a"}, {"d"}, {{"a", "d/..", O::Exists}, {"a", "d/.", O::Exists}}}),
    [](const testing::TestParamInfo<SimCase>& info) { return info.param.name; });

TEST(RenameSimulator, GoesThroughALinkToADirectory) {
    plavun::test::TempTree tree;
    tree.Dir("real");
    tree.File("real/ž");
    ASSERT_EQ(symlink("real", tree.Path("link").c_str()), 0);
    RenameSimulator simulator;
    EXPECT_EQ(simulator.Rename(tree.Path("link/ž"), tree.Path("link/z"), 0).Outcome, O::Ok);
    EXPECT_EQ(simulator.Rename(tree.Path("link/z"), tree.Path("real/q"), 1).Outcome, O::Ok);
}

TEST(RenameSimulator, RelativePaths) {
    plavun::test::TempTree tree;
    tree.File("č");
    tree.File("c");
    tree.File("ž");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(tree.Root().c_str()), 0);
    RenameSimulator simulator;
    const O first = simulator.Rename("č", "c", 0).Outcome;
    const O second = simulator.Rename("./ž", "./z", 1).Outcome;
    const O third = simulator.Rename("z", "y", 2).Outcome;
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(first, O::Exists);
    EXPECT_EQ(second, O::Ok);
    EXPECT_EQ(third, O::Ok);
}

// What the system refuses, predicted before anything is renamed.

TEST(RenameSimulatorRefusals, ANewNamePastTheFileSystemsNameLimit) {
    plavun::test::TempTree tree;
    std::string name;
    for (int i = 0; i < 85; ++i) {
        name += "\xef\xb7\xba"; // U+FDFA, 3 bytes, 18 letters in its plain form
    }
    tree.File(name);
    const std::string plain = translit::HostRemoveDiacriticsComponent(name);
    ASSERT_GT(plain.size(), 255u);
    RenameSimulator simulator;
    EXPECT_EQ(simulator.Rename(tree.Path(name), tree.Path(plain), 0).Outcome, O::NameTooLong);
    EXPECT_EQ(simulator.Rename(tree.Path(name), tree.Path(plain.substr(0, 255)), 1).Outcome, O::Ok);
}

struct PermissionCase {
    std::string name;
    std::string from, to;
    O outcome;
};

void PrintTo(const PermissionCase& c, std::ostream* os) {
    *os << c.name;
}

class RenameSimulatorPermissions : public testing::TestWithParam<PermissionCase> {};

// "locked" may be read and searched but not written, "hidden" read and written but
// not searched; run without the right to bypass
// permissions.
TEST_P(RenameSimulatorPermissions, ArePredictedForTheEffectiveUser) {
    const PermissionCase& c = GetParam();
    plavun::test::TempTree tree;
    tree.Dir("locked");
    tree.Dir("open");
    tree.File("locked/ž");
    tree.File("open/ž");
    chmod(tree.Root().c_str(), 0777);
    chmod(tree.Path("open").c_str(), 0777);
    chmod(tree.Path("locked").c_str(), 0555);
    tree.Dir("hidden");
    tree.File("hidden/ž");
    chmod(tree.Path("hidden").c_str(), 0666);
    const auto code = plavun::test::RunUnprivileged([&] {
        RenameSimulator simulator;
        return static_cast<int>(simulator.Rename(tree.Path(c.from), tree.Path(c.to), 0).Outcome);
    });
    chmod(tree.Path("locked").c_str(), 0755);
    chmod(tree.Path("hidden").c_str(), 0755);
    if (!code) {
        GTEST_SKIP() << "cannot run without the right to bypass permissions";
    }
    EXPECT_EQ(*code, static_cast<int>(c.outcome));
}

INSTANTIATE_TEST_SUITE_P(
    Directories, RenameSimulatorPermissions,
    testing::Values(PermissionCase{"SourceNotWritable", "locked/ž", "locked/z", O::NoPermission},
                    PermissionCase{"SourceNotSearchable", "hidden/ž", "hidden/z", O::NoPermission},
                    PermissionCase{"TargetNotWritable", "open/ž", "locked/z", O::NoPermission},
                    PermissionCase{"BothWritable", "open/ž", "open/z", O::Ok}),
    [](const testing::TestParamInfo<PermissionCase>& info) { return info.param.name; });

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
