#pragma once
// The renames a run makes, in the order it makes them: the window's order with whole
// paths made plain, or children first with only the last component of each path made
// plain; and their play-out beforehand, for a plan shown without renaming anything.

#include "rename/RenameSimulator.h"
#include "translit/HostNames.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plavun::checklist {
class CheckListData;
} // namespace plavun::checklist

namespace plavun::rename {

enum class Order {
    Window,        // the list's order, the whole path made plain
    ChildrenFirst, // deepest first, the last component made plain
};

struct PlanStep {
    std::size_t Item = 0; // the entry's index in the result list
    std::string NewName;
};

// The path with only its last component made plain ("a/Čaj/Ž.txt" -> "a/Čaj/Z.txt"),
// by the default rules or by `rules`; the last component is the one after the last
// separator of rules.style, or after the root (never part of the root: "C:" stays).
std::string ChildrenFirstName(std::string_view path);
std::string ChildrenFirstName(std::string_view path, const translit::NameRules& rules);

// The new path of an entry: the whole path made plain, or the last component only.
std::string PlannedName(std::string_view path, Order order);
std::string PlannedName(std::string_view path, Order order, const translit::NameRules& rules);

// The checked items of the list as renames. In the window's order, or deepest first
// (most path delimiters first; entries of one depth keep their order), which renames
// every entry of a directory before the directory itself.
// The new names follow `rules` (portable names, the legacy code page, the delimiters
// of rules.style).
std::vector<PlanStep> MakePlan(const checklist::CheckListData& list, Order order);
std::vector<PlanStep> MakePlan(const checklist::CheckListData& list, Order order,
                               const translit::NameRules& rules);

// One step of a plan as it is foreseen, told as soon as it is played.
struct ForeseenStep {
    std::size_t Index = 0;    // its place in the plan
    std::size_t Item = 0;     // the entry's index in the list
    std::string_view OldName; // its path
    std::string_view NewName;
    SimResult Result;
    // The item of the earlier step a Clash or BelowRenamed comes from, else kNoStep.
    std::size_t ConflictItem = kNoStep;
};
using ForeseenSink = std::function<void(const ForeseenStep& step)>;

struct Foresight {
    paths::Style Style = paths::kNativeStyle; // the simulator's
    bool FoldCase = false; // names compared without case everywhere (RenameSimulator)
    // The threads that make the new names and look at the disk ahead of the play: 0 for
    // DefaultRenameThreads() (RenameEngine.h), 1 for none but the caller's.
    unsigned Threads = 0;
};

// The plan MakePlan makes of the checked items of `list`, played out over the file
// system in its order, each step told to `told` as soon as it is played (nothing is
// renamed). No plan is held: a few thousand steps ahead of the play, other threads make
// their new names and take the looks at the disk they need (LookAt); `told` is called
// on the caller's thread, in the plan's order. Returns the number of steps that would
// fail.
std::size_t ForeseePlan(const checklist::CheckListData& list, Order order,
                        const translit::NameRules& rules, const Foresight& foresight,
                        const ForeseenSink& told);
// The same for a plan made already (an undo's).
std::size_t ForeseePlan(const checklist::CheckListData& list, const std::vector<PlanStep>& plan,
                        const Foresight& foresight, const ForeseenSink& told);

// A result that is a failure (anything but Ok and Unchanged).
bool WouldFail(SimOutcome outcome);

} // namespace plavun::rename
