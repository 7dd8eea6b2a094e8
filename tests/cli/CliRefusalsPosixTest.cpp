// What the system refuses where only POSIX systems make it: directories made with openat
// past PATH_MAX, permissions through chmod and a user without the right to bypass them.

#include "CliFixture.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plavun::test {
namespace {

// Empties the directory open as `fd` (and closes it), however deep it goes.
void RemoveContents(int fd) {
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        close(fd);
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const int child = openat(dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        if (child >= 0) {
            RemoveContents(child);
            unlinkat(dirfd(dir), name.c_str(), AT_REMOVEDIR);
        } else {
            unlinkat(dirfd(dir), name.c_str(), 0);
        }
    }
    closedir(dir);
}

// Deeper than PATH_MAX: the engine follows such a path piece by piece and renames the
// entry, so the plan must not call it missing.
TEST(CliRefusals, AnEntryPastThePathLimitIsPlannedAndRenamed) {
    TempTree tree;
    std::string deep;
    int fd = open(tree.Root().c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < 20; ++i) {
        const std::string name(250, 'd');
        deep += name + "/";
        ASSERT_EQ(mkdirat(fd, name.c_str(), 0755), 0);
        const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
    }
    close(openat(fd, "ž.txt", O_CREAT | O_WRONLY, 0644));
    close(fd);
    ASSERT_GT(tree.Path(deep).size(), 4096u);
    const CliResult plan = RunCli({"-r", "-n", "--json", tree.Root()});
    EXPECT_EQ(plan.Status, 0) << plan.Out;
    EXPECT_EQ(JsonByOld(plan.Out)[tree.Path(deep + "ž.txt")]["result"], "ok");
    EXPECT_EQ(RunCli({"-r", "--rename", "--no-journal", tree.Root()}).Status, 0);
    const CliResult after = RunCli({"-r", "--no-dirs", "--json", tree.Root()});
    EXPECT_EQ(after.Out, ""); // nothing with diacritics is left
    RemoveContents(open(tree.Root().c_str(), O_RDONLY | O_DIRECTORY));
}

// Run as a user without the right to bypass permissions.
TEST(CliRefusals, ADirectoryTheUserCannotWriteIsPredicted) {
    if (!CliRunsUnprivileged()) {
        GTEST_SKIP() << "the unprivileged user cannot reach plavun-cli in this build tree";
    }
    TempTree tree;
    tree.Dir("locked");
    tree.File("locked/ž.txt");
    tree.File("ô.txt");
    chmod(tree.Root().c_str(), 0777);
    chmod(tree.Path("locked").c_str(), 0555);
    StateHome();
    const auto code = RunUnprivileged([&] {
        const CliResult r = RunCli({"-r", "-n", "--json", tree.Root()});
        auto records = JsonByOld(r.Out);
        const bool predicted = records[tree.Path("locked/ž.txt")]["result"] == "no-permission" &&
                               records[tree.Path("ô.txt")]["result"] == "ok";
        return r.Status == 1 && predicted ? 0 : 1;
    });
    chmod(tree.Path("locked").c_str(), 0755);
    if (!code) {
        GTEST_SKIP() << "cannot run without the right to bypass permissions";
    }
    EXPECT_EQ(*code, 0);
}

} // namespace
} // namespace plavun::test
