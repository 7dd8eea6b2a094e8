// What the option table gives beyond the parser: the manual pages (English and Slovak)
// held to it, and the shell completion scripts the build made from it, run in the
// shells themselves.

#include "cli/OptionDocs.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace plavun::cli {
namespace {

using test::TempTree;

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The lines of a manual page's section (after its .SH line, up to the next .SH).
std::vector<std::string> SectionLines(const std::string& page, const std::string& title) {
    std::vector<std::string> lines;
    std::istringstream in(page);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(".SH ")) {
            inside = line == ".SH " + title;
        } else if (inside) {
            lines.push_back(line);
        }
    }
    return lines;
}

// A committed page, as the package installs it: the English one and its Slovak
// translation, each with its section titles (the synopsis's and the options') and the
// option table's texts in its language.
struct ManPage {
    const char* Name;
    std::string Path;
    std::string Synopsis;
    std::string Options;
    TextReader Text;
};

void PrintTo(const ManPage& page, std::ostream* os) {
    *os << page.Path;
}

class CliManPage : public testing::TestWithParam<ManPage> {
protected:
    const std::string page_ = ReadFile(GetParam().Path);
};

TEST_P(CliManPage, SynopsisIsTheUsageOfTheTable) {
    ASSERT_FALSE(page_.empty()) << GetParam().Path;
    std::string synopsis;
    for (const std::string& line : SectionLines(page_, GetParam().Synopsis)) {
        synopsis += line + "\n";
    }
    EXPECT_EQ(synopsis, ManSynopsis(GetParam().Text));
}

// One entry for each option of the table, in the table's order (the order of --help),
// each headed by the option's names and value; nothing else in the section.
TEST_P(CliManPage, OptionsAreTheTablesInItsOrder) {
    std::vector<std::string> headings;
    const std::vector<std::string> lines = SectionLines(page_, GetParam().Options);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] == ".TP") {
            headings.push_back(lines[i + 1]);
        }
    }
    std::vector<std::string> expected;
    for (const OptionSpec& option : OptionTable()) {
        expected.push_back(ManHeading(option, GetParam().Text));
    }
    EXPECT_EQ(headings, expected) << "each option of the table wants its entry in "
                                  << GetParam().Path << ", headed by the line shown";
}

// The tests run with the Slovak catalogue (SlovakMessages*.cpp): Translated gives the
// Slovak page's words.
INSTANTIATE_TEST_SUITE_P(Pages, CliManPage,
                         testing::Values(ManPage{"English", PLAVUN_MAN_PAGES "/plavun-cli.1",
                                                 "SYNOPSIS", "OPTIONS", &AsWritten},
                                         ManPage{"Slovak", PLAVUN_MAN_PAGES "/sk/plavun-cli.1",
                                                 "POUŽITIE", "VOĽBY", &Translated}),
                         [](const testing::TestParamInfo<ManPage>& info) {
                             return std::string(info.param.Name);
                         });

TEST(CliManHeading, ShowsNamesAndValueInRoff) {
    EXPECT_EQ(ManHeading(Option(OptionId::Recursive)), R"(.BR \-r ", " \-\-recursive)");
    EXPECT_EQ(ManHeading(Option(OptionId::NoFiles)), R"(.B \-\-no\-files)");
    EXPECT_EQ(ManHeading(Option(OptionId::FromList)), R"(.BI \-\-from\-list " SÚBOR")");
    EXPECT_EQ(ManHeading(Option(OptionId::FromList), &AsWritten), R"(.BI \-\-from\-list " FILE")");
    EXPECT_EQ(ManHeading(Option(OptionId::Jobs)), R"(.BR \-j ", " \-\-jobs " \fIN\fR")");
}

// Runs `script` in bash and gives what it printed.
std::string Bash(const TempTree& tree, const std::string& script) {
    tree.File("script.sh", script);
    const std::string out = tree.Path("out");
    const std::string command =
        "cd '" + tree.Root() + "' && bash --norc --noprofile script.sh >out 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << ReadFile(out);
    return ReadFile(out);
}

// What bash-completion offers for the command line `line` (the cursor at its end), in
// the folder `tree`, one word a line.
std::string Complete(const TempTree& tree, const std::string& line) {
    const std::string library = "/usr/share/bash-completion/bash_completion";
    EXPECT_TRUE(TempTree::Exists(library)) << "bash-completion is not installed (scripts/setup "
                                              "installs it)";
    // No completion of the user's own is read.
    return Bash(tree, "BASH_COMPLETION_USER_FILE=/dev/null\n"
                      "source " +
                          library +
                          "\n"
                          "source '" PLAVUN_BASH_COMPLETION "'\n"
                          "COMP_LINE='" +
                          line +
                          "'\n"
                          "COMP_POINT=${#COMP_LINE}\n"
                          "read -r -a COMP_WORDS <<<\"$COMP_LINE\"\n"
                          "[[ $COMP_LINE == *' ' ]] && COMP_WORDS+=('')\n"
                          "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                          "_plavun_cli plavun-cli \"${COMP_WORDS[COMP_CWORD]}\" "
                          "\"${COMP_WORDS[COMP_CWORD-1]}\"\n"
                          "printf '%s\\n' \"${COMPREPLY[@]}\" | sort\n");
}

TEST(CliBashCompletion, CompletesAnOptionsName) {
    TempTree tree;
    EXPECT_EQ(Complete(tree, "plavun-cli --le"), "--legacy-charset\n");
    EXPECT_EQ(Complete(tree, "plavun-cli -r --children"), "--children-first\n");
}

TEST(CliBashCompletion, OffersEveryOptionOfTheTable) {
    TempTree tree;
    const std::string offered = Complete(tree, "plavun-cli -");
    for (const OptionSpec& option : OptionTable()) {
        EXPECT_NE(offered.find(LongSpelling(option) + "\n"), std::string::npos) << option.Long;
        if (option.Short != '\0') {
            EXPECT_NE(offered.find(ShortSpelling(option) + "\n"), std::string::npos) << option.Long;
        }
    }
}

TEST(CliBashCompletion, CompletesValuesByTheirKind) {
    TempTree tree;
    tree.File("zoznam.txt");
    tree.Dir("Účty");
    // A file for a file's name, whichever way the value is given.
    EXPECT_EQ(Complete(tree, "plavun-cli --from-list zo"), "zoznam.txt\n");
    EXPECT_EQ(Complete(tree, "plavun-cli --journal=zo"), "zoznam.txt\n");
    // The code pages the help names.
    EXPECT_EQ(Complete(tree, "plavun-cli --legacy-charset "), "cp852\niso-8859-2\nwindows-1250\n");
    // Nothing for a number.
    EXPECT_EQ(Complete(tree, "plavun-cli -j "), "\n");
    // Only directories for the one operand, and no option after "--".
    EXPECT_EQ(Complete(tree, "plavun-cli -r "), "Účty\n");
    EXPECT_EQ(Complete(tree, "plavun-cli -- -"), "\n");
}

TEST(CliZshCompletion, IsAFunctionZshReads) {
    const std::string script = ReadFile(PLAVUN_ZSH_COMPLETION);
    EXPECT_TRUE(script.starts_with("#compdef plavun-cli\n"));
    if (std::system("command -v zsh >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "zsh is not installed";
    }
    EXPECT_EQ(std::system("zsh -n '" PLAVUN_ZSH_COMPLETION "'"), 0);
}

} // namespace
} // namespace plavun::cli
