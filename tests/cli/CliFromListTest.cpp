// --from-list: only the listed paths are renamed, the list in the form the listing
// prints (newline or NUL), from a file or from standard input.

#include "CliFixture.h"

#include <gtest/gtest.h>

namespace plavun::test {
namespace {

struct ListForm {
    std::string name;
    bool nul;           // the list is NUL-separated
    bool nulOption;     // -0 is given
    bool standardInput; // the list comes as "-"
};

void PrintTo(const ListForm& c, std::ostream* os) {
    *os << c.name;
}

class CliFromList : public testing::TestWithParam<ListForm> {};

TEST_P(CliFromList, RenamesOnlyWhatItLists) {
    const ListForm& form = GetParam();
    TempTree tree;
    tree.Dir("data");
    tree.File("data/á.txt", "1");
    tree.File("data/é.txt", "2");
    tree.File("data/í.txt", "3");
    // A name no line of a list can hold; on Windows, whose names hold no newline, one
    // that lines can.
    const std::string special = paths::kWindows ? "riadok ľ.txt" : kNewlineName;
    tree.File("data/" + special, "4");
    const std::string data = tree.Path("data");

    // The list is what the listing printed, with some entries taken out.
    std::vector<std::string> listArgs = {data};
    if (form.nul) {
        listArgs.push_back("-0");
    }
    const CliResult listing = RunCli(listArgs);
    ASSERT_EQ(listing.Status, 0);
    std::string list;
    const char separator = form.nul ? '\0' : '\n';
    for (const std::string& path : SplitRecords(listing.Out, separator)) {
        const bool keep = path == tree.Path("data/á.txt") || path == tree.Path("data/" + special);
        if (keep && (form.nul || path.find('\n') == std::string::npos)) {
            list += path + separator;
        }
    }
    tree.File("list", list);

    std::vector<std::string> args = {"--rename", "--no-journal", "--from-list",
                                     form.standardInput ? "-" : tree.Path("list"), data};
    if (form.nulOption) {
        args.push_back("-0");
    }
    const CliResult r = RunCli(args, form.standardInput ? list : std::string());
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");

    std::map<std::string, std::string> expected = {
        {"a.txt", "1"},
        {"é.txt", "2"},
        {"í.txt", "3"},
        {form.nul || paths::kWindows ? "riadok l.txt" : kNewlineName, "4"}};
    EXPECT_EQ(Snapshot(data), expected);
}

INSTANTIATE_TEST_SUITE_P(Forms, CliFromList,
                         testing::Values(ListForm{"Lines", false, false, false},
                                         ListForm{"LinesFromStandardInput", false, false, true},
                                         ListForm{"Nul", true, true, false},
                                         ListForm{"NulWithoutTheOption", true, false, false},
                                         ListForm{"NulFromStandardInput", true, true, true}),
                         [](const testing::TestParamInfo<ListForm>& info) {
                             return info.param.name;
                         });

TEST(CliFromListPaths, APathTheCheckDidNotListIsToldAndTheRestIsDone) {
    TempTree tree;
    tree.File("á.txt", "1");
    tree.File("é.txt", "2");
    tree.File("plain.txt", "3");
    tree.File("list", tree.Path("á.txt") + "\n" + tree.Path("plain.txt") + "\n" +
                          tree.Path("gone.txt") + "\n");
    const CliResult r =
        RunCli({"--rename", "--no-journal", "--from-list=" + tree.Path("list"), tree.Root()});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err,
              "plavun-cli: cesta nie je medzi nájdenými položkami: " + tree.Path("plain.txt") +
                  "\nplavun-cli: cesta nie je medzi nájdenými položkami: " + tree.Path("gone.txt") +
                  "\n");
    EXPECT_TRUE(TempTree::Exists(tree.Path("a.txt")));
    EXPECT_TRUE(TempTree::Exists(tree.Path("é.txt")));
    EXPECT_TRUE(TempTree::Exists(tree.Path("plain.txt")));
}

TEST(CliFromListPaths, FiltersTheListingAndThePlanToo) {
    TempTree tree;
    tree.File("á.txt");
    tree.File("é.txt");
    tree.File("list", tree.Path("é.txt") + "\n");
    const std::string from = "--from-list=" + tree.Path("list");
    EXPECT_EQ(RunCli({from, tree.Root()}).Out, tree.Path("é.txt") + "\n");
    EXPECT_EQ(RunCli({"-n", from, tree.Root()}).Out,
              tree.Path("é.txt") + " -> " + tree.Path("e.txt") + "\n");
    EXPECT_TRUE(TempTree::Exists(tree.Path("é.txt")));
}

} // namespace
} // namespace plavun::test
