// Links told, with the symbolic links only POSIX systems make here: relative ones that
// move with their directory, ones to files, ones that dangled already.

#include "CliFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace plavun::test {
namespace {

class CliLinksPosix : public testing::Test {
protected:
    void SetUp() override {
        tree.Dir("Účty");
        tree.File("Účty/č.txt", "1");
        tree.File("Účty/b.txt", "2");
        Link("Účty/č.txt", "k-file");           // breaks: its file is renamed
        Link(tree.Path("Účty/b.txt"), "k-abs"); // breaks: its directory is renamed
        Link("č.txt", "Účty/k-rel");            // moves with the directory, its file renamed
        Link("b.txt", "Účty/k-fine");           // moves with the directory and its file
        Link("nothing", "k-dangling");          // dangled before: not the run's doing
        tree.Dir("vendor");
        Link("../Účty/č.txt", "vendor/k-excluded");
    }
    void Link(const std::string& target, const std::string& link) const {
        std::filesystem::create_symlink(target, tree.Path(link));
    }
    // The links told on standard error, by name.
    std::set<std::string> Told(const CliResult& r) const {
        std::set<std::string> names;
        for (const std::string& line : SplitRecords(r.Err, '\n')) {
            const std::string prefix = "plavun-cli: odkaz " + tree.Root() + "/";
            if (line.starts_with(prefix)) {
                names.insert(
                    line.substr(prefix.size(), line.find(' ', prefix.size()) - prefix.size()));
            }
        }
        return names;
    }
    TempTree tree;
};

TEST_F(CliLinksPosix, EachOrderTellsTheLinksItBreaks) {
    const std::vector<std::string> common = {"-r", "--exclude", "vendor"};
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), common.begin(), common.end());
        args.push_back(tree.Root());
        return RunCli(args);
    };
    // In the window's order only the directory is renamed: what is inside stays together.
    EXPECT_EQ(Told(run({"-n"})), (std::set<std::string>{"k-file", "k-abs"}));
    // Deepest first č.txt is renamed too, which k-rel pointed at.
    const CliResult plan = run({"-n", "--children-first"});
    EXPECT_EQ(Told(plan), (std::set<std::string>{"k-file", "k-abs", "Ucty/k-rel"})) << plan.Err;
    EXPECT_NE(plan.Err.find("plavun-cli: odkaz " + tree.Path("Ucty/k-rel") +
                            " bude ukazovať na neexistujúcu cestu " + tree.Path("Ucty/č.txt") +
                            " (jeho cieľ sa premenuje na " + tree.Path("Ucty/c.txt") + ")"),
              std::string::npos)
        << plan.Err;

    const CliResult renamed = run({"--children-first", "--rename", "--no-journal"});
    EXPECT_EQ(renamed.Status, 0) << renamed.Err;
    EXPECT_EQ(Told(renamed), (std::set<std::string>{"k-file", "k-abs", "Ucty/k-rel"}));
    // Nothing about a link changes: the renames leave every link as it was.
    EXPECT_EQ(std::filesystem::read_symlink(tree.Path("k-file")), "Účty/č.txt");
    EXPECT_TRUE(std::filesystem::exists(tree.Path("Ucty/k-fine")));
}

TEST_F(CliLinksPosix, AWindowOrderRunTellsTheLinksItBroke) {
    const CliResult renamed =
        RunCli({"-r", "--rename", "--no-journal", "--exclude", "vendor", tree.Root()});
    EXPECT_EQ(renamed.Status, 1); // what lay in Účty is left for a second run
    EXPECT_EQ(Told(renamed), (std::set<std::string>{"k-file", "k-abs"}));
    EXPECT_NE(renamed.Err.find("odkaz " + tree.Path("k-file") + " ukazuje na neexistujúcu cestu " +
                               tree.Path("Účty/č.txt") + " (jeho cieľ sa premenoval na " +
                               tree.Path("Ucty/č.txt") + ")"),
              std::string::npos)
        << renamed.Err;
}

} // namespace
} // namespace plavun::test
