#include "commands/RunCommands.h"

#include "fs/BeneathMover.h"

#include <algorithm>

namespace plavun::commands {

namespace {

// Whether the run's bases are still the directories the journal knew; the problem
// otherwise.
std::optional<rename::JournalError> CheckBases(const rename::Journal& journal) {
    const rename::JournalHeader& header = journal.Header;
    if (header.OldIdLine == 0) {
        return std::nullopt; // version 1, taken as foreign: nothing to check
    }
    // As the undo's moves will reach them: from the run's new base to its old one.
    fs::BeneathMover mover(header.NewBase, header.OldBase);
    const bool anything = std::any_of(
        journal.Steps.begin(), journal.Steps.end(),
        [](const rename::JournalStep& step) { return step.State != rename::StepState::Failed; });
    const struct {
        bool New;
        const std::optional<fs::DirectoryIdentity>& Recorded;
        std::size_t Line;
        const std::string& Path;
    } bases[] = {{false, header.NewId, header.NewIdLine, header.NewBase},
                 {true, header.OldId, header.OldIdLine, header.OldBase}};
    for (const auto& base : bases) {
        fs::DirectoryIdentity now;
        const bool there = mover.BaseIdentity(base.New, now);
        if (!anything && !there) {
            continue;
        }
        if (!base.Recorded || !there || !(now == *base.Recorded)) {
            return rename::JournalError{
                base.Line, "adresár " + base.Path +
                               " už nie je ten, v ktorom beh premenúval (je nahradený, "
                               "presunutý alebo je na jeho mieste odkaz)"};
        }
    }
    return std::nullopt;
}

} // namespace

UndoPlan PlanUndo(std::string_view journalText, const EntryExists& disk,
                  const rename::JournalTrust& trust) {
    UndoPlan undo;
    rename::Journal journal;
    if (auto error = rename::ParseJournal(journalText, journal, trust)) {
        undo.Refused = std::move(error);
        return undo;
    }
    if (auto error = CheckBases(journal)) {
        undo.Refused = std::move(error);
        return undo;
    }
    undo.Unfinished = !journal.Ended;
    undo.Header = journal.Header;
    // A rename left open is decided by the disk, each path looked at from its base as
    // the moves reach it (so past PATH_MAX too), unless the caller looks itself.
    fs::BeneathMover probe(journal.Header.OldBase, journal.Header.NewBase);
    const auto there = [&](const std::string& path, bool newBase) {
        return disk ? disk(path) : probe.Exists(path, newBase);
    };
    for (auto it = journal.Steps.rbegin(); it != journal.Steps.rend(); ++it) {
        bool made = it->State == rename::StepState::Done;
        if (it->State == rename::StepState::Pending) {
            const bool oldThere = there(it->Old, false);
            const bool newThere = there(it->New, true);
            made = newThere && !oldThere;
            if (oldThere == newThere) {
                undo.Undecided.push_back({it->Old, it->New});
            }
        }
        if (made) {
            undo.Steps.push_back({std::move(it->New), std::move(it->Old), it->Directory});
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
    // What a children-first run did, its renames last first, undone in parallel as it
    // was made: each directory before everything that was below it.
    settings.ParentsFirst = undo.Header.Order == "children-first";
    settings.Threads = settings.ParentsFirst ? 0 : 1;
    settings.Header.OldBase = undo.Header.NewBase;
    settings.Header.NewBase = undo.Header.OldBase;
    settings.Header.Order = "undo";
    settings.Header.Started = rename::UtcTimeText(started);
    settings.Started = started;
    return settings;
}

} // namespace plavun::commands
