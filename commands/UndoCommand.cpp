#include "commands/RunCommands.h"

namespace plavun::commands {

UndoPlan PlanUndo(std::string_view journalText, const EntryExists& disk) {
    UndoPlan undo;
    rename::Journal journal;
    if (auto error = rename::ParseJournal(journalText, journal)) {
        undo.Refused = std::move(error);
        return undo;
    }
    undo.Unfinished = !journal.Ended;
    undo.Header = journal.Header;
    for (auto it = journal.Steps.rbegin(); it != journal.Steps.rend(); ++it) {
        bool made = it->State == rename::StepState::Done;
        if (it->State == rename::StepState::Pending) {
            const bool oldThere = disk(it->Old);
            const bool newThere = disk(it->New);
            made = newThere && !oldThere;
            if (oldThere == newThere) {
                undo.Undecided.push_back({it->Old, it->New});
            }
        }
        if (made) {
            undo.Steps.push_back({it->New, it->Old, it->Directory});
        }
    }
    return undo;
}

std::vector<rename::PlanStep> ListUndo(const UndoPlan& undo, checklist::CheckListData& list) {
    std::vector<rename::PlanStep> plan;
    for (const UndoStep& step : undo.Steps) {
        plan.push_back({list.Count(), step.Back, {}});
        list.Add(step.Current);
    }
    list.CheckAll();
    return plan;
}

RenameRunSettings UndoSettings(const UndoPlan& undo, const timespec& started) {
    RenameRunSettings settings;
    settings.Order = rename::Order::Window;
    settings.Threads = 1;
    settings.Header = {undo.Header.NewBase, undo.Header.OldBase, "undo",
                       rename::UtcTimeText(started)};
    settings.Started = started;
    return settings;
}

} // namespace plavun::commands
