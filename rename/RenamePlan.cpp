#include "rename/RenamePlan.h"

#include "checklist/CheckListData.h"
#include "core/Paths.h"
#include "translit/HostNames.h"

#include <algorithm>

namespace plavun::rename {

std::string ChildrenFirstName(std::string_view path) {
    return ChildrenFirstName(path, translit::NameRules{});
}

std::string ChildrenFirstName(std::string_view path, const translit::NameRules& rules) {
    const std::size_t last = paths::LastSeparator(path, rules.style);
    const std::size_t start =
        last == std::string_view::npos ? paths::RootLength(path, rules.style) : last + 1;
    std::string name(path.substr(0, start));
    name += translit::HostRemoveDiacriticsComponent(path.substr(start), rules);
    return name;
}

std::string PlannedName(std::string_view path, Order order) {
    return PlannedName(path, order, translit::NameRules{});
}

std::string PlannedName(std::string_view path, Order order, const translit::NameRules& rules) {
    return order == Order::ChildrenFirst ? ChildrenFirstName(path, rules)
                                         : translit::HostRemoveDiacritics(path, rules);
}

std::vector<PlanStep> MakePlan(const checklist::CheckListData& list, Order order) {
    return MakePlan(list, order, translit::NameRules{});
}

std::vector<PlanStep> MakePlan(const checklist::CheckListData& list, Order order,
                               const translit::NameRules& rules) {
    std::vector<PlanStep> plan;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        if (list.Checked(i)) {
            plan.push_back({i, PlannedName(list.Text(i), order, rules), {}});
        }
    }
    if (order == Order::ChildrenFirst) {
        std::vector<std::size_t> depth(list.Count());
        for (const PlanStep& step : plan) {
            const std::string text = list.Text(step.Item);
            depth[step.Item] =
                static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [&rules](char c) {
                    return paths::IsSeparator(c, rules.style);
                }));
        }
        std::stable_sort(plan.begin(), plan.end(), [&](const PlanStep& a, const PlanStep& b) {
            return depth[a.Item] > depth[b.Item];
        });
    }
    return plan;
}

bool WouldFail(SimOutcome outcome) {
    return outcome != SimOutcome::Ok && outcome != SimOutcome::Unchanged;
}

std::size_t SimulatePlan(const checklist::CheckListData& list, std::vector<PlanStep>& plan,
                         paths::Style style) {
    RenameSimulator simulator(style);
    std::size_t failures = 0;
    for (std::size_t s = 0; s < plan.size(); ++s) {
        plan[s].Result = simulator.Rename(list.Text(plan[s].Item), plan[s].NewName, s);
        if (WouldFail(plan[s].Result.Outcome)) {
            ++failures;
        }
    }
    return failures;
}

} // namespace plavun::rename
