// --rename in the window's order and --children-first: exactly the expected names on
// disk afterwards, every file with its contents.

#include "CliFixture.h"

#include <gtest/gtest.h>

namespace plavun::test {
namespace {

using Tree = std::map<std::string, std::string>;

// data/ holds a clash with an existing file and a two-level tree with diacritics;
// Koreň/ is a chosen directory whose own name has them.
void Build(const TempTree& tree) {
    // Dir has to make the missing parents as well: nothing has made data or data/Účty before this
    // call, and kData expects both as directories.
    tree.Dir("data/Účty/Ďalší");
    tree.Dir("data/plain");
    // This file and the next want the same plain name. c.txt already has it, so č.txt keeps its
    // name in every case below, and a run that considers files in data ends with status 1.
    tree.File("data/č.txt", "1");
    tree.File("data/c.txt", "2");
    tree.File("data/ô.txt", "3");
    tree.File("data/Účty/ž.txt", "4");
    tree.File("data/Účty/Ďalší/ň.txt", "5");
    // The parent's name is already plain, so this path stays valid in either order: even the
    // window's order turns it into data/plain/e.txt.
    tree.File("data/plain/é.txt", "6");
    tree.Dir("Koreň/Dir");
    tree.File("Koreň/á.txt", "7");
    tree.File("Koreň/Dir/ý.txt", "8");
    tree.File("Koreň/plain.txt", "9");
}

// What Build makes under Koreň/, keyed by path relative to the root, with a file's contents or
// "<dir>" as the value. It must change together with Build. Cases that run on data merge it in
// unchanged, so a rename outside the chosen directory fails them too.
const Tree kKoren = {{"Koreň", "<dir>"},
                     {"Koreň/Dir", "<dir>"},
                     {"Koreň/á.txt", "7"},
                     {"Koreň/Dir/ý.txt", "8"},
                     {"Koreň/plain.txt", "9"}};
// The same for data/ as Build leaves it, before any rename.
const Tree kData = {
    {"data", "<dir>"},        {"data/Účty", "<dir>"},   {"data/Účty/Ďalší", "<dir>"},
    {"data/plain", "<dir>"},  {"data/č.txt", "1"},      {"data/c.txt", "2"},
    {"data/ô.txt", "3"},      {"data/Účty/ž.txt", "4"}, {"data/Účty/Ďalší/ň.txt", "5"},
    {"data/plain/é.txt", "6"}};

// Takes the first tree by value because it is extended and returned. insert keeps the value
// already present for a duplicate key, but the merged halves share none: one has its keys under
// data, the other under Koreň.
Tree Merge(Tree a, const Tree& b) {
    a.insert(b.begin(), b.end());
    return a;
}

struct RenameCase {
    std::string name;
    std::vector<std::string> args; // "@" stands for the directory
    std::string directory;         // relative to the fixture's root
    // The whole root afterwards, not just the chosen directory.
    Tree after;
    // The expected exit status: 1 as soon as one entry fails or, in a dry run, is foreseen to
    // fail, even when others are renamed.
    int status;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name where it
// would otherwise dump the struct.
void PrintTo(const RenameCase& c, std::ostream* os) {
    *os << c.name;
}

class CliRename : public testing::TestWithParam<RenameCase> {};

TEST_P(CliRename, LeavesExactlyTheExpectedNames) {
    const RenameCase& c = GetParam();
    TempTree tree;
    Build(tree);
    // A copy, since the parameter is const and the directory's real path is known only once this
    // test's temporary tree exists. Only an argument that is exactly "@" is replaced.
    std::vector<std::string> args = c.args;
    for (std::string& arg : args) {
        if (arg == "@") {
            arg = tree.Path(c.directory);
        }
    }
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.Status, c.status) << r.Err;
    // Map equality catches a missing, an extra and a changed entry alike. The contents show which
    // file ended up under a name: c.txt still holding "2" proves that č.txt was not moved over it.
    EXPECT_EQ(Snapshot(tree.Root()), c.after);
}

// In the window's order data/Účty becomes data/Ucty first, so the planned path data/Účty/ž.txt no
// longer exists and the file stays data/Ucty/ž.txt. With --children-first ň.txt goes before Ďalší
// and Ďalší before Účty, so each old path still holds when its turn comes. OnlyDirectories ends
// with 0 because the clash of č.txt and c.txt concerns files alone.
INSTANTIATE_TEST_SUITE_P(
    Modes, CliRename,
    testing::Values(
        // The window's order: the directory goes first, so the entries in it fail.
        RenameCase{"WindowOrder",
                   {"-r", "--rename", "@"},
                   "data",
                   Merge(kKoren, {{"data", "<dir>"},
                                  {"data/Ucty", "<dir>"},
                                  {"data/Ucty/Ďalší", "<dir>"},
                                  {"data/plain", "<dir>"},
                                  {"data/č.txt", "1"},
                                  {"data/c.txt", "2"},
                                  {"data/o.txt", "3"},
                                  {"data/Ucty/ž.txt", "4"},
                                  {"data/Ucty/Ďalší/ň.txt", "5"},
                                  {"data/plain/e.txt", "6"}}),
                   1},
        RenameCase{"ChildrenFirst",
                   {"-r", "--children-first", "--rename", "@"},
                   "data",
                   Merge(kKoren, {{"data", "<dir>"},
                                  {"data/Ucty", "<dir>"},
                                  {"data/Ucty/Dalsi", "<dir>"},
                                  {"data/plain", "<dir>"},
                                  {"data/č.txt", "1"},
                                  {"data/c.txt", "2"},
                                  {"data/o.txt", "3"},
                                  {"data/Ucty/z.txt", "4"},
                                  {"data/Ucty/Dalsi/n.txt", "5"},
                                  {"data/plain/e.txt", "6"}}),
                   1},
        RenameCase{"NotRecursive",
                   {"--children-first", "--rename", "@"},
                   "data",
                   Merge(kKoren, {{"data", "<dir>"},
                                  {"data/Ucty", "<dir>"},
                                  {"data/Ucty/Ďalší", "<dir>"},
                                  {"data/plain", "<dir>"},
                                  {"data/č.txt", "1"},
                                  {"data/c.txt", "2"},
                                  {"data/o.txt", "3"},
                                  {"data/Ucty/ž.txt", "4"},
                                  {"data/Ucty/Ďalší/ň.txt", "5"},
                                  {"data/plain/é.txt", "6"}}),
                   1},
        RenameCase{"OnlyDirectories",
                   {"-r", "--no-files", "--children-first", "--rename", "@"},
                   "data",
                   Merge(kKoren, {{"data", "<dir>"},
                                  {"data/Ucty", "<dir>"},
                                  {"data/Ucty/Dalsi", "<dir>"},
                                  {"data/plain", "<dir>"},
                                  {"data/č.txt", "1"},
                                  {"data/c.txt", "2"},
                                  {"data/ô.txt", "3"},
                                  {"data/Ucty/ž.txt", "4"},
                                  {"data/Ucty/Dalsi/ň.txt", "5"},
                                  {"data/plain/é.txt", "6"}}),
                   0},
        // The chosen directory's own path is never touched by --children-first...
        RenameCase{"ChildrenFirstUnderADirectoryWithDiacritics",
                   {"-r", "--children-first", "--rename", "@"},
                   "Koreň",
                   Merge(kData, {{"Koreň", "<dir>"},
                                 {"Koreň/Dir", "<dir>"},
                                 {"Koreň/a.txt", "7"},
                                 {"Koreň/Dir/y.txt", "8"},
                                 {"Koreň/plain.txt", "9"}}),
                   0},
        // ...while the window's order points every new path into a missing directory.
        RenameCase{"WindowOrderUnderADirectoryWithDiacritics",
                   {"-r", "--rename", "@"},
                   "Koreň",
                   Merge(kData, kKoren),
                   1},
        RenameCase{"DryRunWinsOverRename",
                   {"-r", "--rename", "-n", "@"},
                   "data",
                   Merge(kData, kKoren),
                   1}),
    [](const testing::TestParamInfo<RenameCase>& info) { return info.param.name; });

TEST(CliRenameMessages, EachFailureWithBothPathsAndItsReasonAndTheRenamesOnStdout) {
    TempTree tree;
    tree.File("č.txt", "1");
    tree.File("c.txt", "2");
    tree.File("ô.txt", "3");
    const CliResult r = RunCli({"--rename", "--no-journal", tree.Root()});
    EXPECT_EQ(r.Status, 1);
    // Compared as a whole, so the clash must be the only thing told on standard error.
    EXPECT_EQ(r.Err, "plavun-cli: nemôžem premenovať súbor " + tree.Path("č.txt") + " na " +
                         tree.Path("c.txt") + ": cieľ už existuje (EEXIST)\n");
    // The failed č.txt does not stop the run: ô.txt is still renamed, and only renames that took
    // place are listed.
    EXPECT_EQ(r.Out, tree.Path("ô.txt") + " -> " + tree.Path("o.txt") + "\n");

    // ô.txt is o.txt by now, so only the clash is left to try. The other order must tell it in the
    // same words and list no rename.
    const CliResult again = RunCli({"--children-first", "--rename", "--no-journal", tree.Root()});
    EXPECT_EQ(again.Status, 1);
    EXPECT_EQ(again.Err, r.Err);
    EXPECT_EQ(again.Out, "");
}

// What the window's order leaves is told as the dry run foresees it, not as missing,
// and the run ends saying how to finish; a second run does.
TEST(CliRenameMessages, ASecondRunFinishesWhatTheWindowsOrderLeft) {
    TempTree tree;
    tree.Dir("Účty");
    tree.File("Účty/ž.txt", "1");
    tree.Dir("Účty/Ďalší");
    const CliResult first = RunCli({"-r", "--rename", "--no-journal", tree.Root()});
    EXPECT_EQ(first.Status, 1);
    // The directory is named by its old path, although it is Ucty on disk when the message is
    // written.
    const std::string below =
        ": leží v adresári " + tree.Path("Účty") + ", ktorý sa premenoval skôr\n";
    // Účty itself succeeds and is not mentioned. The two entries below it fail one by one, and the
    // closing line counts them.
    EXPECT_EQ(first.Err,
              "plavun-cli: nemôžem premenovať súbor " + tree.Path("Účty/ž.txt") + " na " +
                  tree.Path("Ucty/z.txt") + below + "plavun-cli: nemôžem premenovať adresár " +
                  tree.Path("Účty/Ďalší") + " na " + tree.Path("Ucty/Dalsi") + below +
                  "plavun-cli: 2 položky ležali v adresári, ktorý sa premenoval skôr; dokončí "
                  "ich ďalší beh alebo --children-first\n")
        << first.Err;
    // This run reads the tree anew and finds both entries under Ucty. Neither lies in the other
    // and Ďalší is empty, so renaming it strands nothing and one more run is enough.
    const CliResult second = RunCli({"-r", "--rename", "--no-journal", tree.Root()});
    EXPECT_EQ(second.Status, 0) << second.Err;
    EXPECT_EQ(second.Err, "");
    // The parentheses around the expected tree keep the macro from splitting its arguments at the
    // commas inside the braces.
    EXPECT_EQ(Snapshot(tree.Root()),
              (Tree{{"Ucty", "<dir>"}, {"Ucty/Dalsi", "<dir>"}, {"Ucty/z.txt", "1"}}));
}

TEST(CliRenameMessages, JsonGivesTheEntryTakenAwayItsOwnCode) {
    TempTree tree;
    tree.Dir("Účty");
    tree.File("Účty/ž.txt", "1");
    const CliResult r = RunCli({"-r", "--rename", "--json", "--no-journal", tree.Root()});
    EXPECT_EQ(r.Status, 1);
    // Records are looked up by the path before the rename, so Účty is found under its old name
    // even after it has moved.
    auto records = JsonByOld(r.Out);
    auto& failed = records[tree.Path("Účty/ž.txt")];
    EXPECT_EQ(failed["result"], "failed");
    EXPECT_EQ(failed["error"], "below-renamed");
    // The conflict is the directory whose rename took the entry away, not a file in the way of the
    // new name.
    EXPECT_EQ(failed["conflict"], tree.Path("Účty"));
    EXPECT_EQ(failed["reason"],
              "leží v adresári " + tree.Path("Účty") + ", ktorý sa premenoval skôr");
    EXPECT_EQ(records[tree.Path("Účty")]["result"], "renamed");
    // The closing line goes to standard error with --json too, here in the singular because one
    // entry was left.
    EXPECT_NE(r.Err.find("1 položka ležala v adresári"), std::string::npos) << r.Err;
}

} // namespace
} // namespace plavun::test
