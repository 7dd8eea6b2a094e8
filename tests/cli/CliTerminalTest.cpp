// Standard output on a terminal: names in the display form, so that no byte of a name
// reaches the terminal as a control; to a pipe the same records stay exact bytes.

#include "CliFixture.h"

#include <gtest/gtest.h>

namespace plavun::test {
namespace {

// Names that would set the window title, colour the text, ring the bell, send a CSI as
// its one C1 byte (0x9B, a legacy byte) and reverse the text after them.
const std::vector<std::string> kHostileNames = {"ž\x1b]0;TITLE\x07.txt", "č\x1b[31mred.txt",
                                                "\x9b"
                                                "31m\xe8.txt",
                                                "faktúra\xe2\x80\xae"
                                                "gpj.exe",
                                                "tab\tdel\x7f\xc3\xa1.txt"};

// The bytes below 0x20 (but the pty's "\r\n" and the NUL that ends a record of -0),
// DEL, the C1 characters U+0080..U+009F and the direction controls (U+200E, U+200F,
// U+202A..U+202E, U+2066..U+2069) in `text` (UTF-8); the bytes 0x80..0xFF themselves
// when `ascii`.
std::string ControlsIn(const std::string& text, bool ascii) {
    std::string found;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool lineEnd = c == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        const bool c1 =
            c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xa0;
        const unsigned char c2 = i + 2 < text.size() ? static_cast<unsigned char>(text[i + 2]) : 0;
        const bool direction =
            c == 0xe2 && i + 2 < text.size() &&
            ((text[i + 1] == '\x80' && (c2 == 0x8e || c2 == 0x8f || (c2 >= 0xaa && c2 <= 0xae))) ||
             (text[i + 1] == '\x81' && c2 >= 0xa6 && c2 <= 0xa9));
        if ((c < 0x20 && c != '\n' && c != '\0' && !lineEnd) || c == 0x7f || c1 || direction ||
            (ascii && c >= 0x80)) {
            found += std::to_string(c) + " ";
        }
    }
    return found;
}

struct TerminalCase {
    std::string name;
    std::string locale;
    std::vector<std::string> args; // before the directory
    bool ascii;                    // the terminal's character set is not UTF-8
    char end = '\n';               // what ends a record
};

void PrintTo(const TerminalCase& c, std::ostream* os) {
    *os << c.name;
}

class CliTerminal : public testing::TestWithParam<TerminalCase> {};

TEST_P(CliTerminal, NoControlByteOfANameReachesIt) {
    PLAVUN_SKIP_ON_WINDOWS("a pseudo-terminal and names with control characters");
    const TerminalCase& c = GetParam();
    TempTree tree;
    for (const std::string& name : kHostileNames) {
        tree.File(name);
    }
    tree.File("č.txt");
    tree.File("c.txt"); // a failure message too
    std::vector<std::string> args = c.args;
    args.push_back(tree.Root());
    const CliResult r = RunCliOnTerminal(args, {"LC_ALL=" + c.locale});
    EXPECT_EQ(ControlsIn(r.Out, c.ascii), "") << r.Out;
    EXPECT_NE(r.Out.find("TITLE"), std::string::npos) << r.Out; // the names are there
    // Every entry on a line of its own: the listing, the plan, or five renames and the
    // failure of č.txt.
    EXPECT_EQ(std::count(r.Out.begin(), r.Out.end(), c.end), 6) << r.Out;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CliTerminal,
    testing::Values(TerminalCase{"ListingUtf8", "C.UTF-8", {}, false},
                    TerminalCase{"ListingAscii", "C", {}, true},
                    TerminalCase{"DryRunUtf8", "C.UTF-8", {"-n"}, false},
                    TerminalCase{"RenameUtf8", "C.UTF-8", {"--rename", "--no-journal"}, false},
                    TerminalCase{"JsonListingUtf8", "C.UTF-8", {"--json"}, false},
                    TerminalCase{"JsonDryRunUtf8", "C.UTF-8", {"--json", "-n"}, false},
                    TerminalCase{"NulListingUtf8", "C.UTF-8", {"-0"}, false, '\0'},
                    TerminalCase{"NulDryRunUtf8", "C.UTF-8", {"-0", "-n"}, false, '\0'},
                    TerminalCase{"NulListingAscii", "C", {"-0"}, true, '\0'}),
    [](const testing::TestParamInfo<TerminalCase>& info) { return info.param.name; });

TEST(CliTerminalForm, ShowsTheDisplayFormThere) {
    PLAVUN_SKIP_ON_WINDOWS("a pseudo-terminal and names with control characters");
    TempTree tree;
    tree.File("ž\x1b[31m.txt");
    const CliResult r = RunCliOnTerminal({tree.Root()}, {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(r.Out, tree.Path("ž‹U+001B›[31m.txt") + "\r\n");
    const CliResult ascii = RunCliOnTerminal({tree.Root()}, {"LC_ALL=C"});
    EXPECT_EQ(ascii.Out, tree.Path("??U+001B?[31m.txt") + "\r\n");
}

} // namespace
} // namespace plavun::test
