#include "RenameEngine.h"

#include "CheckListData.h"
#include "HostNames.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace plavun::rename {

Bases BasesFor(std::string_view directory, Order order) {
    return {std::string(directory),
            order == Order::Window ? HostRemoveDiacritics(directory) : std::string(directory)};
}

bool LiesBelow(std::string_view base, std::string_view path) {
    while (!base.empty() && base.back() == '/') {
        base.remove_suffix(1);
    }
    if (path.size() <= base.size() + 1 || !path.starts_with(base) || path[base.size()] != '/') {
        return false;
    }
    return ForEachPathName(path.substr(base.size() + 1), [](std::string_view name) {
        return !name.empty() && name != "." && name != "..";
    });
}

namespace {

fs::RenameResult Unchanged(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
        return {true, 0, {}};
    }
    const int error = errno;
    return {false, error, std::strerror(error)};
}

} // namespace

RunSummary RunPlan(TCheckListData& list, const std::vector<PlanStep>& plan, fs::BeneathMover& mover,
                   RenameObserver& observer) {
    RunSummary summary;
    for (std::size_t s = 0; s < plan.size(); ++s) {
        const PlanStep& step = plan[s];
        const std::string oldName(list.Text(step.Item));
        if (observer.StopRequested() || !observer.Starting(s, step, oldName)) {
            summary.Stopped = true;
            break;
        }
        const fs::RenameResult result =
            oldName == step.NewName ? Unchanged(oldName) : mover.Move(oldName, step.NewName);
        if (result.Ok) {
            ++summary.Renamed;
            list.SetText(step.Item, step.NewName);
            list.SetChecked(step.Item, false);
            observer.Renamed(s, step, oldName);
        } else {
            ++summary.Failed;
            observer.Failed(s, step, oldName, result);
        }
    }
    return summary;
}

RunSummary RunRenames(TCheckListData& list, std::string_view directory, Order order,
                      RenameObserver& observer) {
    const std::vector<PlanStep> plan = MakePlan(list, order);
    if (plan.empty()) {
        return {};
    }
    const Bases bases = BasesFor(directory, order);
    fs::BeneathMover mover(bases.Old, bases.New);
    return RunPlan(list, plan, mover, observer);
}

} // namespace plavun::rename
