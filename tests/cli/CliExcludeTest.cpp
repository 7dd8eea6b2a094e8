// --exclude: entries left out by the pattern of their name, a directory with everything
// in it, as find -prune does.

#include "CliFixture.h"

#include <gtest/gtest.h>

namespace plavun::test {
namespace {

// Holds names with diacritics inside directories whose own names have none, so a test can tell an
// excluded directory from one that merely needs no rename.
class CliExclude : public testing::Test {
protected:
    void SetUp() override {
        tree.Dir("build/objects");
        tree.File("build/objects/ž", "1");
        tree.Dir("node_modules/čaj");
        tree.File("node_modules/čaj/ň.js", "2");
        tree.Dir("Účty");
        tree.File("Účty/ř.txt", "3");
        tree.File("Účty/ž.tmp", "4");
        tree.File("š.txt", "5");
    }
    // Runs a recursive listing with the given options and returns the paths relative to the root,
    // with "/" on each platform and sorted, so that one expected list serves everywhere and the
    // order of reading does not matter.
    std::vector<std::string> Listed(std::vector<std::string> args) const {
        args.insert(args.begin(), "-r");
        args.push_back(tree.Root());
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.Status, 0) << r.Err;
        std::vector<std::string> paths = SplitRecords(r.Out, '\n');
        for (std::string& path : paths) {
            // The 1 is for the separator after the root.
            path = path.substr(tree.Root().size() + 1);
            for (char& c : path) {
                c = paths::IsSeparator(c) ? '/' : c;
            }
        }
        std::sort(paths.begin(), paths.end());
        return paths;
    }
    TempTree tree;
};

TEST_F(CliExclude, LeavesOutWhatMatchesAndAllBelowIt) {
    // The plain listing comes first as a baseline, showing that all entries missing below were
    // left out by a pattern.
    EXPECT_EQ(Listed({}), (std::vector<std::string>{"build/objects/ž", "node_modules/čaj",
                                                    "node_modules/čaj/ň.js", "Účty", "Účty/ř.txt",
                                                    "Účty/ž.tmp", "š.txt"}));
    // "build" matches only the top directory, yet build/objects/ž goes with it. The wildcards take
    // node_modules with its contents and the single file Účty/ž.tmp, and both ways of giving the
    // value are used.
    EXPECT_EQ(Listed({"--exclude", "build", "--exclude=node_*", "--exclude", "*.tmp"}),
              (std::vector<std::string>{"Účty", "Účty/ř.txt", "š.txt"}));
    // A pattern with diacritics, and one that names a directory deep down.
    EXPECT_EQ(Listed({"--exclude", "Účty", "--exclude", "čaj"}),
              (std::vector<std::string>{"build/objects/ž", "š.txt"}));
}

TEST_F(CliExclude, RenamesNothingItLeftOut) {
    // Children first lets one run rename both levels: Účty/ř.txt becomes Účty/r.txt, and then the
    // directory makes it Ucty/r.txt.
    const CliResult r = RunCli({"-r", "--children-first", "--rename", "--no-journal", "--exclude",
                                "build", "--exclude", "node_modules", tree.Root()});
    EXPECT_EQ(r.Status, 0) << r.Err;
    const auto after = Snapshot(tree.Root());
    EXPECT_EQ(after.count("build/objects/ž"), 1u);
    EXPECT_EQ(after.count("node_modules/čaj/ň.js"), 1u);
    EXPECT_EQ(after.count("Ucty/r.txt"), 1u);
    EXPECT_EQ(after.count("s.txt"), 1u);
}

// Patterns are matched against a single name, so one with a separator could match nothing. It is
// refused with status 2, as is an empty one, before anything is listed, and the message names the
// option.
TEST_F(CliExclude, APathOrNothingIsNoPattern) {
    for (const std::string& pattern :
         {std::string("Účty") + paths::kSeparator + "ř.txt", std::string()}) {
        const CliResult r = RunCli({"-r", "--exclude", pattern, tree.Root()});
        EXPECT_EQ(r.Status, 2);
        EXPECT_EQ(r.Out, "");
        EXPECT_NE(r.Err.find("--exclude"), std::string::npos) << r.Err;
    }
}

} // namespace
} // namespace plavun::test
