// The listing of plavun-cli is the check command's list, byte for byte and in order.

#include "CliFixture.h"
#include "rename/RenamePlan.h"

#include <gtest/gtest.h>

namespace plavun::test {
namespace {

// One combination of the three switches. The cases below are filled in by position, so the order
// recursive, files, dirs must stay as it is, or the cases would quietly change their meaning.
struct ListingCase {
    bool recursive, files, dirs;
};

// "RecursiveFilesDirs", "TopLevelFiles", "TopLevelNothing"...
std::string NameOf(const ListingCase& c) {
    // The suffixes keep the names of different combinations apart: {true, false, true} gives
    // "RecursiveDirs" and {true, false, false} gives "RecursiveNothing". GoogleTest needs
    // parameter names that are unique and made of letters, digits and underscores.
    std::string name = c.recursive ? "Recursive" : "TopLevel";
    name += c.files ? "Files" : "";
    name += c.dirs ? "Dirs" : "";
    return c.files || c.dirs ? name : name + "Nothing";
}
// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const ListingCase& c, std::ostream* os) {
    *os << NameOf(c);
}

class CliListing : public testing::TestWithParam<ListingCase> {
protected:
    void SetUp() override {
        // Diacritics stand in files, in directories, in hidden names and below "plain", whose own
        // name has none, so that a filter applied at the wrong level shows up as a difference.
        tree.File("Čaj.txt");
        tree.File("plain.txt");
        tree.File(".skrytý.txt");
        tree.Dir(".Skrytý");
        tree.File(".Skrytý/ž.txt");
        tree.Dir("Účty/Ďalší");
        tree.File("Účty/ň.txt");
        tree.File("Účty/plain.txt");
        tree.File("Účty/Ďalší/š.txt");
        tree.Dir("plain");
        tree.File("plain/é.txt");
        if constexpr (!paths::kWindows) { // names Windows cannot hold
            tree.File(kNewlineName);
            tree.File(kLegacyName);
        }
    }
    TempTree tree;
};

TEST_P(CliListing, IsTheCheckCommandsList) {
    const ListingCase& c = GetParam();
    std::vector<std::string> args;
    if (c.recursive) {
        args.push_back("-r");
    }
    // Files and directories are listed by default, so a false member adds a switch: {true, false,
    // true} runs "-r --no-files" and the root.
    if (!c.files) {
        args.push_back("--no-files");
    }
    if (!c.dirs) {
        args.push_back("--no-dirs");
    }
    args.push_back(tree.Root());
    const std::vector<std::string> expected =
        CheckListOf(tree.Root(), c.recursive, c.files, c.dirs);
    // Two empty lists would compare equal and prove nothing, so the expected list may be empty
    // only when both kinds are turned off.
    EXPECT_EQ(expected.empty(), !c.files && !c.dirs);

    // Added last so that the pop_back below takes off just this option and the second run is
    // otherwise the same.
    args.push_back("-0");
    const CliResult nul = RunCli(args);
    EXPECT_EQ(nul.Status, 0);
    EXPECT_EQ(nul.Err, "");
    EXPECT_EQ(SplitRecords(nul.Out, '\0'), expected);

    args.pop_back();
    const CliResult lines = RunCli(args);
    EXPECT_EQ(lines.Status, 0);
    // The whole text is compared instead of its split lines, because a name holding a newline
    // would split into two records.
    std::string joined;
    for (const std::string& path : expected) {
        joined += path + "\n";
    }
    EXPECT_EQ(lines.Out, joined);
}

// All eight combinations of the three switches, each once.
INSTANTIATE_TEST_SUITE_P(
    Options, CliListing,
    testing::Values(ListingCase{false, true, true}, ListingCase{true, true, true},
                    ListingCase{true, true, false}, ListingCase{true, false, true},
                    ListingCase{false, true, false}, ListingCase{false, false, true},
                    ListingCase{true, false, false}, ListingCase{false, false, false}),
    [](const testing::TestParamInfo<ListingCase>& info) { return NameOf(info.param); });

TEST(CliListingDirectory, ATrailingDelimiterAndADirectoryWithDiacritics) {
    TempTree tree;
    tree.Dir("Koreň/sub");
    tree.File("Koreň/plain.txt");
    tree.File("Koreň/sub/a.txt");
    const std::string root = tree.Path("Koreň");
    const CliResult plain = RunCli({"-r", "-0", root});
    const CliResult slash = RunCli({"-r", "-0", root + "/"});
    EXPECT_EQ(SplitRecords(plain.Out, '\0'), CheckListOf(root, true, true, true));
    // The three are "sub", "plain.txt" and "sub/a.txt": none has a diacritic of its own, but
    // "Koreň" stands in the path of each.
    EXPECT_EQ(SplitRecords(plain.Out, '\0').size(), 3u); // everything, the whole path counts
    EXPECT_EQ(slash.Out, plain.Out);
}

// A listing long enough to be printed in many pieces, by other threads than the scan's,
// is still the check command's list in its order; as JSON each record carries the new
// name, and one thread alone prints the same bytes.
TEST(CliListingStream, ManyEntriesComeInTheScansOrder) {
    TempTree tree;
    for (int d = 0; d < 40; ++d) {
        const std::string dir = "Účet " + std::to_string(d);
        tree.Dir(dir);
        for (int f = 0; f < 60; ++f) {
            tree.File(dir + paths::kSeparator + "čaj " + std::to_string(f) + ".txt");
        }
    }
    const std::vector<std::string> expected = CheckListOf(tree.Root(), true, true, true);
    // 40 directories and 40 × 60 = 2400 files, each with a diacritic in its own name.
    ASSERT_EQ(expected.size(), 2440u);
    const CliResult nul = RunCli({"-r", "-0", tree.Root()});
    EXPECT_EQ(nul.Status, 0);
    EXPECT_EQ(SplitRecords(nul.Out, '\0'), expected);
    EXPECT_EQ(RunCli({"-r", "-0", "-j", "1", tree.Root()}).Out, nul.Out);

    const CliResult json = RunCli({"-r", "--json", tree.Root()});
    EXPECT_EQ(json.Status, 0);
    const std::vector<std::string> lines = SplitRecords(json.Out, '\n');
    // Fatal, since the loop uses one index for both lists.
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto record = ParseJsonLine(lines[i]);
        // Fatal as well: once the order slips, almost every later record would fail too.
        ASSERT_EQ(record.at("old"), expected[i]);
        EXPECT_EQ(record.at("new"), rename::PlannedName(expected[i], rename::Order::Window));
        EXPECT_EQ(record.at("result"), "listed");
    }
    EXPECT_EQ(RunCli({"-r", "--json", "-j", "1", tree.Root()}).Out, json.Out);
}

} // namespace
} // namespace plavun::test
