#pragma once
// The dry run, the journaled rename and the undo, as plavun-cli runs them: each one
// call over the result list and the rename engine, as the window's rename command is.
// They decide and do; the front end words every message and prints every record,
// told through its observer and the results.

#include "checklist/CheckListData.h"
#include "core/Result.h"
#include "fs/BeneathMover.h"
#include "rename/Journal.h"
#include "rename/RenameEngine.h"
#include "rename/RenamePlan.h"
#include "translit/HostNames.h"

#include <cstddef>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <time.h> // timespec, which the Windows C library has in no namespace std
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace plavun::commands {

// Unchecks every item of the list that `paths` do not name (as the listing prints
// them). Returns the paths that name no item, each once, in their order.
std::vector<std::string_view> CheckOnly(checklist::CheckListData& list,
                                        const std::vector<std::string>& paths);

// The new path of an item in `order` by `rules`, as a rename would give it.
std::string NewName(std::string_view path, rename::Order order, const translit::NameRules& rules);

// The renames of the checked items of `list` in `order` by `rules`.
std::vector<rename::PlanStep> MakePlan(const checklist::CheckListData& list, rename::Order order,
                                       const translit::NameRules& rules);

// --- The dry run ---

// One step of a dry run's plan with its foreseen outcome.
struct PlannedRename {
    std::size_t Item = 0; // the entry's index in the list
    std::string_view Old; // its path
    std::string_view New; // the path the rename gives it
    rename::SimResult Result;
    // The old path of the earlier step a Clash or BelowRenamed comes from, or the
    // symbolic link a LinkInNewBase step meets; empty for none.
    std::string_view Conflict;
};
using PlanSink = std::function<void(const PlannedRename& step)>;

struct DryRunSettings {
    rename::Bases Bases; // of the run the plan is for (LinkInNewBase)
    // The threads that look at the disk ahead of the plan's play (rename::Foresight).
    unsigned Threads = 0;
    // Names compared without case everywhere, as on Windows, SMB shares and FAT (set
    // with portable names); elsewhere as each directory's file system compares them.
    bool FoldCase = false;
};

// The plan for the checked items of `list` in `order` by `rules`, each step played out
// over the disk beforehand and told to `told` as soon as it is, in the plan's order;
// nothing is renamed, and no plan is held. A symbolic link where the run would make its
// new base plain (LinkInNewBase) fails every step that changes a name. Returns the
// steps that would fail.
std::size_t DryRun(const checklist::CheckListData& list, rename::Order order,
                   const translit::NameRules& rules, const DryRunSettings& settings,
                   const PlanSink& told);
// The same for a plan made already (an undo's).
std::size_t DryRun(const checklist::CheckListData& list, const std::vector<rename::PlanStep>& plan,
                   const DryRunSettings& settings, const PlanSink& told);

// The symbolic link (on Windows the reparse point) that the new base of a run from
// `bases.Old` to `bases.New` meets where the run made it plain, which fails every
// rename below it with ELOOP; empty when there is none.
std::string LinkInNewBase(const rename::Bases& bases);

// --- Links told ---

// A symbolic link (on Windows a reparse point) below the chosen folder that a run's
// renames leave pointing at something other than the entry it pointed at.
struct BrokenLink {
    std::string Link;   // the link, where it is after the renames
    std::string Target; // what it holds
    std::string Points; // the path it points at after the renames
    std::string Entry;  // where the entry it pointed at is then
};

// The links a check found, watched across a rename run. Paths are compared as the
// front end's `absolute` makes them, by their spelling ("." and ".." taken by their
// names, not through the file system): a target that goes through another link is
// followed as written.
class LinkWatch {
public:
    // Each link read now, before anything is renamed (fs::ReadLink); kept are those
    // whose target is there.
    LinkWatch(const std::vector<std::string>& links,
              std::function<std::string(std::string_view path)> absolute);

    // Whether any link is kept: without one, nothing needs telling.
    bool Empty() const { return links_.empty(); }

    // A rename made (in a dry run: one foreseen to succeed), from its old path to its
    // new one, in the order made; kept only where it matters to a kept link.
    void Renamed(std::string_view oldPath, std::string_view newPath);

    // The kept links that the renames told leave pointing elsewhere, in the order found.
    std::vector<BrokenLink> Broken() const;

private:
    struct Watched {
        std::string Link;     // absolute, as spelled
        std::string Target;   // what it holds
        std::string Resolved; // absolute: the entry it points at before the renames
    };
    std::string Map(const std::string& path) const;

    std::function<std::string(std::string_view path)> absolute_;
    std::vector<Watched> links_;
    std::unordered_set<std::string> wanted_;            // the levels of their paths and targets
    std::unordered_map<std::string, std::string> made_; // old path to new, of those levels
};

// --- The journaled rename ---

// Where a run's journal goes.
struct JournalChoice {
    std::optional<std::string> File; // this file (which must not exist), made in any case
    bool None = false;               // no journal at all
    // Otherwise a new file in rename::DefaultJournalDirectory(), made only when some
    // rename changes a name.
};

struct RenameRunSettings {
    rename::Order Order = rename::Order::Window;
    // The undo of a children-first run, a directory before what was below it, on Threads
    // threads too (rename::RunPlanParentsFirst); Order is not looked at then.
    bool ParentsFirst = false;
    unsigned Threads =
        1; // children or parents first: 0 for the default, 1 for one step after another
    rename::JournalHeader Header; // the bases as the user gave them, the order, the start
    timespec Started{};           // names a new journal file
    JournalChoice Journal;
    std::string UndoCommand; // how the journal's comment says to undo it
    // A path as the journal keeps it (made absolute, so that an undo works from anywhere).
    std::function<std::string(std::string_view path)> Absolute;
    // Whether an item of the list is a directory.
    std::function<bool(std::size_t item)> IsDirectory;
    // For the undo: the identities its bases must have (as it checked them: each mover
    // of the run acts in those directories only) and since when an unmarked reservation
    // is one of the run it undoes (rename::Bases).
    std::optional<fs::DirectoryIdentity> OldId;
    std::optional<fs::DirectoryIdentity> NewId;
    std::optional<std::int64_t> UnmarkedSince;
};

// The settings of a rename of the entries found below `directory` in `order`.
RenameRunSettings RenameSettings(std::string_view directory, rename::Order order,
                                 const translit::NameRules& rules, const timespec& started);

// What the front end is told while a journaled run goes on. Its calls come from one
// thread at a time.
class RenameRunObserver {
public:
    virtual ~RenameRunObserver() = default;
    // Right before the first step and right after the last (even when there is none).
    virtual void Begin() {}
    virtual void End() {}
    // Asked before each step: true ends the run there.
    virtual bool StopRequested() { return false; }
    // Why the run stopped early, for the journal's end record ("SIGINT",
    // "output-closed"); empty when the front end did not stop it. Asked after End.
    virtual std::string StopReason() { return {}; }
    // The intents of the renames about to be made are on record. `outcomes`: the renames
    // that changed a name and the failures so far.
    virtual void Intended(std::size_t outcomes) { (void)outcomes; }
    // A rename that changes a name was made or failed, and the journal has not been told
    // yet; `outcomes` counts it.
    virtual void Made(std::size_t outcomes) { (void)outcomes; }
    // A step's outcome, told after the journal. `changed`: the step changes a name (a
    // step whose new name is its old one renames nothing).
    virtual void Renamed(const rename::PlanStep& step, std::string_view oldName, bool changed) {
        (void)step, (void)oldName, (void)changed;
    }
    // `renamedAbove`: the directory above the entry (its old path) that this run
    // renamed earlier, which took the entry away with it; empty when the failure has
    // another cause.
    virtual void Failed(const rename::PlanStep& step, std::string_view oldName,
                        const Result<void>& result, std::string_view renamedAbove, bool changed) {
        (void)step, (void)oldName, (void)result, (void)renamedAbove, (void)changed;
    }
};

struct RenameRunResult {
    bool Ran = false; // false when no journal could be made: nothing was renamed
    // Why not: a base that is not absolute even after Absolute (the working directory
    // could not be told); else the journal's JournalError.
    bool RelativeBase = false;
    // Or the journal key could not be had (Journal then is its path, empty when the
    // state folder is not known; JournalError the errno).
    bool KeyFailed = false;
    std::size_t Renamed = 0; // renames that changed a name
    std::size_t Failed = 0;
    // Of those failures, the entries whose directory the run had renamed before them
    // (in the window's order, which renames a directory before what is in it): a second
    // run, or one in children-first order, renames them.
    std::size_t BelowRenamed = 0;
    // The journal written (empty for none), where it is after the run (a directory the
    // run renamed may hold it), or where none could be made; the errno of the failure
    // to make or to write it.
    std::string Journal;
    int JournalError = 0;
};

// Carries the plan out through the rename engine, each rename that changes a name
// journaled (its intent before it, its outcome after), and the front end told of
// each step. The run stops before its next step when the observer asks, or when the
// journal cannot be written.
RenameRunResult RenameRun(checklist::CheckListData& list, const std::vector<rename::PlanStep>& plan,
                          const RenameRunSettings& settings, RenameRunObserver& observer);

// --- The undo ---

// Whether an entry is there (a symbolic link itself, not its target).
using EntryExists = std::function<bool(const std::string& path)>;

struct UndoStep {
    std::string Current; // the path the entry has now (the journal's new one)
    std::string Back;    // its old path, which it gets back
    bool Directory = false;
};

// A rename of a killed run, which the disk cannot decide: both paths are there (the
// new one maybe holding an empty entry that nothing tells from the user's: Empty),
// or neither.
struct UndecidedStep {
    std::string Old;
    std::string New;
    bool Directory = false;
    bool Empty = false;
};

// A rename its run was killed in the middle of, where the file system refused
// RENAME_NOREPLACE: what it left at its new path (fs::MoveLeft: SecondName, Reserved or
// ReservedAlone; Nothing for a mark only) is taken back before the undo's renames,
// leaving the entry at its old path as before the run (or, killed during an earlier
// undo, `Reverse`: what that undo's rename left at the old path, taken back so that the
// entry goes back from its new path).
struct TakeBackStep {
    std::string Old;
    std::string New;
    bool Directory = false;
    fs::MoveLeft Left = fs::MoveLeft::Nothing;
    bool Reverse = false;
};

struct UndoPlan {
    // The journal is not one: the line and the problem. Nothing is undone.
    std::optional<rename::JournalError> Refused;
    bool Unfinished = false;     // no end record: its run was killed
    std::vector<UndoStep> Steps; // last rename first
    std::vector<UndecidedStep> Undecided;
    std::vector<TakeBackStep> TakeBack;
    rename::JournalHeader Header; // the journal's
    // The run's start (seconds since 1970): an unmarked reservation made since is its.
    std::int64_t Since = 0;
    // The mover of the undo, from the run's new base to its old one, holding the bases
    // whose identities were checked; the take-backs go through it (the undo's renames
    // through movers of their own that check the same identities: UndoSettings).
    std::shared_ptr<fs::BeneathMover> Mover;
};

// The completed renames of a journal (its text), last first, each back to its old
// name; a rename the journal leaves open is taken when the disk shows it made (the
// new path there and the old one not): asked of `disk`, or when that is empty looked
// at from the run's bases by descriptors, as the moves resolve paths (past PATH_MAX
// too). Looked at that way, a rename killed between the steps of a fallback move
// (fs::MoveLeft) goes to TakeBack, and the undo's renames finish a rename of an
// earlier undo killed that way.
// The journal is trusted as `trust` says (rename::ParseJournal); its bases must still
// be the directories they were when the run began (their identities as the journal
// records them): a base replaced, or a link put in its place, refuses the whole
// journal, naming the line of that base's identity.
UndoPlan PlanUndo(std::string_view journal, const EntryExists& disk,
                  const rename::JournalTrust& trust = {});

// The undo's entries added to `list`, checked, and the plan that renames them back.
std::vector<rename::PlanStep> ListUndo(const UndoPlan& undo, checklist::CheckListData& list);

// Takes back what each of undo.TakeBack left, before the undo's renames; the result of
// each, in their order (a failure leaves what is there as it is).
std::vector<Result<void>> TakeBackInterrupted(const UndoPlan& undo);

// The settings of the undo's own run, from the journal's new base to its old one
// (journaled too, so that it can be undone): a children-first run's undone parents first
// on the default threads, any other's one step after another; every mover of it acts
// only in the bases the undo checked.
RenameRunSettings UndoSettings(const UndoPlan& undo, const timespec& started);

} // namespace plavun::commands
