/*
 * Foresees a rename run without carrying it out and hands each step to the front end's sink. Both
 * DryRun overloads wrap the engine's ForeseePlan in a callback and pass it to Told, which looks
 * once for a symbolic link in the new base, then turns each foreseen step into a PlannedRename as
 * it is played. The count returned joins the engine's failures with those the link alone causes.
 */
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

namespace {

// Each foreseen step told as the front end takes it: its paths, its conflict's path, and
// the link in the new base for every step that changes a name.
std::size_t
Told(const checklist::CheckListData& list, const DryRunSettings& settings, const PlanSink& told,
     const std::function<std::size_t(const rename::Foresight&, const rename::ForeseenSink&)>&
         foresee) {
    const std::string link = LinkInNewBase(settings.Bases);
    rename::Foresight foresight;
    foresight.FoldCase = settings.FoldCase;
    foresight.Threads = settings.Threads;
    std::size_t linked = 0; // steps that fail by the link alone
    const std::size_t failures = foresee(foresight, [&](const rename::ForeseenStep& step) {
        PlannedRename planned;
        planned.Item = step.Item;
        planned.Old = step.OldName;
        planned.New = step.NewName;
        planned.Result = step.Result;
        // Owns the text that planned.Conflict views, and dies with this call: a sink that keeps a
        // step must copy its strings.
        std::string conflict;
        if (step.ConflictItem != rename::kNoStep) {
            conflict = list.Text(step.ConflictItem);
            planned.Conflict = conflict;
        }
        if (!link.empty() && planned.Old != planned.New) {
            // Must come before the result is overwritten, since it reads the engine's outcome.
            // With 2 name-changing steps failing already and 3 more failing by the link, it adds 3
            // and the total is 5, not 7.
            linked += rename::WouldFail(step.Result.Outcome) ? 0 : 1;
            planned.Result = {rename::SimOutcome::LinkInNewBase, rename::kNoStep,
                              translit::NameFault::None};
            planned.Conflict = link;
        }
        told(planned);
    });
    return failures + linked;
}

} // namespace

std::size_t DryRun(const checklist::CheckListData& list, rename::Order order,
                   const translit::NameRules& rules, const DryRunSettings& settings,
                   const PlanSink& told) {
    return Told(list, settings, told,
                [&](const rename::Foresight& foresight, const rename::ForeseenSink& sink) {
                    return rename::ForeseePlan(list, order, rules, foresight, sink);
                });
}

std::size_t DryRun(const checklist::CheckListData& list, const std::vector<rename::PlanStep>& plan,
                   const DryRunSettings& settings, const PlanSink& told) {
    return Told(list, settings, told,
                [&](const rename::Foresight& foresight, const rename::ForeseenSink& sink) {
                    return rename::ForeseePlan(list, plan, foresight, sink);
                });
}

std::string LinkInNewBase(const rename::Bases& bases) {
    // With equal bases there is no separate new base to look at, so no mover is made.
    if (bases.Old == bases.New) {
        return {};
    }
    fs::BeneathMover mover(bases.Old, bases.New);
    std::string link;
    // Only ELOOP tells of a link; any other state, an error included, gives the empty string.
    return mover.NewBaseState(link) == ELOOP ? link : std::string();
}

} // namespace plavun::commands
