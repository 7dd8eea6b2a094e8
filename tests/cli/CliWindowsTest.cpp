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
    // CR LF ends a line as LF does; the "\x1a" line names no entry.
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_EQ(r.Err, "plavun-cli: cesta nie je medzi nájdenými položkami: ‹U+001A›\n");
    EXPECT_EQ(Snapshot(tree.Root()), (Tree{{"a.txt", "1"}, {"e.txt", "2"}, {"í.txt", "3"}}));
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

// A drive alone ("C:") or a path relative to a drive ("C:Účty") is read against that
// drive's current directory, as cmd.exe's `cd /d C:\...\Účty` leaves it, never as the
// drive's root. On the working directory's drive that is the working directory, and the
// run is that of "." (or "Účty"): the listing, the plan in the window's order and the
// renames are those of the current directory. Another drive's current directory is the
// one the environment keeps for it ("=C:"), and the paths are whole.
TEST(CliWindowsPaths, ADriveRelativeDirectoryIsTheDrivesCurrentOne) {
    TempTree tree;
    tree.Dir("Účty/Ďalší");
    tree.File("Účty/ž.txt", "1");
    tree.File("Účty/Ďalší/ň.txt", "2");
    ASSERT_EQ(tree.Root()[1], ':') << tree.Root();
    const std::string drive = tree.Root().substr(0, 2);
    const std::string here = tree.Path("Účty");
    const std::vector<std::string> listed = CheckListOf(here, true, true, true);
    ASSERT_EQ(listed.size(), 3u);
    // The same paths below `from` instead of below the directory.
    const auto below = [&](const std::string& from) {
        std::vector<std::string> paths;
        for (const std::string& path : listed) {
            paths.push_back(from + path.substr(here.size()));
        }
        return paths;
    };

    const CliResult r = RunCliIn(here, {"-r", "-0", drive});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(SplitRecords(r.Out, '\0'), below("."));
    const CliResult inside = RunCliIn(tree.Root(), {"-r", "-0", drive + "Účty"});
    EXPECT_EQ(inside.Status, 0) << inside.Err;
    EXPECT_EQ(SplitRecords(inside.Out, '\0'), below("Účty"));

    // The working directory on another drive (Wine's Z:, the file system's root).
    const std::string elsewhere = drive == "Z:" ? std::string("C:\\") : std::string("Z:\\");
    const std::vector<std::string> current = {"=" + drive + "=" + here};
    const CliResult other = RunCliIn(elsewhere, {"-r", "-0", drive}, current);
    EXPECT_EQ(other.Status, 0) << other.Err;
    EXPECT_EQ(SplitRecords(other.Out, '\0'), listed);

    // The window's order makes plain what lies below the directory, as for ".".
    const CliResult plan = RunCliIn(here, {"-n", "--json", drive});
    EXPECT_EQ(plan.Status, 0) << plan.Err;
    EXPECT_EQ(JsonByOld(plan.Out)[".\\ž.txt"]["result"], "ok") << plan.Out;
    const CliResult renamed =
        RunCliIn(here, {"-r", "--children-first", "--rename", "--no-journal", drive});
    EXPECT_EQ(renamed.Status, 0) << renamed.Err;
    EXPECT_EQ(Snapshot(here), (Tree{{"z.txt", "1"}, {"Dalsi", "<dir>"}, {"Dalsi/n.txt", "2"}}));
}

// A folder named with a wildcard, as cmd.exe users write one (`C:\Data\M*`), or with a
// character Windows names may not hold: told in words why Windows will not have it.
TEST(CliWindowsReasons, AWildcardOrANameWindowsRefusesIsToldInWords) {
    TempTree tree;
    tree.Dir("Máj");
    for (const std::string name : {"M*", "M?j", "M<j>"}) {
        const std::string path = tree.Path(name);
        const CliResult r = RunCli({"-r", path});
        EXPECT_EQ(r.Status, 2) << name;
        EXPECT_EQ(r.Err, "plavun-cli: nemôžem otvoriť adresár " + path +
                             ": takýto názov alebo cestu systém neprijme (zástupný znak * či ?, "
                             "alebo znak či tvar, ktorý Windows v názve nedovolí)\n")
            << name;
        EXPECT_EQ(r.Out, "");
    }
}

} // namespace
} // namespace plavun::test
