// The journal of a rename run and --undo: where the journal goes, a tree restored byte
// for byte in both orders, undoing twice, the plan of an undo, and bad journals.

#include "CliFixture.h"
#include "rename/Journal.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace plavun::test {
namespace {

using Tree = std::map<std::string, std::string>;

struct OrderCase {
    std::string name;
    std::vector<std::string> options;
};

class CliUndo : public testing::TestWithParam<OrderCase> {};

TEST_P(CliUndo, RestoresTheTreeByteForByteAndASecondUndoChangesNothing) {
    TempTree tree;
    TempTree state;
    BuildHostileTree(tree);
    const Tree before = Snapshot(tree.Root());
    const std::string journal = state.Path("run.journal");
    std::vector<std::string> args = {"-r", "--rename", "--journal", journal, tree.Root()};
    args.insert(args.begin(), GetParam().options.begin(), GetParam().options.end());
    const CliResult run = RunCli(args);
    EXPECT_EQ(run.Status, 1) << run.Err; // č.txt cannot become c.txt
    const Tree renamed = Snapshot(tree.Root());
    ASSERT_NE(renamed, before);
    EXPECT_NE(run.Err.find("plavun-cli --undo " + journal), std::string::npos) << run.Err;

    const CliResult undo = RunCli({"--undo", journal, "--journal", state.Path("undo.journal")});
    EXPECT_EQ(undo.Status, 0) << undo.Err;
    EXPECT_EQ(Snapshot(tree.Root()), before);

    // Again: every new name is gone now, each is told and nothing changes.
    const CliResult again = RunCli({"--undo", journal, "--no-journal"});
    EXPECT_EQ(again.Status, 1);
    EXPECT_EQ(LinesStarting(again.Err, "plavun-cli: nemôžem premenovať "),
              LinesStarting(TempTree::Read(journal), "done "));
    EXPECT_EQ(again.Out, "");
    EXPECT_EQ(Snapshot(tree.Root()), before);

    // The undo has a journal of its own, and undoing it renames once more.
    const CliResult redo = RunCli({"--undo", state.Path("undo.journal"), "--no-journal"});
    EXPECT_EQ(redo.Status, 0) << redo.Err;
    EXPECT_EQ(Snapshot(tree.Root()), renamed);
}

INSTANTIATE_TEST_SUITE_P(Orders, CliUndo,
                         testing::Values(OrderCase{"WindowOrder", {}},
                                         OrderCase{"ChildrenFirst", {"--children-first"}}),
                         [](const testing::TestParamInfo<OrderCase>& info) {
                             return info.param.name;
                         });

TEST(CliUndoPlan, ShowsTheRevertsLastFirstAndChangesNothing) {
    TempTree tree;
    TempTree state;
    tree.File("á.txt");
    tree.File("é.txt");
    const std::string journal = state.Path("j");
    ASSERT_EQ(RunCli({"--rename", "--journal", journal, tree.Root()}).Status, 0);
    const Tree renamed = Snapshot(tree.Root());
    const CliResult plan = RunCli({"--undo", journal, "--dry-run"});
    EXPECT_EQ(plan.Status, 0) << plan.Err;
    const std::vector<std::string> lines = SplitRecords(plan.Out, '\n');
    ASSERT_EQ(lines.size(), 2u) << plan.Out;
    // The list's order is the scanner's; the plan reverses what the journal holds.
    const std::string journalText = TempTree::Read(journal);
    const bool acuteFirst = journalText.find("á.txt") < journalText.find("é.txt");
    EXPECT_EQ(lines[acuteFirst ? 1 : 0], tree.Path("a.txt") + " -> " + tree.Path("á.txt"));
    EXPECT_EQ(lines[acuteFirst ? 0 : 1], tree.Path("e.txt") + " -> " + tree.Path("é.txt"));
    EXPECT_EQ(Snapshot(tree.Root()), renamed);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FsPath(state.Root())),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(CliUndoPlan, AJournalOfARelativeDirectoryIsUndoneFromAnywhere) {
    TempTree tree;
    TempTree state;
    tree.Dir("Účty");
    tree.File("Účty/ž.txt", "1");
    const Tree before = Snapshot(tree.Root());
    const std::string journal = state.Path("j");
    ASSERT_EQ(
        RunCliIn(tree.Root(), {"-r", "--children-first", "--rename", "--journal", journal, "."})
            .Status,
        0);
    EXPECT_NE(TempTree::Read(journal).find(
                  "old-base " + rename::QuotePath(tree.Root() + paths::kSeparator + ".")),
              std::string::npos);
    EXPECT_EQ(RunCliIn(state.Root(), {"--undo", journal, "--no-journal"}).Status, 0);
    EXPECT_EQ(Snapshot(tree.Root()), before);
}

// On Windows the place is %LOCALAPPDATA%\plavun, which the runs get set to the test's
// own state home unless told otherwise.
TEST(CliJournalPlace, DefaultsToTheStateHomeAndTellsWhere) {
    TempTree tree;
    TempTree home;
    tree.File("á.txt");
    const std::vector<std::string> env =
        paths::kWindows ? std::vector<std::string>{"LOCALAPPDATA=" + home.Root()}
                        : std::vector<std::string>{"XDG_STATE_HOME=", "HOME=" + home.Root()};
    const CliResult r = RunCli({"--rename", tree.Root()}, {}, env);
    EXPECT_EQ(r.Status, 0);
    const std::string dir = home.Path(paths::kWindows ? "plavun" : ".local/state/plavun");
    ASSERT_TRUE(std::filesystem::is_directory(FsPath(dir))) << r.Err;
    // The journal, and beside it the key that authenticates it, for this user alone.
    std::string file;
    bool key = false;
    for (const auto& entry : std::filesystem::directory_iterator(FsPath(dir))) {
        const std::string name = Utf8(entry.path().filename());
        key = key || name == "journal.key";
        if (name.ends_with(".journal")) {
            file = Utf8(entry.path());
        }
    }
    EXPECT_TRUE(key);
    if constexpr (!paths::kWindows) {
        EXPECT_EQ(std::filesystem::status(FsPath(dir + "/journal.key")).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    EXPECT_EQ(r.Err, "plavun-cli: denník premenovaní: " + file +
                         " (vrátiť ich: plavun-cli --undo " + file + ")\n");
    EXPECT_EQ(LinesStarting(TempTree::Read(file), "done 1"), 1u);

    // XDG_STATE_HOME (on Windows LOCALAPPDATA) wins when it is set; nothing to rename
    // writes no journal there.
    tree.File("é.txt");
    EXPECT_EQ(RunCli({"--rename", tree.Root()})
                  .Err.find(StateHome() + paths::kSeparator + "plavun" + paths::kSeparator),
              std::string("plavun-cli: denník premenovaní: ").size());
    EXPECT_EQ(RunCli({"--rename", tree.Root()}).Err, "");
}

// A journal inside a directory the run renames: told where it is after the run.
TEST(CliJournalPlace, AJournalInADirectoryTheRunRenamesIsToldWhereItEndsUp) {
    TempTree tree;
    tree.Dir("Účty/Ďalší");
    tree.File("Účty/Ďalší/ž.txt");
    const std::string journal = tree.Path("Účty/Ďalší/run.journal");
    const CliResult r =
        RunCli({"-r", "--children-first", "--rename", "--journal", journal, tree.Root()});
    EXPECT_EQ(r.Status, 0) << r.Err;
    const std::string now = tree.Path("Ucty/Dalsi/run.journal");
    EXPECT_TRUE(TempTree::Exists(now));
    EXPECT_EQ(r.Err, "plavun-cli: denník premenovaní: " + now + " (vrátiť ich: plavun-cli --undo " +
                         now + ")\n");
}

TEST(CliJournalPlace, AJournalThatCannotBeMadeRenamesNothing) {
    TempTree tree;
    tree.File("á.txt");
    tree.File("taken", "keep");
    const CliResult r = RunCli({"--rename", "--journal", tree.Path("taken"), tree.Root()});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("nemôžem založiť denník"), std::string::npos) << r.Err;
    EXPECT_TRUE(TempTree::Exists(tree.Path("á.txt")));
    EXPECT_EQ(TempTree::Read(tree.Path("taken")), "keep");
}

TEST(CliJournalFailures, JsonRecordsCarryTheReason) {
    TempTree tree;
    tree.File("č.txt");
    tree.File("c.txt");
    const CliResult r = RunCli({"--rename", "--json", "--no-journal", tree.Root()});
    EXPECT_EQ(r.Status, 1);
    auto records = JsonByOld(r.Out);
    EXPECT_EQ(records[tree.Path("č.txt")]["result"], "failed");
    EXPECT_EQ(records[tree.Path("č.txt")]["error"], "EEXIST");
    EXPECT_EQ(records[tree.Path("č.txt")]["reason"], "cieľ už existuje");
}

// A journal edited after its run: the line whose tag no longer matches refuses all of
// it, the well-formed renames before that line too.
const std::string kEdited = "riadok sa nezhoduje so svojím overovacím kódom: denník bol "
                            "zmenený, skrátený alebo doplnený";
struct EditCase {
    std::string name;
    std::string from, to; // the text replaced in the journal
    std::string problem;  // what the message says
};

class CliUndoBadJournal : public testing::TestWithParam<EditCase> {};

TEST_P(CliUndoBadJournal, IsRefusedNamingTheLineAndNothingIsRenamed) {
    TempTree tree;
    TempTree state;
    tree.File("á.txt");
    tree.File("é.txt");
    const std::string journal = state.Path("j");
    ASSERT_EQ(RunCli({"--rename", "--journal", journal, tree.Root()}).Status, 0);
    std::string text = TempTree::Read(journal);
    const std::size_t at = text.find(GetParam().from, text.find("done 1"));
    ASSERT_NE(at, std::string::npos);
    text.replace(at, GetParam().from.size(), GetParam().to);
    const std::size_t line = std::count(text.begin(), text.begin() + at, '\n') + 1;
    state.File("j", text);
    const Tree renamed = Snapshot(tree.Root());

    const CliResult r = RunCli({"--undo", journal});
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err, "plavun-cli: " + journal + ", riadok " + std::to_string(line) + ": " +
                         GetParam().problem + "; nič sa nevrátilo\n");
    EXPECT_EQ(Snapshot(tree.Root()), renamed);
}

INSTANTIATE_TEST_SUITE_P(Edits, CliUndoBadJournal,
                         testing::Values(EditCase{"OutcomeMistyped", "done 2", "don 2", kEdited},
                                         // On Windows a path begins with its drive, not with '/'.
                                         paths::kWindows
                                             ? EditCase{"PathOutsideTheRun", "intent 2 file \"",
                                                        "intent 2 file \"x", kEdited}
                                             : EditCase{"PathOutsideTheRun", "intent 2 file \"/",
                                                        "intent 2 file \"/x/..", kEdited}),
                         [](const testing::TestParamInfo<EditCase>& info) {
                             return info.param.name;
                         });

// A journal another user's program wrote (here: under another state folder, so another
// key) is refused as a whole; told so knowingly with --foreign-journal, it is undone,
// everything but its authentication checked.
TEST(CliUndoBadJournal, AForeignJournalIsUndoneOnlyWhenToldSo) {
    TempTree tree;
    TempTree state;
    TempTree otherHome;
    tree.File("á.txt");
    const Tree before = Snapshot(tree.Root());
    const std::string journal = state.Path("j");
    const std::string otherState = paths::kWindows ? "LOCALAPPDATA=" : "XDG_STATE_HOME=";
    ASSERT_EQ(
        RunCli({"--rename", "--journal", journal, tree.Root()}, {}, {otherState + otherHome.Root()})
            .Status,
        0);
    const CliResult refused = RunCli({"--undo", journal});
    EXPECT_EQ(refused.Status, 2);
    EXPECT_TRUE(refused.Err.starts_with("plavun-cli: " + journal +
                                        ", riadok 2: denník napísal Plavun iného používateľa"))
        << refused.Err;
    EXPECT_NE(Snapshot(tree.Root()), before);
    const CliResult knowingly = RunCli({"--undo", journal, "--foreign-journal", "--no-journal"});
    EXPECT_EQ(knowingly.Status, 0) << knowingly.Err;
    EXPECT_EQ(Snapshot(tree.Root()), before);
}

TEST(CliUndoBadJournal, AFileThatIsNoJournal) {
    TempTree tree;
    tree.File("list", tree.Path("á.txt") + "\n");
    const CliResult r = RunCli({"--undo", tree.Path("list")});
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err, "plavun-cli: " + tree.Path("list") +
                         ", riadok 1: nie je to denník plavun-cli; nič sa nevrátilo\n");
    EXPECT_EQ(
        RunCli({"--undo", tree.Path("missing")}).Err.rfind("plavun-cli: nemôžem čítať denník ", 0),
        0u);
}

// A journal is read up to a limit, as a list is: past it the undo is refused unread.
TEST(CliUndoLimits, AJournalPastTheLimitIsRefusedBeforeAnything) {
    TempTree state;
    const std::string journal = state.Path("huge.journal");
    state.File("huge.journal", "plavun-journal 1\n");
    std::filesystem::resize_file(FsPath(journal), (std::uintmax_t{1} << 30) + 1);
    const CliResult r = RunCli({"--undo", journal});
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err,
              "plavun-cli: denník " + journal + " je väčší ako 1024 MiB; nič sa nevrátilo\n");
}

} // namespace
} // namespace plavun::test
