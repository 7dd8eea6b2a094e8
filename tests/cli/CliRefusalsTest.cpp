// What the system refuses: the dry run predicts it for the effective user and exits 1,
// and a rename that fails says which entry, what kind, and why.

#include "CliFixture.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include "../fs/Unprivileged.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace plavun::test {
namespace {

// A name of 85 three-byte characters: 255 bytes, which the file system takes, whose
// plain form is longer.
struct LongNameCase {
    std::string name;
    std::string character;
};

void PrintTo(const LongNameCase& c, std::ostream* os) {
    *os << c.name;
}

class CliLongNames : public testing::TestWithParam<LongNameCase> {};

TEST_P(CliLongNames, ANameThatGrowsPastTheNameLimitIsPredictedAndTold) {
    TempTree tree;
    std::string name;
    for (int i = 0; i < 85; ++i) {
        name += GetParam().character;
    }
    tree.File(name, "x");
    const CliResult plan = RunCli({"-n", "--json", tree.Root()});
    EXPECT_EQ(plan.Status, 1);
    auto records = JsonByOld(plan.Out);
    EXPECT_EQ(records[tree.Path(name)]["result"], "name-too-long");
    EXPECT_EQ(records[tree.Path(name)]["plan"], "true");
    EXPECT_NE(RunCli({"-n", tree.Root()}).Out.find("[zlyhá: nový názov je dlhší"),
              std::string::npos);

    const CliResult r = RunCli({"--rename", "--no-journal", tree.Root()});
    EXPECT_EQ(r.Status, 1);
    EXPECT_TRUE(
        r.Err.starts_with("plavun-cli: nemôžem premenovať súbor " + tree.Path(name) + " na "))
        << r.Err;
    EXPECT_TRUE(r.Err.ends_with(": názov alebo cesta je pridlhá (ENAMETOOLONG)\n")) << r.Err;
}

INSTANTIATE_TEST_SUITE_P(
    Characters, CliLongNames,
    testing::Values(LongNameCase{"ArabicLigature", "\xef\xb7\xba"},  // U+FDFA, 18 letters
                    LongNameCase{"HangulSyllable", "\xeb\xae\xbb"}), // U+BBBB, "myuch"
    [](const testing::TestParamInfo<LongNameCase>& info) { return info.param.name; });

#ifndef _WIN32
// POSIX only: directories made with openat past PATH_MAX, and permissions through
// chmod and a user without the right to bypass them.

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
// A plain name that Windows would refuse or create as another name: the dry run says
// which rule, and the rename refuses it in the same words before anything is moved.
struct WindowsRuleCase {
    std::string name;    // the test's name
    std::string entry;   // an entry Windows holds
    std::string newName; // its plain form
    std::string reason;  // the rule's words
};

void PrintTo(const WindowsRuleCase& c, std::ostream* os) {
    *os << c.name;
}

class CliWindowsRules : public testing::TestWithParam<WindowsRuleCase> {};

TEST_P(CliWindowsRules, AreForeseenAndRefused) {
    if constexpr (!paths::kWindows) {
        GTEST_SKIP() << "Windows' name rules hold where the names are Windows names";
    }
    const WindowsRuleCase& c = GetParam();
    TempTree tree;
    tree.File(c.entry, "kept");
    const CliResult plan = RunCli({"-n", "--json", tree.Root()});
    EXPECT_EQ(plan.Status, 1);
    auto records = JsonByOld(plan.Out);
    EXPECT_EQ(records[tree.Path(c.entry)]["result"], "refused-name");
    EXPECT_NE(RunCli({"-n", tree.Root()}).Out.find("[zlyhá: " + c.reason + "]"), std::string::npos);

    const CliResult r = RunCli({"--rename", "--no-journal", tree.Root()});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "plavun-cli: nemôžem premenovať súbor " + tree.Path(c.entry) + " na " +
                         tree.Path(c.newName) + ": " + c.reason + " (EINVAL)\n");
    EXPECT_EQ(TempTree::Read(tree.Path(c.entry)), "kept");
    EXPECT_FALSE(TempTree::Exists(tree.Path(c.newName)));
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CliWindowsRules,
    testing::Values(WindowsRuleCase{"ReservedDevice", "NÚL.txt", "NUL.txt",
                                    "nový názov je vo Windows vyhradený pre zariadenie"},
                    // U+2039 and U+203A become '<' and '>'.
                    WindowsRuleCase{"RefusedCharacter", "‹č›.txt", "<c>.txt",
                                    "nový názov obsahuje znak, ktorý Windows v názve nedovolí"}),
    [](const testing::TestParamInfo<WindowsRuleCase>& info) { return info.param.name; });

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

#endif // !_WIN32

TEST(CliRefusals, AFailedDirectoryRenameSaysItIsADirectory) {
    TempTree tree;
    tree.Dir("č");
    tree.Dir("c");
    const CliResult r = RunCli({"--rename", "--no-journal", tree.Root()});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "plavun-cli: nemôžem premenovať adresár " + tree.Path("č") + " na " +
                         tree.Path("c") + ": cieľ už existuje (EEXIST)\n");
}

#ifndef _WIN32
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
#endif // !_WIN32

#ifndef _WIN32
// The chosen directory's plain name is a symbolic link to elsewhere: nothing leaves the
// tree through it. The renames below it fail with ELOOP and the dry run names it.
TEST(CliLinkAtTheNewBase, NothingLeavesTheTreeAndTheDryRunNamesTheLink) {
    TempTree tree;
    TempTree elsewhere;
    tree.Dir("Účty");
    tree.File("Účty/faktúra.pdf", "data");
    ASSERT_EQ(symlink(elsewhere.Root().c_str(), tree.Path("Ucty").c_str()), 0);
    const std::string chosen = tree.Path("Účty");

    const CliResult plan = RunCli({"-r", "-n", chosen});
    EXPECT_EQ(plan.Status, 1);
    EXPECT_EQ(plan.Out, tree.Path("Účty/faktúra.pdf") + " -> " + tree.Path("Ucty/faktura.pdf") +
                            "  [zlyhá: nová cesta vedie cez symbolický odkaz " + tree.Path("Ucty") +
                            "]\n");
    auto records = JsonByOld(RunCli({"-r", "-n", "--json", chosen}).Out);
    EXPECT_EQ(records[tree.Path("Účty/faktúra.pdf")]["result"], "link-in-new-base");
    EXPECT_EQ(records[tree.Path("Účty/faktúra.pdf")]["conflict"], tree.Path("Ucty"));

    const CliResult r = RunCli({"-r", "--rename", "--no-journal", chosen});
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find("(ELOOP)"), std::string::npos) << r.Err;
    EXPECT_EQ(TempTree::Read(tree.Path("Účty/faktúra.pdf")), "data");
    EXPECT_TRUE(std::filesystem::is_empty(FsPath(elsewhere.Root())));
}
#endif

} // namespace
} // namespace plavun::test
