// The dry run, the journaled rename and the undo as plavun-cli calls them: what each
// decides, with the disk faked where the decision rests on it.

#include "commands/RunCommands.h"
#include "CommandFixture.h"
#include "core/Paths.h"

#include "JournalRig.h"
#include "fs/BeneathMover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>

namespace plavun::test {
namespace {

using commands::FolderKind;

TEST(CheckCommandFolder, IsLookedAtOnceAndWhatWasFoundIsTold) {
    TempTree tree;
    tree.File("Účet.txt");
    const struct {
        const char* name;
        std::string path;
        FolderKind kind; // as told; Error 0 and Directory: checked
    } cases[] = {
        {"directory", tree.Root(), {0, true}},
        {"missing", tree.Path("missing"), {ENOENT, false}},
        {"a file", tree.Path("Účet.txt"), {0, false}},
        // (Windows finds no such path.)
        {"below a file", tree.Path("Účet.txt/x"), {paths::kWindows ? ENOENT : ENOTDIR, false}},
    };
    for (const auto& c : cases) {
        CommandRig rig;
        rig.list.Add("left over");
        std::vector<FolderKind> told;
        const bool checked =
            commands::RunCheck(c.path, false, rig.scanner, rig.list,
                               [&](const std::string& path, const FolderKind& kind) {
                                   EXPECT_EQ(path, c.path);
                                   told.push_back(kind);
                               });
        const bool directory = c.kind.Error == 0 && c.kind.Directory;
        EXPECT_EQ(checked, directory) << c.name;
        ASSERT_EQ(told.size(), directory ? 0u : 1u) << c.name;
        if (!directory) {
            EXPECT_EQ(told[0].Error, c.kind.Error) << c.name;
            EXPECT_FALSE(told[0].Directory) << c.name;
        }
        // A folder that cannot be checked leaves the list as it was.
        EXPECT_EQ(rig.Texts(), directory ? std::vector<std::string>{tree.Path("Účet.txt")}
                                         : std::vector<std::string>{"left over"})
            << c.name;
    }
}

TEST(CheckOnly, UnchecksWhatTheListDoesNotNameAndTellsWhatIsNoItem) {
    checklist::CheckListData list;
    for (const char* path : {"/d/Á", "/d/Č", "/d/Ď"}) {
        list.Add(path);
    }
    list.CheckAll();
    const std::vector<std::string> wanted = {"/d/Ď", "/d/X", "/d/Á", "/d/X", "/d/Y"};
    const std::vector<std::string_view> missing = commands::CheckOnly(list, wanted);
    EXPECT_EQ(missing, (std::vector<std::string_view>{"/d/X", "/d/Y"}));
    EXPECT_TRUE(list.Checked(0));
    EXPECT_FALSE(list.Checked(1));
    EXPECT_TRUE(list.Checked(2));
}

// A path below the journals' base "/d" as the platform spells it absolute (test::Native).
std::string N(const std::string& path) {
    return paths::kWindows ? "C:" + path : path;
}

// A journal of four renames: one done, one failed, two without an outcome (the run was
// killed), and no end record.
const std::string kKilledRun = "plavun-journal 1\n"
                               "old-base \"/d\"\n"
                               "new-base \"/d\"\n"
                               "order children-first\n"
                               "started 2026-12-22T05:36:17Z\n"
                               "intent 1 file \"/d/á\" \"/d/a\"\n"
                               "done 1\n"
                               "intent 2 file \"/d/č\" \"/d/c\"\n"
                               "failed 2 17 EEXIST \"File exists\"\n"
                               "intent 3 dir \"/d/Ď\" \"/d/D\"\n"
                               "intent 4 file \"/d/é\" \"/d/e\"\n";

TEST(PlanUndo, UndoesWhatWasDoneLastFirstAndAsksTheDiskAboutTheRest) {
    // Of the renames left open, 3 was made (only its new path is there) and 4 cannot be
    // told (both paths are there).
    const std::set<std::string> there = {N("/d/a"), N("/d/D"), N("/d/e"), N("/d/é")};
    std::vector<std::string> asked;
    // Version 1, read as foreign: no tags, no identities to check.
    rename::JournalTrust foreign;
    foreign.Foreign = true;
    const commands::UndoPlan undo = commands::PlanUndo(
        test::Native(kKilledRun),
        [&](const std::string& path) {
            asked.push_back(path);
            return there.contains(path);
        },
        foreign);
    ASSERT_FALSE(undo.Refused);
    EXPECT_TRUE(undo.Unfinished);
    ASSERT_EQ(undo.Steps.size(), 2u);
    EXPECT_EQ(undo.Steps[0].Current, N("/d/D"));
    EXPECT_EQ(undo.Steps[0].Back, N("/d/Ď"));
    EXPECT_TRUE(undo.Steps[0].Directory);
    EXPECT_EQ(undo.Steps[1].Current, N("/d/a"));
    EXPECT_EQ(undo.Steps[1].Back, N("/d/á"));
    ASSERT_EQ(undo.Undecided.size(), 1u);
    EXPECT_EQ(undo.Undecided[0].Old, N("/d/é"));
    EXPECT_EQ(undo.Undecided[0].New, N("/d/e"));
    // Only the renames without an outcome go to the disk.
    EXPECT_EQ(asked, (std::vector<std::string>{N("/d/é"), N("/d/e"), N("/d/Ď"), N("/d/D")}));

    checklist::CheckListData list;
    const std::vector<rename::PlanStep> plan = commands::ListUndo(undo, list);
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_EQ(list.Text(plan[0].Item), N("/d/D"));
    EXPECT_EQ(plan[0].NewName, N("/d/Ď"));
    EXPECT_TRUE(list.Checked(plan[1].Item));
    const commands::RenameRunSettings settings = commands::UndoSettings(undo, {});
    EXPECT_EQ(settings.Header.OldBase, N("/d"));
    EXPECT_EQ(settings.Header.Order, "undo");
    // A children-first run's, undone parents first on the default threads.
    EXPECT_TRUE(settings.ParentsFirst);
    EXPECT_EQ(settings.Threads, 0u);
}

// The directory checked by the undo is swapped for another after the check and before
// the first rename: the undo's renames never reach the other one. Each mover checks the
// base it opens (on Windows, the base each rename holds) against the identity the
// journal records, and a rename in another directory fails.
TEST(PlanUndo, TheDirectoryCheckedIsTheOneTheRenamesActIn) {
    TempTree tree;
    tree.Dir("run");
    tree.File("run/a.txt", "renamed");
    const std::string base = tree.Path("run");
    fs::DirectoryIdentity id;
    ASSERT_TRUE(fs::BeneathMover(base, base).BaseIdentity(false, id));
    const std::string ids = std::to_string(id.Volume) + ":" + std::to_string(id.File);
    const std::string text =
        std::string(rename::kJournalMagic) + "\nkey " + TestKey().Id + "\nold-base " +
        rename::QuotePath(base) + "\nold-base-id " + ids + "\nnew-base " + rename::QuotePath(base) +
        "\nnew-base-id " + ids +
        "\norder children-first\nstarted 2026-12-22T05:36:17Z\nintent 1 file " +
        rename::QuotePath(tree.Path("run/á.txt")) + " " +
        rename::QuotePath(tree.Path("run/a.txt")) + "\ndone 1\nend renamed 1 failed 0\n";
    const commands::UndoPlan undo =
        commands::PlanUndo(rename::AuthenticateLines(text, TestKey()), {}, Trusted());
    ASSERT_FALSE(undo.Refused) << English(undo.Refused->Problem);

    std::filesystem::rename(FsPath(base), FsPath(tree.Path("checked")));
    tree.Dir("run");
    tree.File("run/a.txt", "another directory's");

    checklist::CheckListData list;
    const std::vector<rename::PlanStep> plan = commands::ListUndo(undo, list);
    commands::RenameRunSettings settings = commands::UndoSettings(undo, {});
    settings.Journal.None = true;
    settings.Absolute = [](std::string_view path) { return std::string(path); };
    settings.IsDirectory = [](std::size_t) { return false; };
    commands::RenameRunObserver quiet;
    const commands::RenameRunResult run = commands::RenameRun(list, plan, settings, quiet);
    EXPECT_EQ(run.Failed, 1u);
    EXPECT_EQ(TempTree::Read(tree.Path("run/a.txt")), "another directory's");
    EXPECT_FALSE(TempTree::Exists(tree.Path("run/á.txt")));
    EXPECT_EQ(TempTree::Read(tree.Path("checked/a.txt")), "renamed");
}

TEST(PlanUndo, RefusesAJournalThatIsNotOne) {
    const commands::UndoPlan undo = commands::PlanUndo(
        "plavun-journal 1\nbogus\n", [](const std::string&) { return false; }, {nullptr, true});
    ASSERT_TRUE(undo.Refused);
    EXPECT_EQ(undo.Refused->Line, 2u);
    EXPECT_TRUE(undo.Steps.empty());
}

// An observer that records what it is told.
struct Told : commands::RenameRunObserver {
    std::vector<std::string> events;
    std::size_t stopAfter = 0; // renames; 0 never
    std::size_t renamed = 0;
    void Begin() override { events.push_back("begin"); }
    void End() override { events.push_back("end"); }
    bool StopRequested() override { return stopAfter != 0 && renamed >= stopAfter; }
    std::string StopReason() override { return stopAfter != 0 ? "SIGINT" : ""; }
    void Made(std::size_t outcomes) override {
        events.push_back("made " + std::to_string(outcomes));
    }
    void Renamed(const rename::PlanStep&, std::string_view, bool changed) override {
        ++renamed;
        events.push_back(changed ? "renamed" : "unchanged");
    }
    void Failed(const rename::PlanStep&, std::string_view, const Result<void>&,
                std::string_view renamedAbove, bool) override {
        events.push_back(renamedAbove.empty() ? "failed"
                                              : "failed below " + std::string(renamedAbove));
    }
};

struct RunRig {
    TempTree tree;
    CommandRig rig;
    Told told;
    std::vector<bool> directories; // of the list's items

    commands::RenameRunResult Run(const commands::JournalChoice& journal,
                                  rename::Order order = rename::Order::ChildrenFirst) {
        EXPECT_TRUE(rig.Check(tree.Root()));
        commands::RenameRunSettings settings =
            commands::RenameSettings(tree.Root(), order, translit::NameRules{}, timespec{});
        settings.Journal = journal;
        settings.UndoCommand = "prog --undo";
        settings.Absolute = [](std::string_view path) { return std::string(path); };
        // Looked at before anything is renamed, as the front end knows it from the scan.
        directories.clear();
        for (std::size_t i = 0; i < rig.list.Count(); ++i) {
            directories.push_back(
                std::filesystem::is_directory(FsPath(std::string(rig.list.Text(i)))));
        }
        settings.IsDirectory = [this](std::size_t item) { return directories[item]; };
        const auto plan = commands::MakePlan(rig.list, order, translit::NameRules{});
        return commands::RenameRun(rig.list, plan, settings, told);
    }
};

TEST(RenameRun, JournalsEachRenameAndTellsTheFrontEndAfterTheJournal) {
    RunRig r;
    r.tree.File("Á.txt");
    r.tree.File("Č.txt");
    r.tree.File("C.txt"); // Č.txt cannot become it
    const commands::RenameRunResult result = r.Run({r.tree.Path("run.journal"), false});
    ASSERT_TRUE(result.Ran);
    EXPECT_EQ(result.Renamed, 1u);
    EXPECT_EQ(result.Failed, 1u);
    EXPECT_EQ(result.Journal, r.tree.Path("run.journal"));
    EXPECT_EQ(result.JournalError, 0);
    // Each outcome right after its "made" (the journal told in between), in the scan's
    // order.
    const std::vector<std::string>& e = r.told.events;
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[0], "begin");
    EXPECT_EQ(e[1], "made 1");
    EXPECT_EQ(e[3], "made 2");
    EXPECT_EQ((std::set<std::string>{e[2], e[4]}), (std::set<std::string>{"renamed", "failed"}));
    EXPECT_EQ(e[5], "end");
    const std::string journal = TempTree::Read(result.Journal);
    EXPECT_NE(journal.find("\n# Undo with: prog --undo THIS-FILE ~"), std::string::npos);
    EXPECT_NE(journal.find("\nend renamed 1 failed 1 ~"), std::string::npos) << journal;
}

// In the window's order a directory goes before what is in it, which then fails: each
// such failure names the directory, and the run counts them.
TEST(RenameRun, TellsWhichFailuresTheRunsOwnDirectoryRenameCaused) {
    RunRig r;
    r.rig.searchSubdirs = true;
    r.tree.Dir("Účty/Ďalší");
    r.tree.File("Účty/č.txt");
    r.tree.File("Účty/Ďalší/ň.txt");
    r.tree.File("ž.txt");
    r.tree.File("z.txt"); // ž.txt fails for a reason of its own
    const commands::RenameRunResult result = r.Run({std::nullopt, true}, rename::Order::Window);
    EXPECT_EQ(result.Renamed, 1u);
    EXPECT_EQ(result.Failed, 4u);
    EXPECT_EQ(result.BelowRenamed, 3u);
    const auto& e = r.told.events;
    const std::string below = "failed below " + r.tree.Path("Účty");
    EXPECT_EQ(std::count(e.begin(), e.end(), below), 3) << testing::PrintToString(e);
    EXPECT_EQ(std::count(e.begin(), e.end(), "failed"), 1);

    // Deepest first nothing is below a directory renamed before it.
    RunRig deep;
    deep.rig.searchSubdirs = true;
    deep.tree.Dir("Účty");
    deep.tree.File("Účty/č.txt");
    const commands::RenameRunResult all =
        deep.Run({std::nullopt, true}, rename::Order::ChildrenFirst);
    EXPECT_EQ(all.Renamed, 2u);
    EXPECT_EQ(all.BelowRenamed, 0u);
}

TEST(RenameRun, StopsWhenTheFrontEndAsksAndSaysWhyInTheJournal) {
    RunRig r;
    r.tree.File("Á.txt");
    r.tree.File("Č.txt");
    r.told.stopAfter = 1;
    const commands::RenameRunResult result = r.Run({r.tree.Path("run.journal"), false});
    EXPECT_EQ(result.Renamed, 1u);
    const std::string journal = TempTree::Read(result.Journal);
    EXPECT_NE(journal.find("\nend renamed 1 failed 0 stopped SIGINT ~"), std::string::npos)
        << journal;
}

TEST(RenameRun, WritesNoJournalWhenToldAndRenamesNothingWithoutOne) {
    {
        RunRig r;
        r.tree.File("Á.txt");
        const commands::RenameRunResult result = r.Run({std::nullopt, true});
        EXPECT_TRUE(result.Ran);
        EXPECT_EQ(result.Renamed, 1u);
        EXPECT_EQ(result.Journal, "");
    }
    {
        // The journal's file exists already: no journal, so nothing is renamed.
        RunRig r;
        r.tree.File("Á.txt");
        r.tree.File("run.journal", "mine");
        const commands::RenameRunResult result = r.Run({r.tree.Path("run.journal"), false});
        EXPECT_FALSE(result.Ran);
        EXPECT_EQ(result.Journal, r.tree.Path("run.journal"));
        EXPECT_EQ(result.JournalError, EEXIST);
        EXPECT_TRUE(r.told.events.empty());
        EXPECT_TRUE(TempTree::Exists(r.tree.Path("Á.txt")));
        EXPECT_EQ(TempTree::Read(r.tree.Path("run.journal")), "mine");
    }
}

} // namespace
} // namespace plavun::test
