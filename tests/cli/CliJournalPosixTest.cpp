// The journal where only POSIX systems make the case: a working directory past PATH_MAX,
// an address space too small to read a journal, standard streams closed at the start.

#include "CliFixture.h"
#include "rename/Journal.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plavun::test {
namespace {

using Tree = std::map<std::string, std::string>;

// A working directory deeper than PATH_MAX: the bases are recorded whole and absolute,
// never relative, so that an undo from elsewhere puts back this very tree.
TEST(CliUndoPlan, AJournalOfARunInAWorkingDirectoryPastPathMaxIsUndoneFromAnywhere) {
    TempTree tree;
    TempTree state;
    std::string deep = tree.Root();
    int fd = open(deep.c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < 24; ++level) {
        const std::string name(200, static_cast<char>('a' + level));
        ASSERT_EQ(mkdirat(fd, name.c_str(), 0755), 0);
        const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
        deep += "/" + name;
    }
    ASSERT_EQ(mkdirat(fd, "Účty", 0755), 0);
    const int file = openat(fd, "Účty/ž.txt", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(file, 0);
    close(file);
    close(fd);
    ASSERT_GT(deep.size(), 4096u);
    const std::string journal = state.Path("j");
    const CliResult run =
        RunCliIn(deep, {"-r", "--children-first", "--rename", "--journal", journal, "."});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(TempTree::Read(journal).find("\nold-base " + rename::QuotePath(deep + "/.") + " ~"),
              std::string::npos);
    const CliResult undo = RunCliIn(state.Root(), {"--undo", journal, "--no-journal"});
    EXPECT_EQ(undo.Status, 0) << undo.Err;
    EXPECT_EQ(undo.Out, deep + "/./Ucty -> " + deep + "/./Účty\n" + deep + "/./Účty/z.txt -> " +
                            deep + "/./Účty/ž.txt\n");
}

// A run that deep killed right after a rename, before its outcome went to the journal:
// the undo decides it from the disk, looking from the base by descriptors, and puts it
// back as it does above PATH_MAX.
TEST(CliUndoPlan, ARenameKilledPastPathMaxIsDecidedAndReverted) {
    TempTree tree;
    TempTree state;
    std::string deep = tree.Root();
    int fd = open(deep.c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < 24; ++level) {
        const std::string name(200, static_cast<char>('a' + level));
        ASSERT_EQ(mkdirat(fd, name.c_str(), 0755), 0);
        const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
        deep += "/" + name;
    }
    const int file = openat(fd, "ž.txt", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(file, 0);
    close(file);
    close(fd);
    const std::string journal = state.Path("j");
    const CliResult run = RunCliIn(deep, {"--rename", "--journal", journal, "."},
                                   {"PLAVUN_CLI_TEST_SIGNAL=9:1:renamed"});
    ASSERT_EQ(run.Signal, 9) << run.Err;
    ASSERT_EQ(LinesStarting(TempTree::Read(journal), "done "), 0u);
    const CliResult undo = RunCliIn(state.Root(), {"--undo", journal, "--no-journal"});
    EXPECT_EQ(undo.Status, 0) << undo.Err;
    EXPECT_EQ(undo.Out, deep + "/./z.txt -> " + deep + "/./ž.txt\n") << undo.Err;
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Out of memory (here: reading /dev/zero in an address space of 256 MiB), the program
// says so in Slovak and exits with 2.
TEST(CliUndoLimits, RunningOutOfMemoryIsToldInSlovak) {
    const CliResult r = RunCliWithMemoryLimit({"--undo", "/dev/zero"}, std::size_t{256} << 20);
    EXPECT_EQ(r.Status, 2) << r.Err;
    EXPECT_EQ(r.Err, "plavun-cli: nedostatok pamäte; nič ďalšie sa nevykonalo\n");
}
#endif

// Started with standard output or error closed, the run's journal must not take their
// place: nothing the run prints may land in it, and it undoes the run.
TEST(CliJournalPlace, ARunStartedWithoutItsStandardStreamsKeepsItsJournalClean) {
    for (const unsigned closed : {2u, 4u, 7u}) {
        TempTree tree;
        TempTree state;
        tree.Dir("Účty");
        tree.File("Účty/ž.txt", "1");
        const Tree before = Snapshot(tree.Root());
        const std::string journal = state.Path("j");
        const CliResult run = RunCliWithClosedStreams(
            {"-r", "--children-first", "--rename", "--journal", journal, tree.Root()}, closed);
        EXPECT_EQ(run.Status, 0) << "closed " << closed;
        const std::string text = TempTree::Read(journal);
        EXPECT_EQ(text.find("plavun-cli:"), std::string::npos) << text;
        EXPECT_EQ(text.find(" -> "), std::string::npos) << text;
        const CliResult undo = RunCli({"--undo", journal, "--no-journal"});
        EXPECT_EQ(undo.Status, 0) << undo.Err;
        EXPECT_EQ(Snapshot(tree.Root()), before) << "closed " << closed;
    }
}

// The run's directory replaced after the run (here: by a link to a copy elsewhere):
// the undo refuses the journal, naming the line of that directory's identity, with or
// without --foreign-journal.
TEST(CliUndoBadJournal, ARunDirectoryReplacedSinceRefusesTheUndo) {
    TempTree tree;
    TempTree state;
    tree.Dir("run");
    tree.File("run/á.txt");
    const std::string journal = state.Path("j");
    ASSERT_EQ(RunCli({"--rename", "--journal", journal, tree.Path("run")}).Status, 0);
    std::filesystem::rename(FsPath(tree.Path("run")), FsPath(tree.Path("moved")));
    tree.Dir("elsewhere");
    tree.File("elsewhere/a.txt", "not the run's");
    ASSERT_EQ(symlink(tree.Path("elsewhere").c_str(), tree.Path("run").c_str()), 0);
    const std::string text = TempTree::Read(journal);
    const std::size_t line =
        std::count(text.begin(), text.begin() + text.find("\nnew-base-id "), '\n') + 2;
    for (const bool foreign : {false, true}) {
        std::vector<std::string> args = {"--undo", journal, "--no-journal"};
        if (foreign) {
            args.push_back("--foreign-journal");
        }
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.Status, 2);
        EXPECT_EQ(r.Err, "plavun-cli: " + journal + ", riadok " + std::to_string(line) +
                             ": adresár " + tree.Path("run") +
                             " už nie je ten, v ktorom beh premenúval (je nahradený, presunutý "
                             "alebo je na jeho mieste odkaz); nič sa nevrátilo\n");
        EXPECT_TRUE(TempTree::Exists(tree.Path("elsewhere/a.txt")));
        EXPECT_FALSE(TempTree::Exists(tree.Path("elsewhere/á.txt")));
    }
}

} // namespace
} // namespace plavun::test
