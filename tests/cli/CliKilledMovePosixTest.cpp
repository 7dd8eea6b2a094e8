// Rename runs killed between two steps of a move where the file system refuses
// RENAME_NOREPLACE (refused through the system-call seam, so the fallbacks run), at
// every step those fallbacks are made of. Then the undo of the run's journal, or the
// next run, as plavun-cli makes them (where the flag works again, as below a FUSE
// mount) and in this process with the flag still refused: the tree must be back, or
// renamed, byte for byte, with no name left over; what nothing on the disk can tell
// from a user's own entry is told and left as it is.

#include "CliFixture.h"
#include "CommandFixture.h"
#include "commands/RunCommands.h"
#include "rename/JournalKey.h"
#include "support/SysCallsRig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ostream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plavun::test {
namespace {

using Tree = std::map<std::string, std::string>;
using Step = std::function<void()> SysCallsRig::*;

// Where a move is cut: what the file system refuses besides the flag, and the step of
// the move the run dies at.
struct Cut {
    const char* name;
    bool directory;    // a directory is moved, else a file
    bool refuseLinks;  // hard links refused: a reservation
    bool refuseXattrs; // no extended attributes: no marks
    bool refuseSymlinks;
    Step at;
    // What the undo and the next run can do with what was left: false when nothing
    // on the disk tells it from an entry of the user's (then told and left).
    bool undone;
    bool finished;
    bool dropsStickyBit = false; // as bindfs: then an unmarked reservation is no known one
};

void PrintTo(const Cut& cut, std::ostream* out) {
    *out << cut.name;
}

const Cut kCuts[] = {
    // The link way: the file marked with the move, then a second name, then the old
    // one removed, then the mark.
    {"LinkMarked", false, false, false, false, &SysCallsRig::BeforeLink, true, true},
    {"LinkMade", false, false, false, false, &SysCallsRig::AfterLink, true, true},
    {"LinkOldNameRemoved", false, false, false, false, &SysCallsRig::AfterUnlink, true, true},
    // Where the file can carry no mark, a reservation in place of the link.
    {"UnmarkableFileReserved", false, false, true, false, &SysCallsRig::AfterReserve, true, true},
    {"UnmarkableFileBeforeRename", false, false, true, false, &SysCallsRig::BeforePlainRename, true,
     true},
    // Without hard links: the new name reserved (a symbolic link naming the entry), then
    // renamed over.
    {"FileReserved", false, true, false, false, &SysCallsRig::AfterReserve, true, true},
    {"FileBeforeRename", false, true, false, false, &SysCallsRig::BeforePlainRename, true, true},
    // Without symbolic links either: an empty file, then marked.
    {"EmptyFileReserved", false, true, false, true, &SysCallsRig::AfterReserve, true, false},
    {"EmptyFileMarked", false, true, false, true, &SysCallsRig::BeforePlainRename, true, true},
    {"EmptyFileUnmarked", false, true, true, true, &SysCallsRig::BeforePlainRename, true, false},
    // A directory: an empty directory reserved, then marked.
    {"DirectoryReserved", true, false, false, false, &SysCallsRig::AfterReserve, true, false},
    {"DirectoryMarked", true, false, false, false, &SysCallsRig::BeforePlainRename, true, true},
    {"DirectoryUnmarked", true, false, true, false, &SysCallsRig::BeforePlainRename, true, false},
    {"DirectoryReservedOnAMountWithoutStickyBits", true, false, false, false,
     &SysCallsRig::AfterReserve, false, false, true},
};

// The run's tree: the entry that is moved and one that is not.
struct KilledRun {
    TempTree tree;
    TempTree state;
    std::string journal = state.Path("j");
    Tree before;
    Tree after; // as a run that was not killed leaves it

    explicit KilledRun(const Cut& cut) {
        tree.File("ok.txt", "plain");
        if (cut.directory) {
            tree.Dir("Účty");
            tree.File("Účty/a.txt", "data");
            after = {{"ok.txt", "plain"}, {"Ucty", "<dir>"}, {"Ucty/a.txt", "data"}};
        } else {
            tree.File("č.txt", "data");
            after = {{"ok.txt", "plain"}, {"c.txt", "data"}};
        }
        before = Snapshot(tree.Root());
    }

    // The rename, in a child killed at the cut's step; false when it never got there.
    bool Kill(const Cut& cut) {
        // The key where plavun-cli finds it, so that it takes the journal.
        const std::string home = StateHome();
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("XDG_STATE_HOME", home.c_str(), 1);
            SysCallsRig rig;
            Refuse(rig, cut);
            rig.*cut.at = [] { _exit(0); };
            Rename(rig, journal);
            _exit(1);
        }
        int status = 0;
        return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    }

    static void Refuse(SysCallsRig& rig, const Cut& cut) {
        rig.RefuseNoReplace = true;
        rig.RefuseLinks = cut.refuseLinks;
        rig.RefuseXattrs = cut.refuseXattrs;
        rig.RefuseSymlinks = cut.refuseSymlinks;
        rig.DropStickyBit = cut.dropsStickyBit;
    }

    // A run in this process, children first, journaled to `file` (none when empty).
    commands::RenameRunResult Rename(SysCallsRig&, const std::string& file) {
        CommandRig check;
        check.searchSubdirs = true;
        EXPECT_TRUE(check.Check(tree.Root()));
        commands::RenameRunSettings settings = commands::RenameSettings(
            tree.Root(), rename::Order::ChildrenFirst, translit::NameRules{}, timespec{});
        settings.Threads = 1;
        settings.Journal = {file.empty() ? std::nullopt : std::optional<std::string>(file),
                            file.empty()};
        settings.Absolute = [](std::string_view path) { return std::string(path); };
        settings.IsDirectory = [&check](std::size_t item) {
            return std::filesystem::is_directory(
                std::filesystem::symlink_status(FsPath(check.list.Text(item))));
        };
        const auto plan =
            commands::MakePlan(check.list, rename::Order::ChildrenFirst, translit::NameRules{});
        commands::RenameRunObserver quiet;
        return commands::RenameRun(check.list, plan, settings, quiet);
    }

    // The undo in this process, as plavun-cli makes it; the exit status it would have.
    int Undo() {
        const Result<rename::JournalKey> key =
            rename::LoadJournalKey(StateHome() + "/plavun", false);
        EXPECT_TRUE(key.Ok());
        rename::JournalTrust trust;
        trust.Key = &key.Value();
        const commands::UndoPlan undo = commands::PlanUndo(TempTree::Read(journal), {}, trust);
        EXPECT_FALSE(undo.Refused) << English(undo.Refused->Problem);
        std::size_t left = static_cast<std::size_t>(
            std::count_if(undo.Undecided.begin(), undo.Undecided.end(),
                          [](const commands::UndecidedStep& step) { return step.Empty; }));
        for (const Result<void>& taken : commands::TakeBackInterrupted(undo)) {
            left += taken.Ok() ? 0 : 1;
        }
        checklist::CheckListData list;
        const std::vector<rename::PlanStep> plan = commands::ListUndo(undo, list);
        commands::RenameRunSettings settings = commands::UndoSettings(undo, {});
        settings.Journal.None = true;
        settings.Absolute = [](std::string_view path) { return std::string(path); };
        settings.IsDirectory = [](std::size_t) { return false; };
        commands::RenameRunObserver quiet;
        const commands::RenameRunResult run = commands::RenameRun(list, plan, settings, quiet);
        return run.Failed == 0 && left == 0 ? 0 : 1;
    }
};

class CliKilledMove : public testing::TestWithParam<Cut> {};

TEST_P(CliKilledMove, IsUndoneWhereTheFlagWorks) {
    const Cut& cut = GetParam();
    KilledRun run(cut);
    ASSERT_TRUE(run.Kill(cut)) << "the run did not reach the step";
    const CliResult undo = RunCli({"--undo", run.journal, "--no-journal"});
    if (cut.undone) {
        EXPECT_EQ(undo.Status, 0) << undo.Err;
        EXPECT_EQ(Snapshot(run.tree.Root()), run.before) << undo.Err;
        // What was left at the new name is told as it goes (a mark alone, or a rename
        // made whole, is not).
        const std::string oldPath = run.tree.Path(cut.directory ? "Účty" : "č.txt");
        const std::string newPath = run.tree.Path(cut.directory ? "Ucty" : "c.txt");
        const bool leftAtTheNewName =
            cut.at != &SysCallsRig::BeforeLink && cut.at != &SysCallsRig::AfterUnlink;
        EXPECT_EQ(undo.Err.find(
                      "plavun-cli: premenovanie " + oldPath + " na " + newPath +
                      " bolo prerušené uprostred; " +
                      (cut.at == &SysCallsRig::AfterLink ? "druhé meno súboru " : "rezervácia ") +
                      newPath) != std::string::npos,
                  leftAtTheNewName)
            << undo.Err;
    } else {
        // Told, naming the new path, and left: the entry and what stands at its new name.
        EXPECT_EQ(undo.Status, 1) << undo.Err;
        EXPECT_NE(undo.Err.find(run.tree.Path("Ucty")), std::string::npos) << undo.Err;
        EXPECT_EQ(TempTree::Read(run.tree.Path("Účty/a.txt")), "data");
        EXPECT_TRUE(TempTree::Exists(run.tree.Path("Ucty")));
    }
}

TEST_P(CliKilledMove, IsUndoneWhereTheFlagIsStillRefused) {
    const Cut& cut = GetParam();
    KilledRun run(cut);
    ASSERT_TRUE(run.Kill(cut)) << "the run did not reach the step";
    SysCallsRig rig;
    KilledRun::Refuse(rig, cut);
    const int status = run.Undo();
    if (cut.undone) {
        EXPECT_EQ(status, 0);
        EXPECT_EQ(Snapshot(run.tree.Root()), run.before);
    } else {
        EXPECT_EQ(status, 1);
    }
}

TEST_P(CliKilledMove, IsFinishedByTheNextRunWhereTheFlagWorks) {
    const Cut& cut = GetParam();
    KilledRun run(cut);
    ASSERT_TRUE(run.Kill(cut)) << "the run did not reach the step";
    const CliResult next =
        RunCli({"-r", "--children-first", "--rename", "--no-journal", run.tree.Root()});
    if (cut.finished) {
        EXPECT_EQ(next.Status, 0) << next.Err;
        EXPECT_EQ(Snapshot(run.tree.Root()), run.after) << next.Err;
    } else {
        // The move fails on what is left, and nothing of the user's goes.
        EXPECT_EQ(next.Status, 1) << next.Err;
        EXPECT_NE(next.Err.find("(EEXIST)"), std::string::npos) << next.Err;
        EXPECT_EQ(TempTree::Read(run.tree.Path(cut.directory ? "Účty/a.txt" : "č.txt")), "data");
    }
}

TEST_P(CliKilledMove, IsFinishedByTheNextRunWhereTheFlagIsStillRefused) {
    const Cut& cut = GetParam();
    KilledRun run(cut);
    ASSERT_TRUE(run.Kill(cut)) << "the run did not reach the step";
    SysCallsRig rig;
    KilledRun::Refuse(rig, cut);
    const commands::RenameRunResult next = run.Rename(rig, {});
    if (cut.finished) {
        EXPECT_EQ(next.Failed, 0u);
        EXPECT_EQ(Snapshot(run.tree.Root()), run.after);
    } else {
        EXPECT_EQ(next.Failed, 1u);
        EXPECT_EQ(TempTree::Read(run.tree.Path(cut.directory ? "Účty/a.txt" : "č.txt")), "data");
    }
}

TEST_P(CliKilledMove, AnUndoKilledThereIsFinishedByTheNextUndo) {
    // The run went through; its undo, with the flag refused, is killed at the step.
    const Cut& cut = GetParam();
    KilledRun run(cut);
    {
        SysCallsRig rig;
        KilledRun::Refuse(rig, cut);
        setenv("XDG_STATE_HOME", StateHome().c_str(), 1);
        const commands::RenameRunResult renamed = run.Rename(rig, run.journal);
        unsetenv("XDG_STATE_HOME");
        ASSERT_EQ(renamed.Failed, 0u);
        ASSERT_EQ(Snapshot(run.tree.Root()), run.after);
    }
    const pid_t pid = fork();
    if (pid == 0) {
        SysCallsRig rig;
        KilledRun::Refuse(rig, cut);
        rig.*cut.at = [] { _exit(0); };
        run.Undo();
        _exit(1);
    }
    int status = 0;
    ASSERT_TRUE(pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
                WEXITSTATUS(status) == 0)
        << "the undo did not reach the step";
    const CliResult undo = RunCli({"--undo", run.journal, "--no-journal"});
    if (cut.undone) {
        // Killed after its rename back was made, the undo did its work; the next one
        // finds the entry back already, as it does after any undo.
        if (cut.at != &SysCallsRig::AfterUnlink) {
            EXPECT_EQ(undo.Status, 0) << undo.Err;
        }
        EXPECT_EQ(Snapshot(run.tree.Root()), run.before) << undo.Err;
    } else {
        EXPECT_EQ(TempTree::Read(run.tree.Path(cut.directory ? "Ucty/a.txt" : "c.txt")), "data");
    }
}

INSTANTIATE_TEST_SUITE_P(Cuts, CliKilledMove, testing::ValuesIn(kCuts),
                         [](const testing::TestParamInfo<Cut>& info) { return info.param.name; });

} // namespace
} // namespace plavun::test
