#include "rename/RenameEngine.h"

#include "checklist/CheckListData.h"
#include "core/SystemError.h"
#include "core/Utf16.h"
#include "fs/Entry.h"
#include "process/Cpus.h"
#include "translit/HostNames.h"
#include "translit/WindowsNames.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

namespace plavun::rename {

void Prepare(fs::BeneathMover& mover, const Bases& bases) {
    if (bases.OldId || bases.NewId) {
        mover.ExpectBases(bases.OldId, bases.NewId);
    }
    if (bases.UnmarkedSince) {
        mover.TakeUnmarkedReservationsSince(*bases.UnmarkedSince);
    }
}

Bases BasesFor(std::string_view directory, Order order, const translit::NameRules& rules) {
    return {std::string(directory), order == Order::Window
                                        ? translit::HostRemoveDiacritics(directory, rules)
                                        : std::string(directory)};
}

bool LiesBelow(std::string_view base, std::string_view path, paths::Style style) {
    while (!base.empty() && paths::IsSeparator(base.back(), style)) {
        base.remove_suffix(1);
    }
    if (path.size() <= base.size() + 1 || !path.starts_with(base) ||
        !paths::IsSeparator(path[base.size()], style)) {
        return false;
    }
    return paths::ForEachPathName(
        path.substr(base.size() + 1),
        [](std::string_view name) { return !name.empty() && name != "." && name != ".."; }, style);
}

// The longest name, in UTF-16 units, that NTFS, FAT's long names and exFAT take.
constexpr std::size_t kWindowsNameMax = 255;

Result<void> CheckNewName(std::string_view newPath, paths::Style style) {
    if (style != paths::Style::Windows) {
        return {};
    }
    const std::string_view name = paths::LastName(newPath, style);
    const translit::NameFault fault = translit::WindowsNameFault(name);
    if (fault != translit::NameFault::None) {
        return Failure{EINVAL, std::string(translit::NameFaultText(fault))};
    }
    // Windows' file systems take names of up to 255 UTF-16 units; past that a move fails
    // with whatever the system makes of it (Wine: path not found), not a length error.
    if (utf16::Units(name) > kWindowsNameMax) {
        return ErrnoFailure(ENAMETOOLONG);
    }
    return {};
}

namespace {

// A step that renames nothing: it succeeds when the entry is there.
Result<void> Unchanged(const std::string& path) {
    const Result<fs::EntryStatus> entry = fs::Probe(path);
    if (!entry.Ok()) {
        return entry.Error();
    }
    return {};
}

// One step's rename: nothing for an unchanged name, else the name rules, then the mover.
Result<void> RenameStep(fs::BeneathMover& mover, const std::string& oldName,
                        const std::string& newName, paths::Style style) {
    if (oldName == newName) {
        return Unchanged(oldName);
    }
    if (Result<void> checked = CheckNewName(newName, style); !checked.Ok()) {
        return checked;
    }
    return mover.Move(oldName, newName);
}

// A path as a key: as it is, or with the Windows style with every separator '\' and
// folded, so that spellings Windows takes for one path give one key.
std::string PathKey(std::string_view path, paths::Style style) {
    if (style != paths::Style::Windows) {
        return std::string(path);
    }
    std::string key = translit::FoldCase(path);
    std::replace(key.begin(), key.end(), '/', '\\');
    return key;
}

// The directory a path's entry lies in: up to the last separator, or the root when
// there is none.
std::string_view DirectoryOf(std::string_view path, paths::Style style) {
    const std::size_t last = paths::LastSeparator(path, style);
    return path.substr(0, last == std::string_view::npos ? paths::RootLength(path, style) : last);
}

} // namespace

RunSummary RunPlan(checklist::CheckListData& list, const std::vector<PlanStep>& plan,
                   fs::BeneathMover& mover, RenameObserver& observer, paths::Style style) {
    RunSummary summary;
    for (std::size_t s = 0; s < plan.size(); ++s) {
        const PlanStep& step = plan[s];
        const std::string oldName(list.Text(step.Item));
        if (observer.StopRequested() || !observer.Starting(s, step, oldName) ||
            !observer.Started()) {
            summary.Stopped = true;
            break;
        }
        const Result<void> result = RenameStep(mover, oldName, step.NewName, style);
        if (result.Ok()) {
            ++summary.Renamed;
            list.SetText(step.Item, step.NewName);
            list.SetChecked(step.Item, false);
            observer.Renamed(s, step, oldName);
        } else {
            ++summary.Failed;
            observer.Failed(s, step, oldName, result);
            // The observer may have kept the run waiting (the window's error box is
            // modal), and a directory the mover keeps open may have been swapped for a
            // link meanwhile: the next steps resolve their directories afresh.
            mover.ForgetDirectories();
        }
    }
    return summary;
}

unsigned DefaultRenameThreads() {
    unsigned cpus = process::UsableCpus();
    if (cpus == 0) {
        cpus = std::thread::hardware_concurrency();
    }
    return std::clamp(cpus, 1U, kMaxRenameThreads);
}

namespace {

// The steps of a children-first plan with what each waits for, and the threads that
// take them. A step is ready when the step before it in its directory is over and so is
// every step whose nearest step above it (an ancestor's) it is. A thread that ends a
// step goes on with the next one in that directory when that became ready (its mover
// then has the directory open); other steps that became ready go to a queue shared by
// all threads. A thread takes with a step the steps after it in its directory that
// wait for nothing but the one before them, and renames them in their order.
// Step numbers by path for the parallel runs: an open-addressing table of slots that
// hold a path's hash, the path and its step, the paths compared only where the hashes
// agree. A run's hundreds of thousands of paths are looked up several times each, and
// a map of one node a path missed the cache at nearly every look.
class PathIndex {
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // Room for `expected` paths; more make it grow.
    explicit PathIndex(std::size_t expected) {
        std::size_t size = 16;
        while (size < 2 * expected) {
            size *= 2;
        }
        slots_.resize(size);
    }

    // The step stored for `path`, storing `step` for it first when there was none, and
    // whether it did.
    std::pair<std::size_t*, bool> TryEmplace(std::string_view path, std::size_t step) {
        if (2 * (used_ + 1) > slots_.size()) {
            Grow();
        }
        const std::uint64_t hash = HashOf(path);
        Slot& slot = slots_[Find(path, hash)];
        if (slot.Hash != 0) {
            return {&slot.Step, false};
        }
        slot = {hash, path, step};
        ++used_;
        return {&slot.Step, true};
    }

    // The step stored for `path`, or kNone.
    std::size_t Step(std::string_view path) const {
        const Slot& slot = slots_[Find(path, HashOf(path))];
        return slot.Hash == 0 ? kNone : slot.Step;
    }

private:
    struct Slot {
        std::uint64_t Hash = 0; // 0: free (a path's hash has its top bit set)
        std::string_view Path;
        std::size_t Step = 0;
    };

    static std::uint64_t HashOf(std::string_view path) {
        return std::hash<std::string_view>{}(path) | (std::uint64_t{1} << 63);
    }

    // The slot holding `path`, or the free one it would take.
    std::size_t Find(std::string_view path, std::uint64_t hash) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot& slot = slots_[at];
            if (slot.Hash == 0 || (slot.Hash == hash && slot.Path == path)) {
                return at;
            }
        }
    }

    void Grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.Hash != 0) {
                std::size_t at = slot.Hash & mask;
                while (slots_[at].Hash != 0) {
                    at = (at + 1) & mask;
                }
                slots_[at] = slot;
            }
        }
    }

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

class ParallelRun {
public:
    // `parentsFirst`: the plan is an undo of a children-first run (RunPlanParentsFirst);
    // Shaped() tells whether it may be run so.
    ParallelRun(checklist::CheckListData& list, const std::vector<PlanStep>& plan,
                const Bases& bases, RenameObserver& observer, paths::Style style,
                bool parentsFirst = false)
        : list_(list), plan_(plan), bases_(bases), observer_(observer), style_(style),
          nodes_(plan.size()) {
        paths_.reserve(plan.size());
        for (const PlanStep& step : plan) {
            paths_.push_back(PathKey(list.Text(step.Item), style));
        }
        // Far fewer directories than steps, as a rule: the table grows as they come.
        PathIndex lastInDirectory(0);
        for (std::size_t s = 0; s < plan.size(); ++s) {
            const auto [last, first] = lastInDirectory.TryEmplace(DirectoryOf(paths_[s], style), s);
            if (!first) {
                nodes_[*last].NextInDirectory = s;
                ++nodes_[s].Waiting;
                *last = s;
            }
        }
        // (waiter, waited for) pairs besides the order in each directory.
        std::vector<std::pair<std::size_t, std::size_t>> waits;
        if (parentsFirst) {
            shaped_ = WaitsParentsFirst(waits);
        } else {
            WaitsChildrenFirst(waits);
        }
        if (!shaped_) {
            return;
        }
        // The steps each step's end may make ready, grouped by that step.
        waitersFrom_.assign(plan.size() + 1, 0);
        for (const auto& wait : waits) {
            ++waitersFrom_[wait.second + 1];
            ++nodes_[wait.first].Waiting;
        }
        for (std::size_t s = 0; s < plan.size(); ++s) {
            waitersFrom_[s + 1] += waitersFrom_[s];
        }
        waiters_.resize(waits.size());
        std::vector<std::size_t> at(waitersFrom_.begin(), waitersFrom_.end() - 1);
        for (const auto& wait : waits) {
            waiters_[at[wait.second]++] = wait.first;
        }
        for (std::size_t s = 0; s < plan.size(); ++s) {
            if (nodes_[s].Waiting == 0) {
                ready_.push_back(s);
            }
        }
    }

    bool Shaped() const { return shaped_; }

    RunSummary Run(unsigned threads) {
        std::vector<std::thread> workers;
        workers.reserve(threads - 1);
        try {
            for (unsigned t = 1; t < threads; ++t) {
                workers.emplace_back([this] { Work(); });
            }
        } catch (const std::system_error&) {
            // Fewer threads than asked for do the same work.
        }
        Work();
        for (std::thread& worker : workers) {
            worker.join();
        }
        if (error_) {
            std::rethrow_exception(error_);
        }
        summary_.Stopped = ended_ < plan_.size();
        return summary_;
    }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    struct Node {
        std::size_t Waiting = 0; // steps still to end before this one may start
        std::size_t NextInDirectory = kNone;
        bool Taken = false; // by a thread along with the step before it
    };

    // Calls found(step) for the steps `keys` has for each directory `path` lies in,
    // nearest first, down to the root, until it returns true. Directories shorter than
    // `shortest` are not looked up (no key is).
    template <typename Found>
    void Above(std::string_view path, const PathIndex& keys, Found&& found,
               std::size_t shortest = 0) const {
        const std::size_t root = paths::RootLength(path, style_);
        for (std::size_t slash = paths::LastSeparator(path, style_);
             slash != std::string_view::npos && slash > root && slash >= shortest;
             slash = paths::LastSeparator(path.substr(0, slash), style_)) {
            const std::size_t step = keys.Step(path.substr(0, slash));
            if (step != PathIndex::kNone && found(step)) {
                return;
            }
        }
    }

    // Children first: a step waits for every step whose entry lies below its own (the
    // nearest one of each, which waits for its own in turn), all of them before it.
    void WaitsChildrenFirst(std::vector<std::pair<std::size_t, std::size_t>>& waits) {
        PathIndex byPath(plan_.size());
        for (std::size_t s = 0; s < plan_.size(); ++s) {
            byPath.TryEmplace(paths_[s], s);
        }
        for (std::size_t s = 0; s < plan_.size(); ++s) {
            Above(paths_[s], byPath, [&](std::size_t above) {
                // Children first puts every ancestor after what lies below it.
                if (above > s) {
                    waits.emplace_back(above, s);
                    return true;
                }
                return false;
            });
        }
    }

    // Parents first: a step waits for the nearest earlier step that renames a directory
    // its entry lies in, from that name or to it (which waits for its own in turn). Only
    // for a plan whose steps rename the last component alone, none of them a directory
    // above an earlier step's entry at any depth; false for any other.
    bool WaitsParentsFirst(std::vector<std::pair<std::size_t, std::size_t>>& waits) {
        std::vector<std::string> newPaths; // each step's new path (PathKey)
        newPaths.reserve(plan_.size());
        for (std::size_t s = 0; s < plan_.size(); ++s) {
            newPaths.push_back(PathKey(plan_[s].NewName, style_));
            if (DirectoryOf(newPaths[s], style_) != DirectoryOf(paths_[s], style_)) {
                return false;
            }
        }
        // Both names of every step, the last step that has each.
        PathIndex names(2 * plan_.size());
        std::size_t shortest = std::string_view::npos;
        for (std::size_t s = 0; s < plan_.size(); ++s) {
            *names.TryEmplace(paths_[s], s).first = s;
            *names.TryEmplace(newPaths[s], s).first = s;
            shortest = std::min({shortest, paths_[s].size(), newPaths[s].size()});
        }
        // Each step waits for the last step that has the nearest name above its entry,
        // which must come before it, as every step with any name above it must.
        for (std::size_t s = 0; s < plan_.size(); ++s) {
            bool shaped = true;
            bool waiting = false;
            Above(
                paths_[s], names,
                [&](std::size_t step) {
                    if (step >= s) {
                        shaped = false;
                        return true;
                    }
                    if (!waiting) {
                        waits.emplace_back(s, step);
                        waiting = true;
                    }
                    return false;
                },
                shortest);
            if (!shaped) {
                return false;
            }
        }
        return true;
    }

    struct Taken {
        std::size_t Step;
        std::string OldName;
        plavun::Result<void> Result;
    };

    // Marks step `s` over; returns the next step in its directory when that is now
    // ready (for the caller to take), queueing every other step that is.
    std::size_t End(std::size_t s) {
        ++ended_;
        std::size_t next = kNone;
        if (const std::size_t n = nodes_[s].NextInDirectory;
            n != kNone && !nodes_[n].Taken && --nodes_[n].Waiting == 0) {
            next = n;
        }
        for (std::size_t w = waitersFrom_[s]; w < waitersFrom_[s + 1]; ++w) {
            if (const std::size_t waiter = waiters_[w]; --nodes_[waiter].Waiting == 0) {
                ready_.push_back(waiter);
                wake_.notify_one();
            }
        }
        if (ended_ == plan_.size()) {
            wake_.notify_all();
        }
        return next;
    }

    // Under the lock: the steps this thread takes next (none to end), `next` first or
    // else the first ready one, then those after it in its directory that wait for
    // nothing else, all told Starting and then Started.
    void Take(std::unique_lock<std::mutex>& lock, std::size_t next, std::vector<Taken>& batch) {
        batch.clear();
        while (true) {
            if (!stopping_ && observer_.StopRequested()) {
                Stop();
            }
            if (stopping_) {
                return;
            }
            if (next == kNone && !ready_.empty()) {
                next = ready_.front();
                ready_.pop_front();
            }
            if (next != kNone) {
                break;
            }
            if (ended_ == plan_.size()) {
                return;
            }
            wake_.wait(lock);
        }
        for (std::size_t s = next;;) {
            Taken& taken = batch.emplace_back();
            taken.Step = s;
            taken.OldName.assign(list_.Text(plan_[s].Item));
            if (!observer_.Starting(s, plan_[s], taken.OldName)) {
                batch.pop_back();
                Stop();
                break;
            }
            const std::size_t n = nodes_[s].NextInDirectory;
            if (batch.size() == kRenameBatch || n == kNone || nodes_[n].Waiting != 1) {
                break;
            }
            nodes_[n].Taken = true;
            s = n;
        }
        if (!batch.empty() && !observer_.Started()) {
            batch.clear();
            Stop();
        }
    }

    void Stop() {
        stopping_ = true;
        wake_.notify_all();
    }

    void Work() {
        try {
            fs::BeneathMover mover(bases_.Old, bases_.New);
            Prepare(mover, bases_);
            std::vector<Taken> batch;
            batch.reserve(kRenameBatch);
            std::unique_lock lock(mutex_);
            Take(lock, kNone, batch);
            while (!batch.empty()) {
                lock.unlock();
                for (Taken& taken : batch) {
                    const PlanStep& step = plan_[taken.Step];
                    taken.Result = RenameStep(mover, taken.OldName, step.NewName, style_);
                }
                lock.lock();
                std::size_t next = kNone;
                for (const Taken& taken : batch) {
                    const PlanStep& step = plan_[taken.Step];
                    if (taken.Result.Ok()) {
                        ++summary_.Renamed;
                        list_.SetText(step.Item, step.NewName);
                        list_.SetChecked(step.Item, false);
                        observer_.Renamed(taken.Step, step, taken.OldName);
                    } else {
                        ++summary_.Failed;
                        observer_.Failed(taken.Step, step, taken.OldName, taken.Result);
                    }
                    next = End(taken.Step);
                }
                Take(lock, next, batch);
            }
        } catch (...) {
            // The lock went with the try block; the others stop taking steps.
            const std::lock_guard guard(mutex_);
            if (!error_) {
                error_ = std::current_exception();
            }
            Stop();
        }
    }

    checklist::CheckListData& list_;
    const std::vector<PlanStep>& plan_;
    const Bases& bases_;
    RenameObserver& observer_;
    paths::Style style_;
    std::vector<std::string> paths_; // each step's old path as the plan was made (PathKey)
    std::vector<Node> nodes_;
    bool shaped_ = true;
    std::vector<std::size_t> waitersFrom_; // waiters_[waitersFrom_[s]..[s + 1]) wait for s
    std::vector<std::size_t> waiters_;
    // Everything below is guarded by mutex_, and so are list_ and observer_.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::size_t> ready_;
    std::size_t ended_ = 0;
    bool stopping_ = false;
    RunSummary summary_;
    std::exception_ptr error_;
};

} // namespace

RunSummary RunPlan(checklist::CheckListData& list, const std::vector<PlanStep>& plan,
                   const Bases& bases, Order order, RenameObserver& observer, unsigned threads,
                   paths::Style style) {
    if (threads == 0) {
        threads = DefaultRenameThreads();
    }
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, plan.size()));
    if (order != Order::ChildrenFirst || threads <= 1) {
        fs::BeneathMover mover(bases.Old, bases.New);
        Prepare(mover, bases);
        return RunPlan(list, plan, mover, observer, style);
    }
    ParallelRun run(list, plan, bases, observer, style);
    return run.Run(threads);
}

RunSummary RunPlanParentsFirst(checklist::CheckListData& list, const std::vector<PlanStep>& plan,
                               const Bases& bases, RenameObserver& observer, unsigned threads,
                               paths::Style style) {
    if (threads == 0) {
        threads = DefaultRenameThreads();
    }
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, plan.size()));
    if (threads > 1) {
        ParallelRun run(list, plan, bases, observer, style, true);
        if (run.Shaped()) {
            return run.Run(threads);
        }
    }
    fs::BeneathMover mover(bases.Old, bases.New);
    Prepare(mover, bases);
    return RunPlan(list, plan, mover, observer, style);
}

RunSummary RunRenames(checklist::CheckListData& list, std::string_view directory, Order order,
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
