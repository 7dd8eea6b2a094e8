// The rename engine: its order, what it tells its observer at each step, the list as
// it leaves it, and a stop between steps.

#include "rename/RenameEngine.h"
#include "TreeSnapshot.h"
#include "checklist/CheckListData.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

namespace plavun::rename {
namespace {

using test::TempTree;

// Every event as "start OLD", "renamed OLD -> NEW" or "failed OLD -> NEW ERRNO", paths
// relative to the fixture's root.
class Recorder : public RenameObserver {
public:
    explicit Recorder(std::string root) : root_(std::move(root)) {}
    bool Starting(std::size_t, const PlanStep&, std::string_view oldName) override {
        events.push_back("start " + Rel(oldName));
        return true;
    }
    void Renamed(std::size_t, const PlanStep& step, std::string_view oldName) override {
        events.push_back("renamed " + Rel(oldName) + " -> " + Rel(step.NewName));
    }
    void Failed(std::size_t, const PlanStep& step, std::string_view oldName,
                const plavun::Result<void>& result) override {
        events.push_back("failed " + Rel(oldName) + " -> " + Rel(step.NewName) + " " +
                         std::to_string(result.Error().Code));
        EXPECT_FALSE(result.Error().Reason.empty());
    }
    bool StopRequested() override { return stopAfter >= 0 && int(events.size()) >= stopAfter; }

    std::vector<std::string> events;
    int stopAfter = -1; // events after which the run is asked to stop

private:
    std::string Rel(std::string_view path) const {
        return std::string(path.substr(root_.size() + 1));
    }
    std::string root_;
};

struct EngineCase {
    std::string name;
    Order order;
    std::vector<std::string> events;
    std::vector<std::string> texts; // the list afterwards, relative
    std::vector<bool> checked;
};

class RenameEngineOrder : public testing::TestWithParam<EngineCase> {};

// The list as a recursive check gives it: "Účty" before what it holds, the clash of
// č.txt with c.txt last.
TEST_P(RenameEngineOrder, TellsEachStepAsItHappensAndUpdatesTheList) {
    const EngineCase& c = GetParam();
    TempTree t;
    t.Dir("Účty/Ďalší");
    t.File("Účty/ž.txt", "z");
    t.File("c.txt", "plain");
    t.File("č.txt", "caron");
    checklist::CheckListData list;
    for (const char* path : {"Účty", "Účty/ž.txt", "Účty/Ďalší", "č.txt"}) {
        list.Add(t.Path(path));
    }
    list.CheckAll();
    Recorder recorder(t.Root());

    const RunSummary summary = RunRenames(list, t.Root(), c.order, recorder);
    EXPECT_EQ(recorder.events, c.events);
    std::vector<std::string> texts;
    std::vector<bool> checked;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        texts.push_back(std::string(list.Text(i)).substr(t.Root().size() + 1));
        checked.push_back(list.Checked(i));
    }
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(checked, c.checked);
    EXPECT_EQ(summary.Failed, std::size_t(std::count(checked.begin(), checked.end(), true)));
    EXPECT_FALSE(summary.Stopped);
    EXPECT_EQ(TempTree::Read(t.Path("č.txt")), "caron");
    EXPECT_EQ(TempTree::Read(t.Path("c.txt")), "plain");
}

INSTANTIATE_TEST_SUITE_P(
    Orders, RenameEngineOrder,
    testing::Values(
        EngineCase{"Window",
                   Order::Window,
                   {"start Účty", "renamed Účty -> Ucty", "start Účty/ž.txt",
                    "failed Účty/ž.txt -> Ucty/z.txt 2", "start Účty/Ďalší",
                    "failed Účty/Ďalší -> Ucty/Dalsi 2", "start č.txt", "failed č.txt -> c.txt 17"},
                   {"Ucty", "Účty/ž.txt", "Účty/Ďalší", "č.txt"},
                   {false, true, true, true}},
        EngineCase{"ChildrenFirst",
                   Order::ChildrenFirst,
                   {"start Účty/ž.txt", "renamed Účty/ž.txt -> Účty/z.txt", "start Účty/Ďalší",
                    "renamed Účty/Ďalší -> Účty/Dalsi", "start Účty", "renamed Účty -> Ucty",
                    "start č.txt", "failed č.txt -> c.txt 17"},
                   {"Ucty", "Účty/z.txt", "Účty/Dalsi", "č.txt"},
                   {false, false, false, true}}),
    [](const testing::TestParamInfo<EngineCase>& info) { return info.param.name; });

TEST(RenameEngine, StopsBetweenStepsWhenAsked) {
    TempTree t;
    t.File("á.txt");
    t.File("é.txt");
    checklist::CheckListData list;
    list.Add(t.Path("á.txt"));
    list.Add(t.Path("é.txt"));
    list.CheckAll();
    Recorder recorder(t.Root());
    recorder.stopAfter = 2;
    const RunSummary summary = RunRenames(list, t.Root(), Order::Window, recorder);
    EXPECT_TRUE(summary.Stopped);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"start á.txt", "renamed á.txt -> a.txt"}));
    EXPECT_EQ(test::Snapshot(t.Root()),
              (std::map<std::string, std::string>{{"a.txt", ""}, {"é.txt", ""}}));
}

TEST(RenameEngine, BasesOfEachOrder) {
    EXPECT_EQ(BasesFor("/home/Účty/", Order::Window).New, "/home/Ucty/");
    EXPECT_EQ(BasesFor("/home/Účty/", Order::Window).Old, "/home/Účty/");
    EXPECT_EQ(BasesFor("/home/Účty", Order::ChildrenFirst).New, "/home/Účty");
}

struct BelowCase {
    std::string name, base, path;
    bool below;
};

class RenameEngineBelow : public testing::TestWithParam<BelowCase> {};

TEST_P(RenameEngineBelow, TellsWhetherAPathLiesBelowItsBase) {
    EXPECT_EQ(LiesBelow(GetParam().base, GetParam().path), GetParam().below);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenameEngineBelow,
    testing::Values(
        BelowCase{"Child", "/d", "/d/a", true}, BelowCase{"Deeper", "/d", "/d/a/b", true},
        BelowCase{"TrailingSlash", "/d/", "/d/a", true}, BelowCase{"Root", "/", "/a", true},
        BelowCase{"EmptyIsRoot", "", "/a", true}, BelowCase{"Relative", "d", "d/a", true},
        BelowCase{"TheBaseItself", "/d", "/d", false}, BelowCase{"ASibling", "/d", "/dd/a", false},
        BelowCase{"Elsewhere", "/d", "/e/a", false}, BelowCase{"DotDot", "/d", "/d/../e", false},
        BelowCase{"Dot", "/d", "/d/./a", false}, BelowCase{"EmptyName", "/d", "/d//a", false},
        BelowCase{"TrailingSlashOnPath", "/d", "/d/a/", false}),
    [](const testing::TestParamInfo<BelowCase>& info) { return info.param.name; });

} // namespace
} // namespace plavun::rename
