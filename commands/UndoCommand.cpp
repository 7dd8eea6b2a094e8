#include "commands/RunCommands.h"

#include "fs/BeneathMover.h"

#include <algorithm>
#include <limits>

namespace plavun::commands {

namespace {

using Base = fs::BeneathMover::Base;

// Whether the run's bases, as `mover` (from the run's new base to its old one) holds
// them, are still the directories the journal knew; the problem otherwise. From then on
// the mover acts in those directories only.
std::optional<rename::JournalError> CheckBases(const rename::Journal& journal,
                                               fs::BeneathMover& mover) {
    const rename::JournalHeader& header = journal.Header;
    if (header.OldIdLine == 0) {
        return std::nullopt; // version 1, taken as foreign: nothing to check
    }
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
                base.Line,
                {N_("the directory %1 is no longer the one the run renamed in (it "
                    "was replaced or moved, or a link stands in its place)"),
                 {base.Path}}};
        }
    }
    mover.ExpectBases(header.NewId, header.OldId);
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
    // As the undo's moves will reach the bases: from the run's new base to its old one.
    undo.Mover = std::make_shared<fs::BeneathMover>(journal.Header.NewBase, journal.Header.OldBase);
    if (auto error = CheckBases(journal, *undo.Mover)) {
        undo.Refused = std::move(error);
        undo.Mover.reset();
        return undo;
    }
    undo.Unfinished = !journal.Ended;
    undo.Header = journal.Header;
    // A journal without a start that reads as one takes no unmarked reservation.
    undo.Since = rename::ParseUtcTime(journal.Header.Started)
                     .value_or(std::numeric_limits<std::int64_t>::max());
    undo.Mover->TakeUnmarkedReservationsSince(undo.Since);
    // A rename left open is decided by the disk, each path looked at from its base as
    // the moves reach it (so past PATH_MAX too), unless the caller looks itself. The
    // run's old paths lie below the undo mover's new base, its new ones below the old.
    fs::BeneathMover& mover = *undo.Mover;
    const auto left = [&](const rename::JournalStep& step) {
        if (disk) {
            const bool oldThere = disk(step.Old);
            const bool newThere = disk(step.New);
            return oldThere == newThere ? (oldThere ? fs::MoveLeft::Taken : fs::MoveLeft::Gone)
                   : oldThere           ? fs::MoveLeft::Nothing
                                        : fs::MoveLeft::Made;
        }
        return mover.Left(step.Old, Base::New, step.New, Base::Old, undo.Since);
    };
    for (auto it = journal.Steps.rbegin(); it != journal.Steps.rend(); ++it) {
        bool made = it->State == rename::StepState::Done;
        if (it->State == rename::StepState::Pending) {
            switch (const fs::MoveLeft found = left(*it)) {
            case fs::MoveLeft::Made:
                made = true;
                break;
            case fs::MoveLeft::Nothing:
                // A mark the move may have left on the entry goes with the others.
                if (!disk) {
                    undo.TakeBack.push_back({it->Old, it->New, it->Directory, found, false});
                }
                break;
            case fs::MoveLeft::SecondName:
            case fs::MoveLeft::Reserved:
                undo.TakeBack.push_back({it->Old, it->New, it->Directory, found, false});
                break;
            case fs::MoveLeft::ReservedAlone:
                // Its reservation goes; where the entry went nobody knows.
                undo.TakeBack.push_back({it->Old, it->New, it->Directory, found, false});
                undo.Undecided.push_back({it->Old, it->New, it->Directory, false});
                break;
            case fs::MoveLeft::Gone:
                undo.Undecided.push_back({it->Old, it->New, it->Directory, false});
                break;
            case fs::MoveLeft::TakenByEmpty:
            case fs::MoveLeft::Taken: {
                // Both there: maybe what an undo of this journal, killed in the middle
                // of its rename back, left at the old path.
                const fs::MoveLeft back =
                    disk ? fs::MoveLeft::Taken
                         : mover.Left(it->New, Base::Old, it->Old, Base::New, undo.Since);
                if (back == fs::MoveLeft::SecondName || back == fs::MoveLeft::Reserved) {
                    undo.TakeBack.push_back({it->Old, it->New, it->Directory, back, true});
                    made = true;
                } else {
                    undo.Undecided.push_back(
                        {it->Old, it->New, it->Directory, found == fs::MoveLeft::TakenByEmpty});
                }
                break;
            }
            }
        }
        if (made) {
            undo.Steps.push_back({std::move(it->New), std::move(it->Old), it->Directory});
        }
    }
    return undo;
}

std::vector<Result<void>> TakeBackInterrupted(const UndoPlan& undo) {
    std::vector<Result<void>> results;
    for (const TakeBackStep& step : undo.TakeBack) {
        const Result<fs::MoveLeft> taken =
            step.Reverse
                ? undo.Mover->TakeBack(step.New, Base::Old, step.Old, Base::New, undo.Since)
                : undo.Mover->TakeBack(step.Old, Base::New, step.New, Base::Old, undo.Since);
        if (taken.Ok()) {
            results.emplace_back();
        } else {
            results.emplace_back(taken.Error());
        }
    }
    return results;
}

std::vector<rename::PlanStep> ListUndo(const UndoPlan& undo, checklist::CheckListData& list) {
    std::vector<rename::PlanStep> plan;
    plan.reserve(undo.Steps.size());
    for (const UndoStep& step : undo.Steps) {
        plan.push_back({list.Count(), step.Back});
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
    settings.OldId = undo.Header.NewId;
    settings.NewId = undo.Header.OldId;
    settings.UnmarkedSince = undo.Since;
    return settings;
}

} // namespace plavun::commands
