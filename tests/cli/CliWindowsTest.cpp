// plavun-cli at the boundaries Windows draws: arguments as UTF-16, standard streams in
// binary mode, the journal under %LOCALAPPDATA%. Standard output is a pipe here, as
// under Wine in CI, where no console is attached; the console's own path (UTF-16
// through WriteConsoleW, the progress line in virtual-terminal mode) needs a real
// console and is not tested here: a console Wine makes without a terminal behind it
// (AllocConsole, no display) answers no GetConsoleMode.

#include "CliFixture.h"
#include "rename/Journal.h"
#include "win32/Wide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace plavun::test {
namespace {

using Tree = std::map<std::string, std::string>;

// Letters of the Slovak alphabet and Cyrillic ones, which no ANSI code page holds
// together (in 1250 the narrow arguments would carry "??????" for the Cyrillic).
const std::string kMixed = "Привет Účty";

TEST(CliWindowsArguments, SlovakAndCyrillicLettersArriveIntact) {
    TempTree tree;
    tree.Dir(kMixed);
    tree.File(kMixed + "/ž.txt", "1");
    tree.File(kMixed + "/Ёлка.txt", "2");
    const std::string directory = tree.Path(kMixed);
    const CliResult r = RunCli({"-0", directory});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(SplitRecords(r.Out, '\0'), CheckListOf(directory, false, true, true));
    ASSERT_EQ(SplitRecords(r.Out, '\0').size(), 2u) << r.Out;
    EXPECT_NE(r.Out.find(kMixed), std::string::npos) << r.Out;

    // And the renames reach the names the arguments gave.
    const CliResult renamed = RunCli({"--children-first", "--rename", "--no-journal", directory});
    EXPECT_EQ(renamed.Status, 0) << renamed.Err;
    EXPECT_EQ(Snapshot(directory), (Tree{{"z.txt", "1"}, {"Elka.txt", "2"}}));
}

// Blanks and a trailing backslash: the command line's quoting, read back by the C
// library, gives the argument as it was.
TEST(CliWindowsArguments, BlanksAndATrailingBackslashArriveIntact) {
    TempTree tree;
    tree.Dir("Koreň a  b/sub");
    tree.File("Koreň a  b/sub/ž.txt");
    const std::string root = tree.Path("Koreň a  b");
    const CliResult plain = RunCli({"-r", "-0", root});
    const CliResult slash = RunCli({"-r", "-0", root + "\\"});
    EXPECT_EQ(plain.Status, 0) << plain.Err;
    EXPECT_EQ(SplitRecords(plain.Out, '\0'), CheckListOf(root, true, true, true));
    EXPECT_EQ(SplitRecords(plain.Out, '\0').size(), 2u) << plain.Out;
    EXPECT_EQ(slash.Status, 0) << slash.Err;
    EXPECT_EQ(slash.Out, plain.Out);
}

TEST(CliWindowsArguments, AnUnpairedSurrogateIsRefusedNotMangled) {
    TempTree tree;
    tree.File("ž.txt");
    const std::wstring root = *utf16::WideFromUtf8(tree.Root());
    const CliResult r = RunCliWide({L"--rename", root + L"\\\xD800x"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err, "plavun-cli: argument 2 nie je platný text (osamotená náhradná jednotka "
                     "UTF-16); nič sa nevykonalo\n");
    EXPECT_EQ(r.Out, "");
    EXPECT_TRUE(TempTree::Exists(tree.Path("ž.txt")));
}

TEST(CliWindowsStreams, APipeGetsUtf8BytesWithLineFeeds) {
    TempTree tree;
    tree.File("ž.txt");
    tree.File("Ďalší.txt");
    const CliResult r = RunCli({"-n", tree.Root()});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out.find('\r'), std::string::npos) << r.Out;
    EXPECT_EQ(std::count(r.Out.begin(), r.Out.end(), '\n'), 2);
    // "ž" as UTF-8, not in code page 1250 (0x9E).
    EXPECT_NE(r.Out.find(tree.Path("ž.txt") + " -> " + tree.Path("z.txt") + "\n"),
              std::string::npos)
        << r.Out;
    EXPECT_NE(r.Out.find("\xc5\xbe"), std::string::npos);
    // Standard error too.
    const CliResult missing = RunCli({tree.Path("chýba")});
    EXPECT_EQ(missing.Err, "plavun-cli: adresár " + tree.Path("chýba") + " neexistuje\n");
}

TEST(CliWindowsStreams, AControlZInAListOnStandardInputIsNotItsEnd) {
    TempTree tree;
    tree.File("á.txt", "1");
    tree.File("é.txt", "2");
    tree.File("í.txt", "3");
    // In text mode the C library would end the input at the ^Z, before é.txt.
    const std::string list = tree.Path("á.txt") + "\r\n\x1a\n" + tree.Path("é.txt") + "\n";
    const CliResult r = RunCli({"--rename", "--no-journal", "--from-list", "-", tree.Root()}, list);
    // The list's lines are taken as they are: "...á.txt\r" and "\x1a" name no entry.
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_EQ(LinesStarting(r.Err, "plavun-cli: cesta nie je medzi nájdenými položkami: "), 2u)
        << r.Err;
    EXPECT_EQ(Snapshot(tree.Root()), (Tree{{"á.txt", "1"}, {"e.txt", "2"}, {"í.txt", "3"}}));
}

TEST(CliWindowsJournal, LandsUnderLocalAppDataAndUndoPutsTheNamesBack) {
    TempTree tree;
    TempTree local;
    tree.Dir("Účty");
    tree.File("Účty/ž.txt", "1");
    tree.File("ô.txt", "2");
    const Tree before = Snapshot(tree.Root());
    const CliResult r = RunCli({"-r", "--children-first", "--rename", tree.Root()}, {},
                               {"LOCALAPPDATA=" + local.Root()});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(Snapshot(tree.Root()),
              (Tree{{"Ucty", "<dir>"}, {"Ucty/z.txt", "1"}, {"o.txt", "2"}}));
    const std::filesystem::path folder = FsPath(local.Path("plavun"));
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << r.Err;
    const std::string journal = Utf8(std::filesystem::directory_iterator(folder)->path());
    EXPECT_TRUE(journal.ends_with(".journal")) << journal;
    EXPECT_EQ(r.Err, "plavun-cli: denník premenovaní: " + journal +
                         " (vrátiť ich: plavun-cli --undo " + journal + ")\n");
    // The journal holds the paths with their drive, in UTF-8.
    const std::string text = TempTree::Read(journal);
    EXPECT_EQ(LinesStarting(text, "done "), 3u) << text;
    EXPECT_NE(text.find("Účty"), std::string::npos) << text;

    // Undone under the same LOCALAPPDATA, whose key wrote it.
    const CliResult undo =
        RunCli({"--undo", journal, "--no-journal"}, {}, {"LOCALAPPDATA=" + local.Root()});
    EXPECT_EQ(undo.Status, 0) << undo.Err;
    EXPECT_EQ(Snapshot(tree.Root()), before);
}

// A directory named relative to the working directory's drive ("C:dir") or to its
// root ("\dir") ends up in the journal with the whole path, so that the undo works
// from anywhere.
TEST(CliWindowsJournal, ADriveOrRootRelativeDirectoryIsUndoneFromAnywhere) {
    for (const bool driveRelative : {true, false}) {
        TempTree tree;
        TempTree state;
        tree.Dir("Účty");
        tree.File("Účty/ž.txt", "1");
        const Tree before = Snapshot(tree.Root());
        const std::string journal = state.Path("j");
        ASSERT_EQ(tree.Root()[1], ':') << tree.Root();
        const std::string directory =
            driveRelative ? tree.Root().substr(0, 2) + "Účty" // "C:Účty", C the cwd's drive
                          : tree.Root().substr(2) + "\\Účty"; // "\users\...\Účty"
        const CliResult r = RunCliIn(
            tree.Root(), {"-r", "--children-first", "--rename", "--journal", journal, directory});
        EXPECT_EQ(r.Status, 0) << directory << ": " << r.Err;
        const std::string text = TempTree::Read(journal);
        EXPECT_NE(text.find("old-base " + rename::QuotePath(tree.Root() + "\\Účty")),
                  std::string::npos)
            << text;
        EXPECT_EQ(RunCliIn(state.Root(), {"--undo", journal, "--no-journal"}).Status, 0)
            << directory;
        EXPECT_EQ(Snapshot(tree.Root()), before) << directory;
    }
}

} // namespace
} // namespace plavun::test
