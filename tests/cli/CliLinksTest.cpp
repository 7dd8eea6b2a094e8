// Links told: the dry run and the run name each link below the folder that their
// renames leave pointing at a path that is not there.

#include "CliFixture.h"
#include "support/Entries.h"

#include <gtest/gtest.h>

namespace plavun::test {
namespace {

TEST(CliLinks, ALinkToARenamedDirectoryIsToldBeforeAndAfter) {
    TempTree tree;
    tree.Dir("Účty");
    tree.File("Účty/a.txt", "1");
    if (!MakeDirectoryLink(tree.Path("odkaz"), tree.Path("Účty"))) {
        GTEST_SKIP() << kNoDirectoryLink;
    }
    const std::string told = "plavun-cli: odkaz " + tree.Path("odkaz");
    const CliResult plan = RunCli({"-r", "-n", "--children-first", tree.Root()});
    EXPECT_EQ(plan.Status, 0) << plan.Err; // a link told is no failure
    EXPECT_EQ(plan.Err, told + " bude ukazovať na neexistujúcu cestu " + tree.Path("Účty") +
                            " (jeho cieľ sa premenuje na " + tree.Path("Ucty") + ")\n");

    const CliResult json = RunCli({"-r", "-n", "--json", "--children-first", tree.Root()});
    bool seen = false;
    for (const std::string& line : SplitRecords(json.Out, '\n')) {
        auto record = ParseJsonLine(line);
        if (record.count("link") != 0) {
            seen = true;
            EXPECT_EQ(record["link"], tree.Path("odkaz"));
            EXPECT_EQ(record["points"], tree.Path("Účty"));
            EXPECT_EQ(record["entry"], tree.Path("Ucty"));
            EXPECT_EQ(record["result"], "link-breaks");
            EXPECT_EQ(record["plan"], "true");
        }
    }
    EXPECT_TRUE(seen) << json.Out;

    const CliResult run =
        RunCli({"-r", "--children-first", "--rename", "--no-journal", tree.Root()});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, told + " ukazuje na neexistujúcu cestu " + tree.Path("Účty") +
                           " (jeho cieľ sa premenoval na " + tree.Path("Ucty") + ")\n");
}

} // namespace
} // namespace plavun::test
