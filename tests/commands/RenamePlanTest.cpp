/*
 * Checks the new name given to a path and the order in which a plan takes the checked items, in
 * both orders and both path styles. A plan is made from a check list whose items must be added and
 * then checked; its steps refer back to the list by item index. The last test plays such a plan on
 * one simulator and expects the threaded forecast to give the same results. The simulated renames
 * leave the disk as it is, so one tree serves both orders.
 */
#include "rename/RenamePlan.h"

#include "checklist/CheckListData.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

namespace plavun::rename {
namespace {

TEST(RenamePlan, ChildrenFirstChangesOnlyTheLastComponent) {
    // Children go before their directory, so "Účty" still has its old name when "Ďalší" is
    // renamed. In window order the directory has gone first, and the new path has to say "Ucty".
    EXPECT_EQ(ChildrenFirstName("/d/Účty/Ďalší"), "/d/Účty/Dalsi");
    EXPECT_EQ(ChildrenFirstName("/d/Účty/plain.txt"), "/d/Účty/plain.txt");
    EXPECT_EQ(ChildrenFirstName("Čaj"), "Caj");
    EXPECT_EQ(PlannedName("/d/Účty/Ďalší", Order::Window), "/d/Ucty/Dalsi");
}

TEST(RenamePlan, NamesFollowTheRulesGiven) {
    translit::NameRules rules;
    rules.portable = true;
    rules.charset = translit::LegacyCharset::Open("iso-8859-2").Value();
    // 0xB9 is "š" in ISO-8859-2, hence "sx". "Ł" turns into a space and "?" into "_"; the portable
    // form also drops the leading space, which leaves "_".
    EXPECT_EQ(PlannedName("d/Ł?/\xb9x", Order::Window, rules), "d/_/sx");
    EXPECT_EQ(PlannedName("d/Ł?/\xb9x", Order::Window), "d/ ?/ax"); // 0xB9 is "ą" in Windows-1250
    // "čon" becomes the device name "con", so the portable form adds "_" before the extension. The
    // parent keeps even its "?", as children-first order changes nothing above the last component.
    EXPECT_EQ(PlannedName("Ł?/čon.txt", Order::ChildrenFirst, rules), "Ł?/con_.txt");
    checklist::CheckListData list;
    list.Add("d/Ł?");
    list.CheckAll();
    EXPECT_EQ(MakePlan(list, Order::Window, rules)[0].NewName, "d/_");
}

translit::NameRules WindowsRules(bool portable = false) {
    translit::NameRules rules;
    rules.style = paths::Style::Windows;
    rules.portable = portable;
    return rules;
}

struct WindowsNameCase {
    const char* name;
    std::string path;
    std::string childrenFirst;
    std::string window;
};

// GoogleTest finds this by the argument's type, so it has to stay in the namespace of the struct;
// a failing case is then shown by its name.
void PrintTo(const WindowsNameCase& c, std::ostream* os) {
    *os << c.name;
}

class RenamePlanWindowsNames : public testing::TestWithParam<WindowsNameCase> {};

// Both delimiters end a name; a root is never renamed, in the portable form neither.
TEST_P(RenamePlanWindowsNames, RenameTheNamesAfterTheRootOnly) {
    const WindowsNameCase& c = GetParam();
    EXPECT_EQ(ChildrenFirstName(c.path, WindowsRules()), c.childrenFirst);
    EXPECT_EQ(PlannedName(c.path, Order::Window, WindowsRules()), c.window);
}

// A UNC root takes in server and share, so "Šrv" and "Ščr" keep their accents in both orders.
// "C:Ď" has a root without a delimiter after it, and a "/" in a path stays a "/".
INSTANTIATE_TEST_SUITE_P(
    Cases, RenamePlanWindowsNames,
    testing::Values(
        WindowsNameCase{"Drive", "C:\\d\\Účty\\Ďalší", "C:\\d\\Účty\\Dalsi", "C:\\d\\Ucty\\Dalsi"},
        WindowsNameCase{"Slash", "C:\\Účty/Ďalší", "C:\\Účty/Dalsi", "C:\\Ucty/Dalsi"},
        WindowsNameCase{"BelowTheDrive", "C:\\Ď", "C:\\D", "C:\\D"},
        WindowsNameCase{"DriveRelative", "C:Ď", "C:D", "C:D"},
        WindowsNameCase{"Unc", "\\\\Šrv\\Ščr\\Ď", "\\\\Šrv\\Ščr\\D", "\\\\Šrv\\Ščr\\D"},
        WindowsNameCase{"LongUnc", "\\\\?\\UNC\\Šrv\\Ščr\\Ú\\Ď", "\\\\?\\UNC\\Šrv\\Ščr\\Ú\\D",
                        "\\\\?\\UNC\\Šrv\\Ščr\\U\\D"},
        WindowsNameCase{"RootOnly", "\\\\Šrv\\Ščr\\", "\\\\Šrv\\Ščr\\", "\\\\Šrv\\Ščr\\"}),
    [](const testing::TestParamInfo<WindowsNameCase>& info) {
        // Becomes part of the test's name, so each case needs a unique one made of letters and
        // digits.
        return std::string(info.param.name);
    });

TEST(RenamePlan, PortableNamesKeepTheDrivesColon) {
    EXPECT_EQ(PlannedName("C:Ł?", Order::ChildrenFirst, WindowsRules(true)), "C:_");
    EXPECT_EQ(PlannedName("C:\\Č:\\čon.txt", Order::Window, WindowsRules(true)),
              "C:\\C_\\con_.txt");
    // The POSIX style knows no drive: the ':' goes there.
    translit::NameRules posix = WindowsRules(true);
    posix.style = paths::Style::Posix;
    // The space from "Ł" stays here because it is inside the name "C_ _"; after the root "C:"
    // above it was leading and went.
    EXPECT_EQ(PlannedName("C:Ł?", Order::ChildrenFirst, posix), "C_ _");
}

TEST(RenamePlan, DeepestFirstCountsBothWindowsDelimiters) {
    checklist::CheckListData list;
    for (const char* path : {"r\\á", "r\\Ú", "r\\Ú/ž", "r/Ú\\Ď\\ň"}) {
        list.Add(path);
    }
    list.CheckAll();
    std::vector<std::string> texts;
    for (const PlanStep& step : MakePlan(list, Order::ChildrenFirst, WindowsRules())) {
        texts.emplace_back(list.Text(step.Item));
    }
    // The depths are 3, 2, 1 and 1, and equal depths keep the list's order. Counting only "\\"
    // would put "r\\Ú/ž" level with its parent "r\\Ú" and so after it.
    EXPECT_EQ(texts, (std::vector<std::string>{"r/Ú\\Ď\\ň", "r\\Ú/ž", "r\\á", "r\\Ú"}));
}

TEST(RenamePlan, WindowOrderOrDeepestFirstOverTheCheckedItems) {
    checklist::CheckListData list;
    for (const char* path : {"r/á", "r/Ú", "r/Ú/ž", "r/Ú/Ď", "r/Ú/Ď/ň", "r/Ú/é", "r/ô", "r/í"}) {
        list.Add(path);
    }
    list.CheckAll();
    // Item 7 is "r/í", which must be absent from both plans.
    list.SetChecked(7, false);
    const auto items = [&](const std::vector<PlanStep>& plan) {
        std::vector<std::string> texts;
        for (const PlanStep& step : plan) {
            texts.emplace_back(list.Text(step.Item));
        }
        return texts;
    };
    const std::vector<PlanStep> window = MakePlan(list, Order::Window);
    EXPECT_EQ(items(window), (std::vector<std::string>{"r/á", "r/Ú", "r/Ú/ž", "r/Ú/Ď", "r/Ú/Ď/ň",
                                                       "r/Ú/é", "r/ô"}));
    EXPECT_EQ(window[2].NewName, "r/U/z");
    const std::vector<PlanStep> deep = MakePlan(list, Order::ChildrenFirst);
    EXPECT_EQ(items(deep), (std::vector<std::string>{"r/Ú/Ď/ň", "r/Ú/ž", "r/Ú/Ď", "r/Ú/é", "r/á",
                                                     "r/Ú", "r/ô"}));
    EXPECT_EQ(deep[0].NewName, "r/Ú/Ď/n");
}

// The plan foreseen with the disk looked at ahead on other threads is the plan played
// one rename after another, told in its order: over a directory with hundreds of new
// names (which is read once, so that the names it lacks need no look) some of which are
// there already, two names meeting on one target, and a directory with an entry.
TEST(ForeseePlan, TellsWhatPlayingThePlanStepByStepGives) {
    plavun::test::TempTree tree;
    const std::string sep(1, paths::kSeparator);
    tree.Dir("big");
    checklist::CheckListData list;
    for (int i = 0; i < 600; ++i) {
        const std::string name = "big" + sep + "č" + std::to_string(i);
        tree.File(name);
        list.Add(tree.Path(name));
        // Puts the plain name on disk for i = 0, 7, ... 595, which makes 86 targets that exist
        // already.
        if (i % 7 == 0) {
            tree.File("big" + sep + "c" + std::to_string(i));
        }
    }
    // "Ú" has to come before "Ú/ž", whose file is made inside it. "ś" and "š" both become "s".
    for (const char* name : {"ś", "š", "Ú", "Ú/ž", "ô"}) {
        std::string relative = name;
        std::replace(relative.begin(), relative.end(), '/', paths::kSeparator);
        if (relative == "Ú") {
            tree.Dir(relative);
        } else {
            tree.File(relative);
        }
        list.Add(tree.Path(relative));
    }
    list.CheckAll();
    for (const Order order : {Order::Window, Order::ChildrenFirst}) {
        const std::vector<PlanStep> plan = MakePlan(list, order);
        // A simulator remembers the renames played on it, so each order needs a new one.
        RenameSimulator played;
        std::vector<SimResult> expected;
        for (std::size_t s = 0; s < plan.size(); ++s) {
            expected.push_back(played.Rename(list.Text(plan[s].Item), plan[s].NewName, s));
        }
        ASSERT_EQ(std::count_if(expected.begin(), expected.end(),
                                [](const SimResult& r) { return r.Outcome == SimOutcome::Exists; }),
                  86);
        for (const unsigned threads : {1U, 4U}) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            Foresight foresight;
            foresight.Threads = threads;
            std::size_t next = 0;
            std::size_t failing = 0;
            const std::size_t failures =
                ForeseePlan(list, order, {}, foresight, [&](const ForeseenStep& step) {
                    // A failed ASSERT leaves only this callback, before the index is used on the
                    // plan. The counters have no lock: steps must be told one at a time, with 4
                    // threads too.
                    ASSERT_EQ(step.Index, next++);
                    const std::size_t s = step.Index;
                    EXPECT_EQ(step.Item, plan[s].Item);
                    EXPECT_EQ(step.NewName, plan[s].NewName);
                    EXPECT_EQ(step.Result.Outcome, expected[s].Outcome) << plan[s].NewName;
                    EXPECT_EQ(step.Result.Conflict, expected[s].Conflict);
                    // The simulator names the conflicting step, the forecast the list item.
                    // Children first, "š" clashes with step 601, which is item 600, "ś".
                    EXPECT_EQ(step.ConflictItem, expected[s].Conflict == kNoStep
                                                     ? kNoStep
                                                     : plan[expected[s].Conflict].Item);
                    failing += WouldFail(step.Result.Outcome) ? 1 : 0;
                });
            EXPECT_EQ(next, plan.size());
            EXPECT_EQ(failures, failing);
            // 86 targets exist and "š" clashes with "ś", which makes 87. In window order "Ú/ž"
            // fails too, as its directory has already become "U".
            EXPECT_EQ(failures, order == Order::Window ? 88U : 87U);
        }
    }
}

} // namespace
} // namespace plavun::rename
