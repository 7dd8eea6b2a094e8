// What the system refuses: the dry run predicts it for the effective user and exits 1,
// and a rename that fails says which entry, what kind, and why (CliRefusalsPosixTest.cpp
// has what only POSIX systems make: paths past PATH_MAX, permissions by chmod).

#include "CliFixture.h"
#include "support/Entries.h"

#include <gtest/gtest.h>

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

TEST(CliRefusals, AFailedDirectoryRenameSaysItIsADirectory) {
    TempTree tree;
    tree.Dir("č");
    tree.Dir("c");
    const CliResult r = RunCli({"--rename", "--no-journal", tree.Root()});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "plavun-cli: nemôžem premenovať adresár " + tree.Path("č") + " na " +
                         tree.Path("c") + ": cieľ už existuje (EEXIST)\n");
}

// The chosen directory's plain name is a symbolic link to elsewhere (on Windows a
// directory symbolic link, or a junction): nothing leaves the tree through it. The
// renames below it fail with ELOOP and the dry run names it.
TEST(CliLinkAtTheNewBase, NothingLeavesTheTreeAndTheDryRunNamesTheLink) {
    TempTree tree;
    TempTree elsewhere;
    tree.Dir("Účty");
    tree.File("Účty/faktúra.pdf", "data");
    if (!MakeDirectorySymbolicLink(tree.Path("Ucty"), elsewhere.Root()) &&
        !MakeDirectoryLink(tree.Path("Ucty"), elsewhere.Root())) {
        GTEST_SKIP() << kNoDirectorySymbolicLink;
    }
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

} // namespace
} // namespace plavun::test
