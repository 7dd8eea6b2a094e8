#include "rename/RenamePlan.h"

#include "checklist/CheckListData.h"

#include <gtest/gtest.h>

namespace plavun::rename {
namespace {

TEST(RenamePlan, ChildrenFirstChangesOnlyTheLastComponent) {
    EXPECT_EQ(ChildrenFirstName("/d/Účty/Ďalší"), "/d/Účty/Dalsi");
    EXPECT_EQ(ChildrenFirstName("/d/Účty/plain.txt"), "/d/Účty/plain.txt");
    EXPECT_EQ(ChildrenFirstName("Čaj"), "Caj");
    EXPECT_EQ(PlannedName("/d/Účty/Ďalší", Order::Window), "/d/Ucty/Dalsi");
}

TEST(RenamePlan, NamesFollowTheRulesGiven) {
    translit::NameRules rules;
    rules.portable = true;
    rules.charset = translit::LegacyCharset::Open("iso-8859-2").Value();
    EXPECT_EQ(PlannedName("d/Ł?/\xb9x", Order::Window, rules), "d/_/sx");
    EXPECT_EQ(PlannedName("d/Ł?/\xb9x", Order::Window), "d/ ?/ax"); // 0xB9 is "ą" in Windows-1250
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
        return std::string(info.param.name);
    });

TEST(RenamePlan, PortableNamesKeepTheDrivesColon) {
    EXPECT_EQ(PlannedName("C:Ł?", Order::ChildrenFirst, WindowsRules(true)), "C:_");
    EXPECT_EQ(PlannedName("C:\\Č:\\čon.txt", Order::Window, WindowsRules(true)),
              "C:\\C_\\con_.txt");
    // The POSIX style knows no drive: the ':' goes there.
    translit::NameRules posix = WindowsRules(true);
    posix.style = paths::Style::Posix;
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
    EXPECT_EQ(texts, (std::vector<std::string>{"r/Ú\\Ď\\ň", "r\\Ú/ž", "r\\á", "r\\Ú"}));
}

TEST(RenamePlan, WindowOrderOrDeepestFirstOverTheCheckedItems) {
    checklist::CheckListData list;
    for (const char* path : {"r/á", "r/Ú", "r/Ú/ž", "r/Ú/Ď", "r/Ú/Ď/ň", "r/Ú/é", "r/ô", "r/í"}) {
        list.Add(path);
    }
    list.CheckAll();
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

} // namespace
} // namespace plavun::rename
