// A rename run interrupted: SIGINT and SIGTERM finish the rename in progress, record
// it and print it; a closed standard output stops the run the same way; SIGKILL at
// any point leaves a journal from which --undo restores everything. The signals are
// raised by the program's test hook at a chosen rename, never by timing. On Windows
// the hook delivers SIGINT and SIGBREAK as Ctrl+C and Ctrl+Break come (to the console
// handler, on a thread of their own) and SIGKILL as TerminateProcess; Windows sends no
// SIGTERM.

#include "CliFixture.h"

#include <gtest/gtest.h>

#include <csignal>

namespace plavun::test {
namespace {

using Tree = std::map<std::string, std::string>;

// SIGKILL, which Windows' C library has no name for; there the hook ends the process
// with TerminateProcess and exit status 128 + 9.
constexpr int kKill = 9;
constexpr int kBreak = 21; // Windows' SIGBREAK: Ctrl+Break

bool Killed(const CliResult& r) {
    return paths::kWindows ? r.Status == 128 + kKill : r.Signal == kKill;
}

std::string Hook(int signal, int at, const std::string& when) {
    return "PLAVUN_CLI_TEST_SIGNAL=" + std::to_string(signal) + ":" + std::to_string(at) + ":" +
           when;
}

struct StopCase {
    std::string name;
    std::string order; // "--children-first", or "--rename" again for the window's order
    int signal;
    int at;
    std::string when;
};

class CliStopSignal : public testing::TestWithParam<StopCase> {};

TEST_P(CliStopSignal, FinishesTheRenameInProgressRecordsAndPrintsIt) {
    const StopCase& c = GetParam();
    if (c.signal == SIGTERM) {
        PLAVUN_SKIP_ON_WINDOWS("SIGTERM, which Windows never sends");
    }
    TempTree tree;
    TempTree state;
    BuildHostileTree(tree);
    const Tree before = Snapshot(tree.Root());
    const std::string journal = state.Path("j");
    const CliResult r =
        RunCli({"-r", c.order, "--json", "--rename", "--journal", journal, tree.Root()}, {},
               {Hook(c.signal, c.at, c.when)});
    EXPECT_EQ(r.Status, 128 + c.signal) << r.Err;
    const std::string text = TempTree::Read(journal);
    EXPECT_EQ(LinesStarting(text, "done ") + LinesStarting(text, "failed "), std::size_t(c.at));
    EXPECT_EQ(LinesStarting(text, "intent "), std::size_t(c.at));
    EXPECT_EQ(LinesStarting(text, "end "), 1u);
    EXPECT_EQ(SplitRecords(r.Out, '\n').size(), std::size_t(c.at)) << r.Out;
    EXPECT_NE(r.Err.find("prerušené signálom SIG"), std::string::npos) << r.Err;

    EXPECT_EQ(RunCli({"--undo", journal, "--no-journal"}).Status, 0);
    EXPECT_EQ(Snapshot(tree.Root()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, CliStopSignal,
    testing::Values(StopCase{"IntBeforeARename", "--children-first", SIGINT, 2, "intent"},
                    StopCase{"TermRightAfterARename", "--children-first", SIGTERM, 3, "renamed"},
                    StopCase{"IntAfterItsRecord", "--children-first", SIGINT, 1, "recorded"},
                    // Each record goes out as its rename is made.
                    StopCase{"WindowOrderTerm", "--rename", SIGTERM, 4, "renamed"}),
    [](const testing::TestParamInfo<StopCase>& info) { return info.param.name; });

// Ctrl+Break, which only a Windows console has: no cases elsewhere.
const std::vector<StopCase> kBreakCases =
    paths::kWindows ? std::vector<StopCase>{{"BreakRightAfterARename", "--children-first", kBreak,
                                             3, "renamed"},
                                            {"WindowOrderBreak", "--rename", kBreak, 4, "renamed"}}
                    : std::vector<StopCase>{};
INSTANTIATE_TEST_SUITE_P(ConsoleBreak, CliStopSignal, testing::ValuesIn(kBreakCases),
                         [](const testing::TestParamInfo<StopCase>& info) {
                             return info.param.name;
                         });

TEST(CliClosedOutput, StopsAfterTheRenameInProgressAndSaysSo) {
    TempTree tree;
    TempTree state;
    BuildHostileTree(tree);
    const Tree before = Snapshot(tree.Root());
    const std::string journal = state.Path("j");
    const CliResult r = RunCliIntoClosedPipe(
        {"-r", "--children-first", "--rename", "--journal", journal, tree.Root()});
    EXPECT_EQ(r.Signal, 0);
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("plavun-cli: štandardný výstup sa zavrel"), std::string::npos) << r.Err;
    // The first record fails to go out; the renames in progress by then (one, or one
    // a thread) end and are recorded, and no other starts.
    const std::string text = TempTree::Read(journal);
    const std::size_t done = LinesStarting(text, "done ");
    const std::size_t failed = LinesStarting(text, "failed ");
    EXPECT_GE(done, 1u) << text;
    EXPECT_LT(done + failed, 9u) << text;
    EXPECT_EQ(LinesStarting(text, "intent "), done + failed) << text;
    EXPECT_EQ(LinesStarting(text, "end renamed " + std::to_string(done) + " failed " +
                                      std::to_string(failed) + " stopped output-closed"),
              1u)
        << text;

    EXPECT_EQ(RunCli({"--undo", journal, "--no-journal"}).Status, 0);
    EXPECT_EQ(Snapshot(tree.Root()), before);
}

struct KillCase {
    std::string name;
    std::vector<std::string> options;
    int at;
    std::string when;
};

class CliKilled : public testing::TestWithParam<KillCase> {};

TEST_P(CliKilled, LeavesAJournalFromWhichUndoRestoresEverything) {
    const KillCase& c = GetParam();
    TempTree tree;
    TempTree state;
    BuildHostileTree(tree);
    const Tree before = Snapshot(tree.Root());
    const std::string journal = state.Path("j");
    std::vector<std::string> args = {"-r", "--rename", "--journal", journal, tree.Root()};
    args.insert(args.begin(), c.options.begin(), c.options.end());
    const CliResult r = RunCli(args, {}, {Hook(kKill, c.at, c.when)});
    ASSERT_TRUE(Killed(r)) << r.Status << " " << r.Err;
    ASSERT_NE(Snapshot(tree.Root()), before);

    const CliResult undo = RunCli({"--undo", journal, "--no-journal"});
    EXPECT_EQ(undo.Status, 0) << undo.Err;
    // A rename killed before its outcome that was to fail (both names there) is told
    // as undecided and left alone; no rename of the undo fails.
    EXPECT_EQ(undo.Err.find("Nemôžem"), std::string::npos) << undo.Err;
    EXPECT_EQ(undo.Err.rfind("plavun-cli: denník " + journal + " nemá záznam end", 0), 0u)
        << undo.Err;
    EXPECT_EQ(Snapshot(tree.Root()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Points, CliKilled,
    testing::Values(KillCase{"AfterAnIntent", {"--children-first"}, 3, "intent"},
                    KillCase{"BeforeAnOutcome", {"--children-first"}, 2, "renamed"},
                    KillCase{"AfterAnOutcome", {"--children-first"}, 4, "recorded"},
                    KillCase{"AtTheLastRename", {"--children-first"}, 9, "renamed"},
                    KillCase{"WindowOrderBeforeAnOutcome", {}, 3, "renamed"}),
    [](const testing::TestParamInfo<KillCase>& info) { return info.param.name; });

} // namespace
} // namespace plavun::test
