/*
 * Checks how ParseCommandLine turns arguments into CliOptions or a Slovak error text, and that the
 * option table it is compared with is consistent. The CliOptions tests give fixed command lines
 * and literal results. The CliOptionTable tests walk OptionTable() instead, so a new row is tested
 * without a new case: they build its spellings, parse them and compare the result with what the
 * row's own Set makes of default options. An empty Error means success.
 */
#include "cli/CliOptions.h"
#include "cli/OptionTable.h"

#include <set>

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
    // A switch added to CliOptions that is off by default belongs in this chain; a failure here
    // does not say which one was on.
    EXPECT_FALSE(o.Null || o.DryRun || o.Rename || o.ChildrenFirst || o.Json);
    EXPECT_FALSE(o.FromList.has_value());
}

TEST(CliOptions, EveryOptionInLongAndShortForms) {
    // Both lines must give the same options. The second packs -r, -0 and -n into one argument,
    // puts the directory between options and joins the list's name with "=" instead of giving it
    // as the next argument.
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
        // These two are true by default, and the --no- options clear them.
        EXPECT_FALSE(o.CheckFiles || o.CheckDirs);
        EXPECT_EQ(o.FromList, "list");
        EXPECT_EQ(o.Directory, "dir");
    }
}

TEST(CliOptions, JobsAndNameRules) {
    // Without the option Threads stays 0. A letter that takes a value uses the rest of its
    // argument, as in "-j4", or the next argument when it ends its group, as in "-rj" "12".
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
    // Here "dir" stands where the number should be; only the presence of an error is checked, not
    // its wording.
    EXPECT_NE(ParseCommandLine({"-j", "dir"}).Error, "");
    EXPECT_NE(ParseCommandLine({"dir", "--legacy-charset"}).Error, "");
}

TEST(CliOptions, DirectoryNamesThatLookLikeOptions) {
    // After "--" an argument is a directory even when it spells an option, so Recursive must stay
    // false as well.
    EXPECT_EQ(ParseCommandLine({"--", "-r"}).Options.Directory, "-r");
    EXPECT_FALSE(ParseCommandLine({"--", "-r"}).Options.Recursive);
    // A lone "-" is an operand and may also be an option's value, although it starts like an
    // option.
    EXPECT_EQ(ParseCommandLine({"-"}).Options.Directory, "-");
    EXPECT_EQ(ParseCommandLine({"--from-list", "-", "d"}).Options.FromList, "-");
    // An empty name is a directory that does not exist, not a bad command line.
    EXPECT_EQ(ParseCommandLine({""}).Error, "");
}

// The journal's name takes the place of the directory, so the line is complete without one; -n and
// --journal may still go with --undo.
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
    // When both are given, the later --help decides the action.
    EXPECT_EQ(ParseCommandLine({"--version", "--help"}).Options.Action, CliAction::Help);
}

// The texts are compared exactly. A message names just the part at fault: "-rx" is reported as
// "-x" because r is known, and "--bogus=yes" without its value. --help does not hide an unknown
// option after it.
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
        {{"--bogus=yes", "d"}, "neznáma voľba „--bogus“"},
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

// A value the option takes, by its kind.
// A value each row takes that is not its default.
std::string ValidValue(const OptionSpec& option) {
    // back() needs a Choice row to have at least one suggestion, and the last one must differ from
    // the default, or the comparison with default options in the spelling test fails.
    if (option.Kind == ValueKind::Choice) {
        return std::string(option.Suggestions.back());
    }
    // "3" differs from the default thread count of 0, and "x" from an empty text.
    return option.Kind == ValueKind::Count ? "3" : "x";
}

TEST(CliOptionTable, EveryOptionHasOneRowAndNamesOfItsOwn) {
    std::set<OptionId> ids;
    std::set<std::string_view> longs;
    std::set<char> shorts;
    for (const OptionSpec& option : OptionTable()) {
        // insert reports false in second when the value was already there, which catches a
        // duplicate id; the names below are checked the same way.
        EXPECT_TRUE(ids.insert(option.Id).second) << option.Long;
        EXPECT_TRUE(longs.insert(option.Long).second) << option.Long;
        // The name is kept without its dashes, and "=" in it could not be told from the one that
        // starts a value, as in "--jobs=1".
        EXPECT_FALSE(option.Long.empty() || option.Long.starts_with("-") ||
                     option.Long.find('=') != std::string_view::npos)
            << option.Long;
        // '\0' means that there is no short form, so many rows may share it.
        if (option.Short != '\0') {
            EXPECT_TRUE(shorts.insert(option.Short).second) << option.Long;
            // A letter '-' would be spelled "--", which ends the options.
            EXPECT_NE(option.Short, '-') << option.Long;
        }
        // Value and Needs must be empty for a plain switch and filled for an option with a value;
        // Needs ends the message about a missing value.
        EXPECT_EQ(option.Kind == ValueKind::None, option.Value.empty()) << option.Long;
        EXPECT_EQ(option.Kind == ValueKind::None, option.Needs.empty()) << option.Long;
        EXPECT_FALSE(option.Help.empty()) << option.Long;
        EXPECT_NE(option.Set, nullptr) << option.Long;
        // Addresses are compared, so Option must return the table's own row and not an equal copy.
        EXPECT_EQ(&Option(option.Id), &option) << option.Long;
    }
    // With the ids unique, this count shows that no id lacks a row. It relies on the ids running
    // from zero without gaps and on Version being the last of them; an id put after Version would
    // upset it.
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(OptionId::Version) + 1);
}

TEST(CliOptionTable, EveryRowIsReadInEachOfItsSpellings) {
    for (const OptionSpec& option : OptionTable()) {
        const std::string value = ValidValue(option);
        // --undo takes no directory.
        const std::vector<std::string> operand = option.Id == OptionId::Undo
                                                     ? std::vector<std::string>{}
                                                     : std::vector<std::string>{"dir"};
        // Takes its arguments by value because it appends the directory, or nothing for --undo,
        // before returning them.
        const auto line = [&](std::vector<std::string> args) {
            args.insert(args.end(), operand.begin(), operand.end());
            return args;
        };
        std::vector<std::vector<std::string>> spellings;
        const bool takesValue = option.Kind != ValueKind::None;
        if (takesValue) {
            spellings.push_back(line({LongSpelling(option), value}));
            spellings.push_back(line({LongSpelling(option) + "=" + value}));
            // The option comes last here, so no argument is left that could serve as its value.
            EXPECT_EQ(ParseCommandLine({"dir", LongSpelling(option)}).Error,
                      "voľba „" + LongSpelling(option) + "“ potrebuje " +
                          std::string(Translated(option.Needs)));
        } else {
            spellings.push_back(line({LongSpelling(option)}));
            // The opposite error: a switch must refuse a value and not ignore it.
            EXPECT_EQ(ParseCommandLine({LongSpelling(option) + "=x", "dir"}).Error,
                      "voľba „" + LongSpelling(option) + "“ neberie hodnotu");
        }
        if (option.Short != '\0') {
            // The value is joined to the letter, as in "-j4"; a switch is its letter alone.
            spellings.push_back(line({ShortSpelling(option) + (takesValue ? value : "")}));
        }
        for (const std::vector<std::string>& args : spellings) {
            const ParseResult r = ParseCommandLine(args);
            EXPECT_EQ(r.Error, "") << args[0];
            // What the row's setter makes of the defaults, and not the defaults.
            CliOptions expected;
            expected.Directory = operand.empty() ? "" : "dir";
            // Set changes expected and returns an error text, so it must run before the comparison
            // that follows. The directory is filled in by hand above because it is an operand and
            // no row sets it.
            EXPECT_EQ(option.Set(expected, args[0], value), "");
            EXPECT_TRUE(r.Options == expected) << args[0];
            // Without this second comparison a setter that does nothing would pass, since both
            // sides above would be plain defaults.
            CliOptions defaults;
            defaults.Directory = expected.Directory;
            EXPECT_FALSE(r.Options == defaults) << args[0];
        }
    }
}

TEST(CliOptionTable, HelpTextsNameOnlyOptionsOfTheTable) {
    for (const OptionSpec& option : OptionTable()) {
        const std::string help = ExpandHelp(option.Help, option.Refs, "default");
        EXPECT_EQ(help.find('%'), std::string::npos) << option.Long;
        for (const OptionRef& ref : option.Refs) {
            if (ref.Spelling == OptionRef::Form::Short) {
                // A help text that refers to a short form needs an option that has one.
                EXPECT_NE(Option(ref.Id).Short, '\0') << option.Long;
            }
        }
        // "%0" only where the row says what stands there.
        EXPECT_EQ(option.Help.find("%0") != std::string_view::npos, option.Default != nullptr)
            << option.Long;
    }
    const OptionRef refs[] = {LongOf(OptionId::DryRun), ShortOf(OptionId::DryRun)};
    // "%1" and "%2" take the first and second reference, "%0" the default and "%%" gives one
    // percent sign. "%9" has no reference and vanishes, which leaves two spaces, and a percent
    // sign at the end stays.
    EXPECT_EQ(ExpandHelp("%1 %2 %0 %% %9 5%", refs, "X"), "--dry-run -n X %  5%");
}

} // namespace
} // namespace plavun::cli
