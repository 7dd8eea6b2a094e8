/*
 * Builds rename steps from the checked items of a list and tries them on a simulator. MakePlan
 * fixes the names and the order; SimulatePlan then fills in each step's Result and counts those
 * that would fail.
 */
#include "RenamePlan.h"

#include "CheckListData.h"
#include "HostNames.h"

#include <algorithm>

namespace plavun::cli {

std::string ChildrenFirstName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    // For "a/b/č" the last slash is at 3, so start is 4 and "a/b/" stays as it is; without a slash
    // the whole path is the name.
    const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    std::string name(path.substr(0, start));
    name += HostRemoveDiacriticsComponent(path.substr(start));
    return name;
}

std::string PlannedName(std::string_view path, bool childrenFirst) {
    return childrenFirst ? ChildrenFirstName(path) : HostRemoveDiacritics(path);
}

std::vector<TPlanStep> MakePlan(const TCheckListData& list, bool childrenFirst) {
    std::vector<TPlanStep> plan;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        if (list.Checked(i)) {
            plan.push_back({i, PlannedName(list.Text(i), childrenFirst), {}});
        }
    }
    if (childrenFirst) {
        std::vector<std::size_t> depth(list.Count());
        for (const TPlanStep& step : plan) {
            const std::string_view text = list.Text(step.Item);
            depth[step.Item] = static_cast<std::size_t>(std::count(text.begin(), text.end(), '/'));
        }
        // Each step changes only the last component, so "a/b/c" (depth 2) must go before "a/b"
        // (depth 1), or its old path would be gone. Stable sorting keeps list order within a
        // depth.
        std::stable_sort(plan.begin(), plan.end(), [&](const TPlanStep& a, const TPlanStep& b) {
            return depth[a.Item] > depth[b.Item];
        });
    }
    return plan;
}

bool WouldFail(TSimOutcome outcome) {
    return outcome != TSimOutcome::Ok && outcome != TSimOutcome::Unchanged;
}

std::size_t SimulatePlan(const TCheckListData& list, std::vector<TPlanStep>& plan) {
    TRenameSimulator simulator;
    std::size_t failures = 0;
    for (std::size_t s = 0; s < plan.size(); ++s) {
        plan[s].Result = simulator.Rename(list.Text(plan[s].Item), plan[s].NewName, s);
        if (WouldFail(plan[s].Result.Outcome)) {
            ++failures;
        }
    }
    return failures;
}

} // namespace plavun::cli
