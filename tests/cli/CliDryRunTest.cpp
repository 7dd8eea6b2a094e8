// --dry-run: the plan with new names, each rename that would fail marked beforehand,
// and nothing renamed.

#include "CliFixture.h"

#include <gtest/gtest.h>

namespace plavun::test {
namespace {

// A small tree with one example of each outcome a plan can report. The tests only plan over it,
// and two of them compare snapshots to show that it stayed as it was.
class CliDryRun : public testing::Test {
protected:
    void SetUp() override {
        // č.txt wants the name c.txt, which is taken. ś.txt and š.txt both want s.txt, which is
        // free, so only the second of them fails. ž.txt lies in a directory that is itself to be
        // renamed, and ô.txt has nothing in its way.
        tree.File("č.txt", "1");
        tree.File("c.txt", "2");
        tree.File("ś.txt", "3");
        tree.File("š.txt", "4");
        tree.Dir("Účty");
        tree.File("Účty/ž.txt", "5");
        tree.File("ô.txt", "6");
    }
    std::string P(const std::string& relative) const { return tree.Path(relative); }
    TempTree tree;
};

TEST_F(CliDryRun, MarksEveryRenameThatWouldFailAndRenamesNothing) {
    const auto before = Snapshot(tree.Root());
    const CliResult r = RunCli({"-r", "--dry-run", "--json", tree.Root()});
    // A planned failure is enough for status 1, though nothing was attempted; it is no error of
    // the run, so standard error stays empty.
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "");
    auto records = JsonByOld(r.Out);
    // Seven entries were made, but c.txt needs no new name and gets no record.
    ASSERT_EQ(records.size(), 6u) << r.Out;

    EXPECT_EQ(records[P("č.txt")]["result"], "exists");
    EXPECT_EQ(records[P("č.txt")]["new"], P("c.txt"));

    // Whichever of the two comes second clashes with the first.
    auto& acute = records[P("ś.txt")];
    auto& caron = records[P("š.txt")];
    ASSERT_EQ(acute["new"], P("s.txt"));
    ASSERT_EQ(caron["new"], P("s.txt"));
    // The order in which a directory is read is not fixed, so the roles are taken from the result.
    // If neither record says "clash", š.txt is taken as the second and fails below; if both do,
    // the first fails for not being "ok".
    auto& second = acute["result"] == "clash" ? acute : caron;
    auto& first = acute["result"] == "clash" ? caron : acute;
    EXPECT_EQ(first["result"], "ok");
    EXPECT_EQ(second["result"], "clash");
    EXPECT_EQ(second["conflict"], first["old"]);

    EXPECT_EQ(records[P("Účty")]["result"], "ok");
    EXPECT_EQ(records[P("Účty")]["kind"], "dir");
    // By default a directory is renamed before what it holds. Once Účty has become Ucty, the old
    // path of ž.txt leads nowhere, so the record names the directory as the conflict.
    EXPECT_EQ(records[P("Účty/ž.txt")]["result"], "below-renamed");
    EXPECT_EQ(records[P("Účty/ž.txt")]["conflict"], P("Účty"));
    EXPECT_EQ(records[P("Účty/ž.txt")]["kind"], "file");
    EXPECT_EQ(records[P("ô.txt")]["result"], "ok");

    EXPECT_EQ(Snapshot(tree.Root()), before);
}

TEST_F(CliDryRun, TextPlanShowsNewNamesAndReasons) {
    const auto before = Snapshot(tree.Root());
    const CliResult r = RunCli({"-r", "-n", tree.Root()});
    EXPECT_EQ(r.Status, 1);
    const std::vector<std::string> lines = SplitRecords(r.Out, '\n');
    // Compares whole lines, so the lines for ô.txt and Účty also prove that no reason in brackets
    // follows a rename that would work.
    const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has(P("č.txt") + " -> " + P("c.txt") + "  [zlyhá: cieľ už existuje]")) << r.Out;
    EXPECT_TRUE(has(P("ô.txt") + " -> " + P("o.txt"))) << r.Out;
    EXPECT_TRUE(has(P("Účty") + " -> " + P("Ucty"))) << r.Out;
    // The new path is shown below the directory's new name, Ucty/z.txt, although this rename is
    // marked as failing.
    EXPECT_TRUE(has(P("Účty/ž.txt") + " -> " + P("Ucty/z.txt") + "  [zlyhá: leží v adresári " +
                    P("Účty") + ", ktorý sa premenuje skôr]"))
        << r.Out;
    EXPECT_EQ(Snapshot(tree.Root()), before);
}

TEST_F(CliDryRun, ChildrenFirstPlanRenamesTheDirectoryLast) {
    const CliResult r = RunCli({"-r", "-n", "--children-first", "--json", tree.Root()});
    EXPECT_EQ(r.Status, 1); // č.txt still meets c.txt
    auto records = JsonByOld(r.Out);
    // With the children first the directory still has its old name when ž.txt is renamed, so the
    // new path stays below Účty and the conflict of the default order is gone.
    EXPECT_EQ(records[P("Účty/ž.txt")]["new"], P("Účty/z.txt"));
    EXPECT_EQ(records[P("Účty/ž.txt")]["result"], "ok");
    EXPECT_EQ(records[P("Účty")]["result"], "ok");
    // As JSON strings, in which a Windows path's backslashes are doubled.
    const auto json = [](std::string path) {
        // The search goes on two characters further, past the inserted backslash and the one it
        // was put before. A step of one would find the same backslash again and never end.
        for (std::size_t at = path.find('\\'); at != std::string::npos;
             at = path.find('\\', at + 2)) {
            path.insert(at, 1, '\\');
        }
        return "\"" + path + "\"";
    };
    // The quotes are part of the search: without them the directory's path would already be found
    // at the beginning of the path of the file in it.
    EXPECT_LT(r.Out.find(json(P("Účty/ž.txt"))), r.Out.find(json(P("Účty"))));
}

// Portable names go to Windows, SMB shares and FAT, which tell no names apart by case:
// the plan compares them without case wherever it runs.
TEST(CliDryRunPortable, NamesThatDifferOnlyInCaseClash) {
    // Š.txt becomes S.txt and ś.txt becomes s.txt, which differ only in case and so clash. ť.txt
    // becomes t.txt and meets the T.txt that is there. T.txt itself needs no rename, which leaves
    // three records.
    TempTree tree;
    tree.File("Š.txt");
    tree.File("ś.txt");
    tree.File("T.txt");
    tree.File("ť.txt");
    const CliResult r = RunCli({"-n", "--portable", "--json", tree.Root()});
    EXPECT_EQ(r.Status, 1);
    auto records = JsonByOld(r.Out);
    ASSERT_EQ(records.size(), 3u) << r.Out;
    auto& caron = records[tree.Path("Š.txt")];
    auto& acute = records[tree.Path("ś.txt")];
    auto& second = acute["result"] == "clash" ? acute : caron;
    auto& first = acute["result"] == "clash" ? caron : acute;
    EXPECT_EQ(first["result"], "ok");
    EXPECT_EQ(second["result"], "clash");
    EXPECT_EQ(second["conflict"], first["old"]);
    EXPECT_EQ(records[tree.Path("ť.txt")]["result"], "exists");
}

// The counterpart of status 1 above: one rename without an obstacle gives 0. The output is
// compared whole, so it must be that single line, and the file must still have its old name
// afterwards.
TEST(CliDryRunClean, ExitsZeroWhenEveryRenameWouldWork) {
    TempTree tree;
    tree.File("ô.txt");
    const CliResult r = RunCli({"-n", tree.Root()});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, tree.Path("ô.txt") + " -> " + tree.Path("o.txt") + "\n");
    EXPECT_TRUE(TempTree::Exists(tree.Path("ô.txt")));
}

} // namespace
} // namespace plavun::test
