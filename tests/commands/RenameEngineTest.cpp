// The rename engine: its order, what it tells its observer at each step, the list as
// it leaves it, and a stop between steps.

#include "rename/RenameEngine.h"
#include "TreeSnapshot.h"
#include "checklist/CheckListData.h"
#include "support/TempTree.h"
#include "translit/WindowsNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace plavun::rename {
namespace {

using test::TempTree;

// Every event as "start OLD", "renamed OLD -> NEW" or "failed OLD -> NEW ERRNO", paths
// relative to the fixture's root and spelled with '/'; the reason of each failure.
class Recorder : public RenameObserver {
public:
    // The root must come without a trailing separator, since Rel cuts one more character than its
    // length.
    explicit Recorder(std::string root) : root_(std::move(root)) {}
    bool Starting(std::size_t, const PlanStep&, std::string_view oldName) override {
        events.push_back("start " + Rel(oldName));
        return true;
    }
    void Renamed(std::size_t, const PlanStep& step, std::string_view oldName) override {
        events.push_back("renamed " + Rel(oldName) + " -> " + Rel(step.NewName));
    }
    // The number at the end of the event is the error's errno value: in the expected texts below,
    // 2 is ENOENT, 17 is EEXIST and 22 is EINVAL. The vectors have no lock of their own, so the
    // recorder relies on the engine not calling it from two threads at once, even in a run with
    // four.
    void Failed(std::size_t, const PlanStep& step, std::string_view oldName,
                const plavun::Result<void>& result) override {
        events.push_back("failed " + Rel(oldName) + " -> " + Rel(step.NewName) + " " +
                         std::to_string(result.Error().Code));
        EXPECT_FALSE(result.Error().Reason.empty());
        reasons.push_back(result.Error().Reason);
    }
    // Starts and outcomes both count, so a limit of 2 lets one whole step through. A negative
    // limit never stops the run.
    bool StopRequested() override { return stopAfter >= 0 && int(events.size()) >= stopAfter; }

    std::vector<std::string> events;
    std::vector<std::string> reasons;
    int stopAfter = -1; // events after which the run is asked to stop

private:
    std::string Rel(std::string_view path) const {
        // With the root "/tmp/t", the path "/tmp/t/Účty/ž.txt" becomes "Účty/ž.txt". The root
        // itself must not be passed: the cut would start past its end and substr would throw.
        std::string rel(path.substr(root_.size() + 1));
        std::replace(rel.begin(), rel.end(), paths::kSeparator, '/');
        return rel;
    }
    std::string root_;
};

// What one order must produce from the same four items; texts and checked run in parallel, by list
// index.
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
    // Added by hand, because the expected events depend on this exact order.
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
        std::string text = std::string(list.Text(i)).substr(t.Root().size() + 1);
        std::replace(text.begin(), text.end(), paths::kSeparator, '/');
        texts.push_back(text);
        checked.push_back(list.Checked(i));
    }
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(checked, c.checked);
    // A failed item keeps its mark, so the marks left must add up to the failures: 3 in the window
    // order, 1 with children first.
    EXPECT_EQ(summary.Failed, std::size_t(std::count(checked.begin(), checked.end(), true)));
    EXPECT_FALSE(summary.Stopped);
    // The clash must leave both files as they were, whichever order is used.
    EXPECT_EQ(TempTree::Read(t.Path("č.txt")), "caron");
    EXPECT_EQ(TempTree::Read(t.Path("c.txt")), "plain");
}

// In the window order "Účty" moves first, so its entries fail with 2: their old paths are gone,
// while their new ones already start with "Ucty". With children first, the entries are renamed
// while the directory still has its old name, so their targets stay under "Účty/". Their list
// texts keep that prefix even after the directory itself has become "Ucty".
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
    // Two events are the start and the outcome of "á.txt", so the stop falls before "é.txt" is
    // started.
    recorder.stopAfter = 2;
    const RunSummary summary = RunRenames(list, t.Root(), Order::Window, recorder);
    EXPECT_TRUE(summary.Stopped);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"start á.txt", "renamed á.txt -> a.txt"}));
    // The snapshot maps relative paths to contents, and both files were created empty.
    EXPECT_EQ(test::Snapshot(t.Root()),
              (std::map<std::string, std::string>{{"a.txt", ""}, {"é.txt", ""}}));
}

TEST(RenameEngine, BasesOfEachOrder) {
    // The window order renames a directory before its entries, so the new base has the plain
    // spelling while the old base keeps the one on disk. The trailing slash survives.
    EXPECT_EQ(BasesFor("/home/Účty/", Order::Window).New, "/home/Ucty/");
    EXPECT_EQ(BasesFor("/home/Účty/", Order::Window).Old, "/home/Účty/");
    // With children first, the directory still has its old name when its entries move, so the new
    // base does not change.
    EXPECT_EQ(BasesFor("/home/Účty", Order::ChildrenFirst).New, "/home/Účty");
    // A Windows root stays as it is.
    translit::NameRules windows;
    windows.style = paths::Style::Windows;
    // The server and the share form the root and keep their accents; just the directory below them
    // is made plain.
    EXPECT_EQ(BasesFor("\\\\Šrv\\Ščr\\Účty\\", Order::Window, windows).New, "\\\\Šrv\\Ščr\\Ucty\\");
    windows.portable = true;
    // The drive prefix is kept although no separator follows it, and the name after it is still
    // converted.
    EXPECT_EQ(BasesFor("D:Účty", Order::Window, windows).New, "D:Ucty");
}

// Changing only the case of a name is a rename like any other, on Windows too. (Wine
// reports such a rename as made and keeps the old spelling; Windows takes the new one.)
TEST(RenameEngine, ACaseOnlyChangeIsARename) {
    TempTree t;
    t.File("Ucty.txt", "ucty");
    checklist::CheckListData list;
    list.Add(t.Path("Ucty.txt"));
    list.CheckAll();
    // Written by hand: "Ucty.txt" is already plain ASCII, so this change of case is not one that
    // transliteration would produce. The 0 is the item's index in the list.
    const std::vector<PlanStep> plan = {{0, t.Path("ucty.txt")}};
    Recorder recorder(t.Root());
    const RunSummary summary = RunPlan(list, plan, BasesFor(t.Root(), Order::ChildrenFirst),
                                       Order::ChildrenFirst, recorder, 1);
    EXPECT_EQ(summary.Renamed, 1U);
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"start Ucty.txt", "renamed Ucty.txt -> ucty.txt"}));
    const auto after = test::Snapshot(t.Root());
    // One entry in all: the rename left no second file beside the new name.
    ASSERT_EQ(after.size(), 1U);
    EXPECT_EQ(after.begin()->second, "ucty");
    if (!paths::kWindows) {
        EXPECT_EQ(after.begin()->first, "ucty.txt");
    }
}

// The style defaults to POSIX, so the first set of cases leaves it out and the Windows set names
// it.
struct BelowCase {
    std::string name, base, path;
    bool below;
    paths::Style style = paths::Style::Posix;
};

class RenameEngineBelow : public testing::TestWithParam<BelowCase> {};

// The answer depends on the two strings and the style alone; the directories named here are not
// created.
TEST_P(RenameEngineBelow, TellsWhetherAPathLiesBelowItsBase) {
    EXPECT_EQ(LiesBelow(GetParam().base, GetParam().path, GetParam().style), GetParam().below);
}

// Below means strictly below, through real names. "/dd/a" begins with "/d" but no separator
// follows, so it is a sibling. "/d/../e" begins with "/d/" and yet leads to "/e", which is why a
// dot, a double dot or an empty name is refused wherever it stands. On POSIX a backslash is an
// ordinary character, so "/d\a" is a single name in the root.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenameEngineBelow,
    testing::Values(
        BelowCase{"Child", "/d", "/d/a", true}, BelowCase{"Deeper", "/d", "/d/a/b", true},
        BelowCase{"TrailingSlash", "/d/", "/d/a", true}, BelowCase{"Root", "/", "/a", true},
        BelowCase{"EmptyIsRoot", "", "/a", true}, BelowCase{"Relative", "d", "d/a", true},
        BelowCase{"TheBaseItself", "/d", "/d", false}, BelowCase{"ASibling", "/d", "/dd/a", false},
        BelowCase{"Elsewhere", "/d", "/e/a", false}, BelowCase{"DotDot", "/d", "/d/../e", false},
        BelowCase{"Dot", "/d", "/d/./a", false}, BelowCase{"EmptyName", "/d", "/d//a", false},
        BelowCase{"TrailingSlashOnPath", "/d", "/d/a/", false},
        BelowCase{"BackslashIsAName", "/d", "/d\\a", false}),
    [](const testing::TestParamInfo<BelowCase>& info) { return info.param.name; });

// A path style, not to be confused with paths::kWindows, which tells whether the tests run on
// Windows. With it the Windows rules are tested on other systems too.
constexpr paths::Style kWindows = paths::Style::Windows;

// Both delimiters count here, even mixed, so "C:\d\/a" holds an empty name between them and is
// refused. A base may be a bare root, with its delimiter as in "C:\" or without it as in
// "\\srv\share". The separate prefix keeps case names such as "Child" distinct from those of the
// set above.
INSTANTIATE_TEST_SUITE_P(
    Windows, RenameEngineBelow,
    testing::Values(BelowCase{"Child", "C:\\d", "C:\\d\\a", true, kWindows},
                    BelowCase{"BothDelimiters", "C:\\d/", "C:\\d/a\\b", true, kWindows},
                    BelowCase{"Drive", "C:\\", "C:\\a", true, kWindows},
                    BelowCase{"DriveSlash", "C:/", "C:/a", true, kWindows},
                    BelowCase{"Unc", "\\\\srv\\share\\", "\\\\srv\\share\\a", true, kWindows},
                    BelowCase{"UncBare", "\\\\srv\\share", "\\\\srv\\share\\a", true, kWindows},
                    BelowCase{"LongDrive", "\\\\?\\C:\\d", "\\\\?\\C:\\d\\a", true, kWindows},
                    BelowCase{"CurrentDriveRoot", "\\", "\\a", true, kWindows},
                    BelowCase{"ASibling", "C:\\d", "C:\\dd\\a", false, kWindows},
                    BelowCase{"DotDot", "C:\\d", "C:\\d\\..\\e", false, kWindows},
                    BelowCase{"EmptyName", "C:\\d", "C:\\d\\/a", false, kWindows},
                    BelowCase{"TheBaseItself", "C:\\d\\", "C:\\d", false, kWindows},
                    BelowCase{"TrailingDelimiter", "C:\\d", "C:\\d\\a\\", false, kWindows}),
    [](const testing::TestParamInfo<BelowCase>& info) { return info.param.name; });

// The fault None marks a path that the Windows style accepts.
struct NewNameCase {
    std::string name, newPath;
    translit::NameFault fault;
};

class RenameEngineNewNames : public testing::TestWithParam<NewNameCase> {};

// The Windows style refuses what Windows would refuse or change, with the dry run's
// words; the POSIX style lets every name through.
TEST_P(RenameEngineNewNames, AreCheckedByTheWindowsRules) {
    const NewNameCase& c = GetParam();
    const Result<void> windows = CheckNewName(c.newPath, kWindows);
    if (c.fault == translit::NameFault::None) {
        EXPECT_TRUE(windows.Ok()) << windows.Error().Reason;
    } else {
        ASSERT_FALSE(windows.Ok());
        EXPECT_EQ(windows.Error().Code, EINVAL);
        // The reason is compared with the shared text for the fault, so the engine and the dry run
        // cannot drift apart in wording.
        EXPECT_EQ(windows.Error().Reason, translit::NameFaultText(c.fault));
    }
    // Checked for each case, the faulty ones included: the same path must pass under the POSIX
    // style.
    EXPECT_TRUE(CheckNewName(c.newPath, paths::Style::Posix).Ok());
}

// Names are counted in UTF-16 units, as Windows counts them: 255 of them at most.
TEST(RenameEngineNewNames, AreRefusedPast255Utf16UnitsOnWindows) {
    // The limit applies to the last name alone: the directory in front of it adds nothing to the
    // 255, and one more "a" makes 256 and fails.
    std::string longest(255, 'a');
    EXPECT_TRUE(CheckNewName("C:\\d\\" + longest, kWindows).Ok());
    EXPECT_EQ(CheckNewName("C:\\d\\" + longest + "a", kWindows).Error().Code, ENAMETOOLONG);
    std::string ligatures; // 85 characters in 255 bytes, one unit each
    std::string faces;     // 128 characters, each a surrogate pair: 256 units
    for (int i = 0; i < 128; ++i) {
        // Each ligature takes three bytes, so the first 85 rounds give 85 * 3 = 255; later rounds
        // add nothing.
        ligatures += i < 85 ? "\xef\xb7\xba" : "";
        faces += "\xf0\x9f\x98\x80";
    }
    EXPECT_TRUE(CheckNewName("C:\\d\\" + ligatures, kWindows).Ok());
    // Counting characters would give 128 and let this name through; counted in units it is 256,
    // one too many.
    EXPECT_EQ(CheckNewName("C:\\d\\" + faces, kWindows).Error().Code, ENAMETOOLONG);
    EXPECT_TRUE(CheckNewName("/d/" + longest + "a", paths::Style::Posix).Ok());
}

// The last name alone is judged, so "con" as a directory passes. A device name counts in any case
// and with an extension, as "Nul.txt" shows, but it must match whole: "CONSOLE" merely begins like
// one. The colon after a drive letter belongs to the root, whereas one inside the name is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenameEngineNewNames,
    testing::Values(
        NewNameCase{"Plain", "C:\\d\\Ucty", translit::NameFault::None},
        NewNameCase{"NotADevice", "C:\\d\\CONSOLE.txt", translit::NameFault::None},
        NewNameCase{"TheDrivesColon", "C:Ucty", translit::NameFault::None},
        NewNameCase{"AColonInTheName", "C:\\d/a:b", translit::NameFault::RefusedCharacter},
        NewNameCase{"Quotes", "C:\\d\\\"Sprava\".txt", translit::NameFault::RefusedCharacter},
        NewNameCase{"TrailingDot", "C:\\d\\Dalsi...", translit::NameFault::TrailingSpaceOrDot},
        NewNameCase{"TrailingSpace", "d/a ", translit::NameFault::TrailingSpaceOrDot},
        NewNameCase{"Device", "\\\\srv\\share\\Nul.txt", translit::NameFault::ReservedDevice},
        NewNameCase{"DeviceOnlyInTheDirectory", "C:\\con\\a", translit::NameFault::None}),
    [](const testing::TestParamInfo<NewNameCase>& info) { return info.param.name; });

// The plain forms of these three are names Windows refuses or strips: with the Windows
// style the engine refuses them before it asks for the move, so nothing on disk changes
// (Windows would have created "Dalsi" for "Dalsi."), and says why.
TEST(RenameEngine, RefusesWhatWindowsWouldRefuseOrChangeBeforeTheMove) {
    TempTree t;
    // In plain form the low and high quotes become ASCII quotes, the full-width stop becomes a dot
    // at the end, and "čon" becomes the device name "con". The last name is harmless and shows
    // that the run goes on after three refusals.
    const std::vector<std::string> names = {"„Správa“.txt", "Ďalší．", "čon.txt", "ž.txt"};
    checklist::CheckListData list;
    for (const std::string& name : names) {
        // The content of each file is its original name, so a snapshot tells which file ended up
        // under which name.
        t.File(name, name);
        list.Add(t.Path(name));
    }
    list.CheckAll();
    const auto before = test::Snapshot(t.Root());
    // Made once and used in both rounds, which is why the list and the disk must be put back at
    // the end of each.
    const std::vector<PlanStep> plan = MakePlan(list, Order::Window);
    for (const unsigned threads : {1U, 4U}) {
        SCOPED_TRACE(threads);
        Recorder recorder(t.Root());
        const RunSummary summary = RunPlan(list, plan, BasesFor(t.Root(), Order::ChildrenFirst),
                                           Order::ChildrenFirst, recorder, threads, kWindows);
        EXPECT_EQ(summary.Failed, 3U);
        std::vector<std::string> events = {
            "start „Správa“.txt", "failed „Správa“.txt -> \"Sprava\".txt 22",
            "start Ďalší．",      "failed Ďalší． -> Dalsi. 22",
            "start čon.txt",      "failed čon.txt -> con.txt 22",
            "start ž.txt",        "renamed ž.txt -> z.txt"};
        // The exact sequence is fixed with one thread; with four, just the set of events is
        // compared, after sorting.
        if (threads == 1) {
            EXPECT_EQ(recorder.events, events);
        }
        // A thread tells the Starting of the steps it takes before their outcomes.
        std::sort(events.begin(), events.end());
        std::sort(recorder.events.begin(), recorder.events.end());
        EXPECT_EQ(recorder.events, events);
        // The order of the failures may differ between threads, so the reasons are sorted as well.
        std::sort(recorder.reasons.begin(), recorder.reasons.end());
        std::vector<std::string> expected;
        for (const translit::NameFault fault :
             {translit::NameFault::RefusedCharacter, translit::NameFault::TrailingSpaceOrDot,
              translit::NameFault::ReservedDevice}) {
            expected.emplace_back(translit::NameFaultText(fault));
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(recorder.reasons, expected);
        // The expected tree is the old one with a single key changed: "z.txt" now holds the text
        // "ž.txt", and the three refused files are as before.
        auto after = before;
        after.erase("ž.txt");
        after["z.txt"] = "ž.txt";
        EXPECT_EQ(test::Snapshot(t.Root()), after);
        // Back for the next round.
        std::error_code ec;
        std::filesystem::rename(test::FsPath(t.Path("z.txt")), test::FsPath(t.Path("ž.txt")), ec);
        ASSERT_FALSE(ec);
        // The success left this item with the new path and no mark. A step carries just the item's
        // index and its new name, so the old name has to come from the list again. The three
        // refused items still have their paths and marks.
        list.SetText(plan[3].Item, t.Path("ž.txt"));
        list.SetChecked(plan[3].Item, true);
    }
}

// The same plan with the POSIX style renames all four (the names are fine on POSIX
// systems); on Windows the system itself would refuse them.
TEST(RenameEngine, ThePosixStyleLetsEveryNameThrough) {
    if constexpr (paths::kWindows) {
        GTEST_SKIP() << "Windows refuses these names itself";
    }
    TempTree t;
    checklist::CheckListData list;
    for (const std::string name : {"„Správa“.txt", "Ďalší．", "čon.txt"}) {
        t.File(name, name);
        list.Add(t.Path(name));
    }
    list.CheckAll();
    // The recorder's own check needs no failure here: all three steps are expected to succeed.
    Recorder recorder(t.Root());
    const RunSummary summary =
        RunPlan(list, MakePlan(list, Order::Window), BasesFor(t.Root(), Order::Window),
                Order::Window, recorder, 1, paths::Style::Posix);
    EXPECT_EQ(summary.Renamed, 3U);
    // The names refused under the Windows style now exist on disk: one with quotes, one ending in
    // a dot and one that is a device name. The contents show which file each came from.
    EXPECT_EQ(test::Snapshot(t.Root()),
              (std::map<std::string, std::string>{{"\"Sprava\".txt", "„Správa“.txt"},
                                                  {"Dalsi.", "Ďalší．"},
                                                  {"con.txt", "čon.txt"}}));
}

} // namespace
} // namespace plavun::rename
