// The command line as a whole: help, version, and the exit status of each kind of run.

#include "CliFixture.h"
#include "cli/OptionTable.h"

#include <gtest/gtest.h>

namespace plavun::test {
namespace {

// One run of the program and what it must give. The expected texts are beginnings, so a case can
// leave out the part of a message it does not care about.
struct CommandLineCase {
    std::string name;
    std::vector<std::string> args; // "@" is replaced by the fixture's root
    int status;
    std::string out; // expected at the start of standard output
    std::string err; // expected at the start of standard error, "@" the root
};

// GoogleTest finds this overload by the argument's type and prints the name in its messages, where
// it would otherwise dump the bytes of the struct.
void PrintTo(const CommandLineCase& c, std::ostream* os) {
    *os << c.name;
}

class CliCommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CliCommandLine, ExitStatusAndMessages) {
    const CommandLineCase& c = GetParam();
    TempTree tree;
    // Neither name has diacritics, so a run over the root finds nothing to list or rename.
    // file.txt also serves as the operand that is no directory.
    tree.File("file.txt");
    tree.File("plain.txt");
    std::vector<std::string> args;
    for (const std::string& arg : c.args) {
        // Only a leading "@" stands for the root: "@/missing" becomes a path below it, and "@"
        // alone the root itself.
        args.push_back(arg.starts_with("@") ? tree.Root() + arg.substr(1) : arg);
    }
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.Status, c.status);
    // When the output is shorter than expected, substr gives what there is and the comparison
    // fails with both texts shown, instead of throwing.
    EXPECT_EQ(r.Out.substr(0, c.out.size()), c.out);
    std::string err = c.err;
    // Here the "@" may stand anywhere, since messages carry the path in the middle, but only the
    // first one is replaced. An expected message can therefore name the root once.
    if (const std::size_t at = err.find('@'); at != std::string::npos) {
        err.replace(at, 1, tree.Root());
    }
    EXPECT_EQ(r.Err.substr(0, err.size()), err);
    // An empty beginning matches any output, so an empty expectation is checked a second time as
    // "nothing at all". This also holds help and version to a silent standard error, and failing
    // runs to a silent standard output.
    if (c.out.empty()) {
        EXPECT_EQ(r.Out, "");
    }
    if (c.err.empty()) {
        EXPECT_EQ(r.Err, "");
    }
}

// Starts with the line break that ends the message before it, so that cases can append it to a
// message's last word.
const std::string kTryHelp = "\nSkúste „plavun-cli --help“.\n";

// Status 0 goes with help, version and runs with nothing to do, 2 with a wrong command line or an
// unusable input. Some cases fix finer rules: -h wins over a missing directory; "-rjx" is read as
// -r and then -j with the value "x"; 0 and 257 are both refused as numbers of jobs; and a message
// spells the option as it was given, "-j" or "--jobs". The case's name becomes part of the test's
// name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliCommandLine,
    testing::Values(
        CommandLineCase{"Help", {"--help"}, 0, "Použitie: plavun-cli [VOĽBY] ADRESÁR\n", ""},
        CommandLineCase{"ShortHelp", {"-h", "@/missing"}, 0, "Použitie: plavun-cli", ""},
        CommandLineCase{"Version", {"--version"}, 0, "plavun-cli " PLAVUN_VERSION "\n", ""},
        CommandLineCase{"NothingToList", {"@"}, 0, "", ""},
        CommandLineCase{"NothingToRename", {"--rename", "-r", "@"}, 0, "", ""},
        CommandLineCase{
            "MissingDirectory", {"@/missing"}, 2, "", "plavun-cli: adresár @/missing neexistuje\n"},
        CommandLineCase{"AFileIsNoDirectory",
                        {"--rename", "@/file.txt"},
                        2,
                        "",
                        "plavun-cli: @/file.txt nie je adresár\n"},
        CommandLineCase{"EmptyDirectoryName", {""}, 2, "", "plavun-cli: adresár  neexistuje\n"},
        CommandLineCase{"UnknownCharset",
                        {"--legacy-charset", "no-such-code-page", "@"},
                        2,
                        "",
                        "plavun-cli: "},
        CommandLineCase{"JobsOutOfRange", {"-j", "0", "@"}, 2, "", "plavun-cli: voľba „-j“"},
        CommandLineCase{"JobsTooMany", {"--jobs=257", "@"}, 2, "", "plavun-cli: voľba „--jobs“"},
        CommandLineCase{"JobsNotANumber", {"-rjx", "@"}, 2, "", "plavun-cli: voľba „-j“"},
        CommandLineCase{"JobsOne", {"-j1", "@"}, 0, "", ""},
        CommandLineCase{"NoDirectory", {"-r"}, 2, "", "plavun-cli: chýba ADRESÁR" + kTryHelp},
        CommandLineCase{"TwoDirectories", {"@", "@"}, 2, "", "plavun-cli: priveľa argumentov"},
        CommandLineCase{"UnknownOption",
                        {"--bogus", "@"},
                        2,
                        "",
                        "plavun-cli: neznáma voľba „--bogus“" + kTryHelp},
        CommandLineCase{
            "UnknownShortOption", {"-rq", "@"}, 2, "", "plavun-cli: neznáma voľba „-q“"},
        CommandLineCase{"ListWithoutFile",
                        {"@", "--from-list"},
                        2,
                        "",
                        "plavun-cli: voľba „--from-list“ potrebuje názov súboru"},
        CommandLineCase{"UnreadableList",
                        {"--from-list", "@/missing.lst", "@"},
                        2,
                        "",
                        "plavun-cli: nemôžem čítať zoznam "}),
    [](const testing::TestParamInfo<CommandLineCase>& info) { return info.param.name; });

// Driven by the table itself, so an option added there without a line in the help fails here.
TEST(CliCommandLineHelp, NamesEveryOption) {
    const CliResult r = RunCli({"--help"});
    for (const cli::OptionSpec& option : cli::OptionTable()) {
        std::string names = cli::LongSpelling(option);
        // A zero character marks an option that has only a long name.
        if (option.Short != '\0') {
            names = cli::ShortSpelling(option) + ", " + names;
        }
        // The two spaces in front tie the match to the start of an entry's names. An option with
        // both names must show them together, short one first.
        EXPECT_NE(r.Out.find("  " + names), std::string::npos) << names;
    }
}

} // namespace
} // namespace plavun::test
