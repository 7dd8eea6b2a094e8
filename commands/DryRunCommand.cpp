#include "commands/RunCommands.h"

namespace plavun::commands {

std::string NewName(std::string_view path, rename::Order order, const translit::NameRules& rules) {
    return rename::PlannedName(path, order, rules);
}

std::vector<rename::PlanStep> MakePlan(const checklist::CheckListData& list, rename::Order order,
                                       const translit::NameRules& rules) {
    return rename::MakePlan(list, order, rules);
}

DryRunResult DryRun(const checklist::CheckListData& list, rename::Order order,
                    const translit::NameRules& rules) {
    DryRunResult result;
    result.Plan = commands::MakePlan(list, order, rules);
    result.Failures = DryRun(list, result.Plan);
    return result;
}

std::size_t DryRun(const checklist::CheckListData& list, std::vector<rename::PlanStep>& plan) {
    return rename::SimulatePlan(list, plan);
}

} // namespace plavun::commands
