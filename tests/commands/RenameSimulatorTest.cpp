#include "RenameSimulator.h"

#include "TempTree.h"
#include "TreeSnapshot.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace plavun::rename {
namespace {

struct Step {
    std::string from, to; // relative to the fixture's root
    SimOutcome outcome;
    std::size_t conflict = kNoStep;
};

struct SimCase {
    std::string name;
    std::vector<std::string> files, dirs;
    std::vector<Step> steps;
};

void PrintTo(const SimCase& c, std::ostream* os) {
    *os << c.name;
}

class RenameSimulatorCase : public testing::TestWithParam<SimCase> {};

TEST_P(RenameSimulatorCase, PlaysTheRenamesAndLeavesTheDiskAlone) {
    const SimCase& c = GetParam();
    plavun::test::TempTree tree;
    for (const std::string& d : c.dirs) {
        tree.Dir(d);
    }
    for (const std::string& f : c.files) {
        if (f.find('/') != std::string::npos) {
            tree.Dir(f.substr(0, f.rfind('/')));
        }
        tree.File(f, f);
    }
    const auto before = plavun::test::Snapshot(tree.Root());
    RenameSimulator simulator;
    for (std::size_t s = 0; s < c.steps.size(); ++s) {
        const Step& step = c.steps[s];
        const SimResult result = simulator.Rename(tree.Path(step.from), tree.Path(step.to), s);
        EXPECT_EQ(result.Outcome, step.outcome) << "step " << s << ": " << step.from;
        EXPECT_EQ(result.Conflict, step.conflict) << "step " << s << ": " << step.from;
    }
    EXPECT_EQ(plavun::test::Snapshot(tree.Root()), before);
}

using O = SimOutcome;

INSTANTIATE_TEST_SUITE_P(
    Cases, RenameSimulatorCase,
    testing::Values(
        SimCase{"TargetOnDisk", {"č", "c"}, {}, {{"č", "c", O::Exists}}},
        SimCase{
            "TwoEntriesOneTarget", {"ś", "š"}, {}, {{"ś", "s", O::Ok}, {"š", "s", O::Clash, 0}}},
        SimCase{"BelowARenamedDirectory",
                {"Ú/ž", "Ú/Ď/ň"},
                {"Ú/Ď"},
                {{"Ú", "U", O::Ok},
                 {"Ú/ž", "U/z", O::BelowRenamed, 0},
                 {"Ú/Ď/ň", "U/D/n", O::BelowRenamed, 0}}},
        SimCase{"AMovedDirectoryKeepsItsEntries",
                {"Ú/ž"},
                {"Ú"},
                {{"Ú", "U", O::Ok}, {"U/ž", "U/z", O::Ok}, {"U/ž", "U/x", O::Missing, 1}}},
        SimCase{
            "ATargetFreedEarlierIsFree", {"a", "b"}, {}, {{"a", "c", O::Ok}, {"b", "a", O::Ok}}},
        SimCase{"ChildrenFirstRenamesAWholeTree",
                {"Ú/Ď/ň", "Ú/ž"},
                {"Ú/Ď"},
                {{"Ú/Ď/ň", "Ú/Ď/n", O::Ok},
                 {"Ú/ž", "Ú/z", O::Ok},
                 {"Ú/Ď", "Ú/D", O::Ok},
                 {"Ú", "U", O::Ok},
                 {"U/D/n", "U/D/m", O::Ok}}},
        SimCase{"NoTargetDirectory", {"Č/a"}, {}, {{"Č/a", "C/a", O::NoTargetDir}}},
        SimCase{"MovesIntoAnExistingDirectory", {"Č/a"}, {"C"}, {{"Č/a", "C/a", O::Ok}}},
        SimCase{"TargetDirectoryMovedAway",
                {"f"},
                {"D"},
                {{"D", "E", O::Ok}, {"f", "D/f", O::NoTargetDir, 0}}},
        SimCase{"EntryMissing", {}, {}, {{"ž", "z", O::Missing}, {"ž", "ž", O::Missing}}},
        SimCase{
            "ThroughAFile", {"f"}, {}, {{"f/ž", "f/z", O::Missing}, {"f", "f/x", O::NoTargetDir}}},
        SimCase{"Unchanged", {"a"}, {}, {{"a", "a", O::Unchanged}}},
        SimCase{"IntoItself", {}, {"d"}, {{"d", "d/x", O::NoTargetDir}}},
        SimCase{"DotNames", {"a"}, {"d"}, {{"a", "d/..", O::Exists}, {"a", "d/.", O::Exists}}}),
    [](const testing::TestParamInfo<SimCase>& info) { return info.param.name; });

TEST(RenameSimulator, GoesThroughALinkToADirectory) {
    plavun::test::TempTree tree;
    tree.Dir("real");
    tree.File("real/ž");
    ASSERT_EQ(symlink("real", tree.Path("link").c_str()), 0);
    RenameSimulator simulator;
    EXPECT_EQ(simulator.Rename(tree.Path("link/ž"), tree.Path("link/z"), 0).Outcome, O::Ok);
    EXPECT_EQ(simulator.Rename(tree.Path("link/z"), tree.Path("real/q"), 1).Outcome, O::Ok);
}

TEST(RenameSimulator, RelativePaths) {
    plavun::test::TempTree tree;
    tree.File("č");
    tree.File("c");
    tree.File("ž");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(tree.Root().c_str()), 0);
    RenameSimulator simulator;
    const O first = simulator.Rename("č", "c", 0).Outcome;
    const O second = simulator.Rename("./ž", "./z", 1).Outcome;
    const O third = simulator.Rename("z", "y", 2).Outcome;
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(first, O::Exists);
    EXPECT_EQ(second, O::Ok);
    EXPECT_EQ(third, O::Ok);
}

} // namespace
} // namespace plavun::rename
