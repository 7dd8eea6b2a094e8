#include "cli/CliOptions.h"

#include <gtest/gtest.h>

namespace plavun::cli {
namespace {

TEST(CliOptions, NoOptionsListsTheDirectoryWithTheWindowsDefaults) {
    const ParseResult r = ParseCommandLine({"dir"});
    ASSERT_EQ(r.Error, "");
    const CliOptions& o = r.Options;
    EXPECT_EQ(o.Action, CliAction::Run);
    EXPECT_EQ(o.Directory, "dir");
    EXPECT_FALSE(o.Recursive);
    EXPECT_TRUE(o.CheckFiles);
    EXPECT_TRUE(o.CheckDirs);
    EXPECT_FALSE(o.Null || o.DryRun || o.Rename || o.ChildrenFirst || o.Json);
    EXPECT_FALSE(o.FromList.has_value());
}

TEST(CliOptions, EveryOptionInLongAndShortForms) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--recursive", "--null", "--dry-run", "--no-files", "--no-dirs", "--rename",
              "--children-first", "--json", "--from-list", "list", "dir"},
             {"-r0n", "--no-files", "dir", "--no-dirs", "--rename", "--children-first", "--json",
              "--from-list=list"},
         }) {
        const ParseResult r = ParseCommandLine(args);
        ASSERT_EQ(r.Error, "");
        const CliOptions& o = r.Options;
        EXPECT_TRUE(o.Recursive && o.Null && o.DryRun && o.Rename && o.ChildrenFirst && o.Json);
        EXPECT_FALSE(o.CheckFiles || o.CheckDirs);
        EXPECT_EQ(o.FromList, "list");
        EXPECT_EQ(o.Directory, "dir");
    }
}

TEST(CliOptions, JobsAndNameRules) {
    for (const auto& [args, threads] : std::vector<std::pair<std::vector<std::string>, unsigned>>{
             {{"dir"}, 0},
             {{"-j", "4", "dir"}, 4},
             {{"-j4", "dir"}, 4},
             {{"-rj", "12", "dir"}, 12},
             {{"--jobs=1", "dir"}, 1},
             {{"dir", "--jobs", "256"}, 256}}) {
        const ParseResult r = ParseCommandLine(args);
        ASSERT_EQ(r.Error, "") << args[0];
        EXPECT_EQ(r.Options.Threads, threads) << args[0];
        EXPECT_EQ(r.Options.Directory, "dir");
    }
    const ParseResult r = ParseCommandLine({"--portable", "--legacy-charset", "cp852", "dir"});
    ASSERT_EQ(r.Error, "");
    EXPECT_TRUE(r.Options.Portable);
    EXPECT_EQ(r.Options.LegacyCharset, "cp852");
    EXPECT_FALSE(ParseCommandLine({"dir"}).Options.Portable);
    EXPECT_NE(ParseCommandLine({"-j", "dir"}).Error, "");
    EXPECT_NE(ParseCommandLine({"dir", "--legacy-charset"}).Error, "");
}

TEST(CliOptions, DirectoryNamesThatLookLikeOptions) {
    EXPECT_EQ(ParseCommandLine({"--", "-r"}).Options.Directory, "-r");
    EXPECT_FALSE(ParseCommandLine({"--", "-r"}).Options.Recursive);
    EXPECT_EQ(ParseCommandLine({"-"}).Options.Directory, "-");
    EXPECT_EQ(ParseCommandLine({"--from-list", "-", "d"}).Options.FromList, "-");
    // An empty name is a directory that does not exist, not a bad command line.
    EXPECT_EQ(ParseCommandLine({""}).Error, "");
}

TEST(CliOptions, UndoTakesAJournalAndNoDirectory) {
    const ParseResult r = ParseCommandLine({"--undo", "j", "-n", "--journal=k"});
    ASSERT_EQ(r.Error, "");
    EXPECT_EQ(r.Options.Undo, "j");
    EXPECT_EQ(r.Options.Journal, "k");
    EXPECT_TRUE(r.Options.DryRun);
    EXPECT_TRUE(ParseCommandLine({"--rename", "--no-journal", "d"}).Options.NoJournal);
}

TEST(CliOptions, HelpAndVersionNeedNoDirectory) {
    EXPECT_EQ(ParseCommandLine({"--help"}).Options.Action, CliAction::Help);
    EXPECT_EQ(ParseCommandLine({"-h"}).Error, "");
    EXPECT_EQ(ParseCommandLine({"-V"}).Options.Action, CliAction::Version);
    EXPECT_EQ(ParseCommandLine({"--version", "--help"}).Options.Action, CliAction::Help);
}

TEST(CliOptions, BadCommandLines) {
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{}, "chýba ADRESÁR"},
        {{"-r"}, "chýba ADRESÁR"},
        {{"a", "b"}, "priveľa argumentov: „b“"},
        {{"--bogus", "d"}, "neznáma voľba „--bogus“"},
        {{"-rx", "d"}, "neznáma voľba „-x“"},
        {{"d", "--from-list"}, "voľba „--from-list“ potrebuje názov súboru"},
        {{"--rename=yes", "d"}, "voľba „--rename“ neberie hodnotu"},
        {{"--help", "--bogus"}, "neznáma voľba „--bogus“"},
        {{"--undo"}, "voľba „--undo“ potrebuje názov súboru"},
        {{"--undo", "j", "d"}, "voľba „--undo“ neberie ADRESÁR"},
        {{"--undo", "j", "--rename"}, "voľbu „--undo“ nemožno spojiť s „--rename“"},
        {{"--undo", "j", "--from-list", "l"}, "voľbu „--undo“ nemožno spojiť s „--from-list“"},
        {{"--journal", "j", "--no-journal", "d"}, "voľby „--journal“ a „--no-journal“ sa vylučujú"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseCommandLine(c.args).Error, c.error) << testing::PrintToString(c.args);
    }
}

} // namespace
} // namespace plavun::cli
