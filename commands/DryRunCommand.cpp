#include "commands/RunCommands.h"

#include "fs/BeneathMover.h"

#include <cerrno>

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

std::string LinkInNewBase(const rename::Bases& bases) {
    if (bases.Old == bases.New) {
        return {};
    }
    fs::BeneathMover mover(bases.Old, bases.New);
    std::string link;
    return mover.NewBaseState(link) == ELOOP ? link : std::string();
}

std::size_t MarkLinkInNewBase(const checklist::CheckListData& list,
                              std::vector<rename::PlanStep>& plan, std::string_view link) {
    if (link.empty()) {
        return 0;
    }
    std::size_t added = 0;
    for (rename::PlanStep& step : plan) {
        if (list.Text(step.Item) == step.NewName) {
            continue;
        }
        added += rename::WouldFail(step.Result.Outcome) ? 0 : 1;
        step.Result = {rename::SimOutcome::LinkInNewBase, rename::kNoStep,
                       translit::NameFault::None};
    }
    return added;
}

} // namespace plavun::commands
