#pragma once
// The one way renames are carried out, for the window and for plavun-cli alike: the
// steps of a plan one after another, each through a mover that acts only on the entry
// a check found below its directory, each step told to an observer as it happens, and
// the result list kept as the window's rename command keeps it (a renamed item takes
// its new path and is unchecked; a failed one keeps its text and its mark).

#include "core/Paths.h"
#include "core/Result.h"
#include "fs/BeneathMover.h"
#include "rename/RenamePlan.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plavun::checklist {
class CheckListData;
} // namespace plavun::checklist

namespace plavun::rename {

// The leading parts the old and the new paths of a run begin with; and, for an undo,
// what the directories there must be (their identities, as it checked them: every mover
// of the run then acts in those directories only, fs::BeneathMover::ExpectBases) and
// since when an unmarked reservation counts as one of the run it undoes
// (fs::BeneathMover::TakeUnmarkedReservationsSince).
struct Bases {
    std::string Old;
    std::string New;
    std::optional<fs::DirectoryIdentity> OldId = std::nullopt;
    std::optional<fs::DirectoryIdentity> NewId = std::nullopt;
    std::optional<std::int64_t> UnmarkedSince = std::nullopt;
};

// Tells `mover`, made over `bases`, what else they say.
void Prepare(fs::BeneathMover& mover, const Bases& bases);

// The bases of a run over the entries found below `directory` (as the user gave it):
// in the window's order the whole path is made plain, so the new paths begin with the
// directory made plain (which is made component by component, like every path); children
// first keeps the directory as it is. `rules` are the rules the plan's new names are made
// by.
Bases BasesFor(std::string_view directory, Order order, const translit::NameRules& rules = {});

// Told of every step. `index` is the step's place in the plan; `oldName` the path the
// entry had before the step (the item's text by then holds the new one after a
// rename).
class RenameObserver {
public:
    virtual ~RenameObserver() = default;
    // Right before the rename; false stops the run without making it.
    virtual bool Starting(std::size_t index, const PlanStep& step, std::string_view oldName) {
        (void)index, (void)step, (void)oldName;
        return true;
    }
    // After the Starting of one step, or of a few steps of one directory that one
    // thread then renames one after another, before any of those renames; false stops
    // the run without making them. (A journal hands their intents to the kernel here,
    // in one write.)
    virtual bool Started() { return true; }
    virtual void Renamed(std::size_t index, const PlanStep& step, std::string_view oldName) {
        (void)index, (void)step, (void)oldName;
    }
    virtual void Failed(std::size_t index, const PlanStep& step, std::string_view oldName,
                        const Result<void>& result) {
        (void)index, (void)step, (void)oldName, (void)result;
    }
    // Asked before each step; true ends the run there.
    virtual bool StopRequested() { return false; }
};

struct RunSummary {
    std::size_t Renamed = 0; // steps that succeeded (an unchanged name counts)
    std::size_t Failed = 0;
    bool Stopped = false; // the observer ended the run before its last step
};

// Whether a rename to `newPath` may be asked of the system: with the Windows style a new
// last name that Windows would refuse, or would create as another name (a trailing dot
// or space stripped), fails here with EINVAL and translit::NameFaultText, the words of
// the dry run, before anything is moved; a last name longer than 255 UTF-16 units fails
// with ENAMETOOLONG. Always succeeds with the POSIX style.
Result<void> CheckNewName(std::string_view newPath, paths::Style style = paths::kNativeStyle);

// A step whose new name is its old one renames nothing: it succeeds when the entry
// exists and the mover is not asked. Every other step's new name goes through
// CheckNewName in `style` first.
RunSummary RunPlan(checklist::CheckListData& list, const std::vector<PlanStep>& plan,
                   fs::BeneathMover& mover, RenameObserver& observer,
                   paths::Style style = paths::kNativeStyle);

// The number of threads a children-first run uses when told 0: the CPUs this process
// may run on, at most kMaxRenameThreads.
inline constexpr unsigned kMaxRenameThreads = 8;
unsigned DefaultRenameThreads();
// The most steps of one directory a thread takes at once.
inline constexpr std::size_t kRenameBatch = 16;

// The plan carried out over `bases` in `order`, children first on `threads` threads (0
// for DefaultRenameThreads(); the window's order always takes one step after another).
// A parallel run keeps what a run one step after another gives, step for step:
// - the steps in one directory are taken one after another in the plan's order, so
//   that of two entries made plain to one name the same one wins;
// - a step waits until every step below its entry (at any depth) is over, so no path
//   a step acts on changes while it runs;
// - each thread has a mover of its own;
// - a thread takes the next steps of one directory that are ready, up to
//   kRenameBatch, and renames them one after another;
// - the observer is called by one thread at a time: Starting for each step a thread
//   takes, Started, then (the renames made outside that turn) Renamed or Failed for
//   each; steps end in any order, so one step's Starting may come between another's
//   Starting and its outcome;
// - the list is changed only in those turns;
// - once StopRequested is true, a Starting or a Started false, no step starts; those a
//   thread has taken and been told Started of are renamed and told.
// Paths are taken in `style`: its separators tell directories (on Windows names that
// differ only in case are one directory), and its name rules hold (CheckNewName).
RunSummary RunPlan(checklist::CheckListData& list, const std::vector<PlanStep>& plan,
                   const Bases& bases, Order order, RenameObserver& observer, unsigned threads,
                   paths::Style style = paths::kNativeStyle);

// The undo of a children-first run on `threads` threads (0 for DefaultRenameThreads()),
// as RunPlan takes the run, mirrored: the plan is the run's renames last first, each of
// the last component of a path alone, so that a directory's comes before those of
// everything that was below it. A step waits until the nearest earlier step that renames
// a directory its entry lies in (from that name or to it) is over, which waits for its
// own in turn; the steps in one directory are taken one after another in the plan's
// order; so the run keeps what one step after another gives, step for step, with the
// threads, batches, movers and observer calls of RunPlan's parallel run. A plan of any
// other shape (a step that moves an entry to another directory, or one that renames a
// directory above an earlier step's entry) runs one step after another.
RunSummary RunPlanParentsFirst(checklist::CheckListData& list, const std::vector<PlanStep>& plan,
                               const Bases& bases, RenameObserver& observer, unsigned threads,
                               paths::Style style = paths::kNativeStyle);

// The checked items of the list, found below `directory`, renamed in `order`.
RunSummary RunRenames(checklist::CheckListData& list, std::string_view directory, Order order,
                      RenameObserver& observer);

// Whether `path` lies below `base`: the base (trailing separators allowed; empty for the
// POSIX root), a separator, and one or more names none of which is empty, "." or "..";
// separators as `style` has them (on Windows '\' and '/', and a base such as "C:\" or
// "\\server\share\").
bool LiesBelow(std::string_view base, std::string_view path,
               paths::Style style = paths::kNativeStyle);

} // namespace plavun::rename
