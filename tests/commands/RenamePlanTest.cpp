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
