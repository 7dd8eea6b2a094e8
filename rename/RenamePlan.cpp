#include "rename/RenamePlan.h"

#include "checklist/CheckListData.h"
#include "core/Paths.h"
#include "fs/Entry.h"
#include "rename/RenameEngine.h"
#include "translit/HostNames.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace plavun::rename {

std::string ChildrenFirstName(std::string_view path) {
    return ChildrenFirstName(path, translit::NameRules{});
}

std::string ChildrenFirstName(std::string_view path, const translit::NameRules& rules) {
    const std::size_t last = paths::LastSeparator(path, rules.style);
    const std::size_t start =
        last == std::string_view::npos ? paths::RootLength(path, rules.style) : last + 1;
    std::string name(path.substr(0, start));
    name += translit::HostRemoveDiacriticsComponent(path.substr(start), rules);
    return name;
}

std::string PlannedName(std::string_view path, Order order) {
    return PlannedName(path, order, translit::NameRules{});
}

std::string PlannedName(std::string_view path, Order order, const translit::NameRules& rules) {
    return order == Order::ChildrenFirst ? ChildrenFirstName(path, rules)
                                         : translit::HostRemoveDiacritics(path, rules);
}

std::vector<PlanStep> MakePlan(const checklist::CheckListData& list, Order order) {
    return MakePlan(list, order, translit::NameRules{});
}

namespace {

// The checked items of a list in the plan's order: the list's, or children first the
// most separators first and one depth in the list's order (counted out rather than
// compared).
std::vector<std::uint32_t> PlanItems(const checklist::CheckListData& list, Order order,
                                     paths::Style style) {
    if (list.Count() >= UINT32_MAX) {
        throw std::bad_alloc();
    }
    std::vector<std::uint32_t> items;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        if (list.Checked(i)) {
            items.push_back(static_cast<std::uint32_t>(i));
        }
    }
    if (order != Order::ChildrenFirst) {
        return items;
    }
    std::vector<std::uint32_t> depth(items.size());
    std::size_t deepest = 0;
    for (std::size_t s = 0; s < items.size(); ++s) {
        const std::string text = list.Text(items[s]);
        const auto count = std::count_if(text.begin(), text.end(),
                                         [style](char c) { return paths::IsSeparator(c, style); });
        depth[s] = static_cast<std::uint32_t>(std::min<std::ptrdiff_t>(count, UINT32_MAX - 1));
        deepest = std::max<std::size_t>(deepest, depth[s]);
    }
    std::vector<std::size_t> start(deepest + 2, 0);
    for (const std::uint32_t d : depth) {
        ++start[deepest - d + 1];
    }
    for (std::size_t d = 1; d < start.size(); ++d) {
        start[d] += start[d - 1];
    }
    std::vector<std::uint32_t> sorted(items.size());
    for (std::size_t s = 0; s < items.size(); ++s) {
        sorted[start[deepest - depth[s]]++] = items[s];
    }
    return sorted;
}

} // namespace

std::vector<PlanStep> MakePlan(const checklist::CheckListData& list, Order order,
                               const translit::NameRules& rules) {
    std::vector<PlanStep> plan;
    for (const std::uint32_t i : PlanItems(list, order, rules.style)) {
        plan.push_back({i, PlannedName(list.Text(i), order, rules)});
    }
    return plan;
}

bool WouldFail(SimOutcome outcome) {
    return outcome != SimOutcome::Ok && outcome != SimOutcome::Unchanged;
}

namespace {

// The steps a foresight plays: their number, their items and their new names.
class StepSource {
public:
    virtual ~StepSource() = default;
    virtual std::size_t Count() const = 0;
    virtual std::size_t Item(std::size_t step) const = 0;
    // The step's new name (its old path being `old`), made into `out`, on any thread.
    virtual void NewName(std::size_t step, std::string_view old, std::string& out) const = 0;
};

// The checked items of a list in an order, each new name made when asked for.
class ListSteps final : public StepSource {
public:
    ListSteps(const checklist::CheckListData& list, Order order, const translit::NameRules& rules)
        : order_(order), rules_(rules), items_(PlanItems(list, order, rules.style)) {}

    std::size_t Count() const override { return items_.size(); }
    std::size_t Item(std::size_t step) const override { return items_[step]; }
    void NewName(std::size_t, std::string_view old, std::string& out) const override {
        out = PlannedName(old, order_, rules_);
    }

private:
    Order order_;
    const translit::NameRules& rules_;
    std::vector<std::uint32_t> items_;
};

class PlanSteps final : public StepSource {
public:
    explicit PlanSteps(const std::vector<PlanStep>& plan) : plan_(plan) {}
    std::size_t Count() const override { return plan_.size(); }
    std::size_t Item(std::size_t step) const override { return plan_[step].Item; }
    void NewName(std::size_t step, std::string_view, std::string& out) const override {
        out = plan_[step].NewName;
    }

private:
    const std::vector<PlanStep>& plan_;
};

// The directories many steps of a plan rename entries in or into, each read once:
// looking up a name costs most in a large directory, and most of all one that is not
// there. A new name its directory does not hold needs no look of its own; nor does an
// entry the reading found to be a file (its kind is all a look would tell of it, and
// whether a file system is mounted on it matters for directories alone). Only where
// names differ by case: elsewhere another case of a name could be there. Names are
// known by their hashes. Shared by the threads that look ahead.
class ReadDirectories {
public:
    // A chunk's steps in one directory from this many on read the directory.
    static constexpr std::size_t kReadFrom = 64;

    // What the reading of a directory found: each entry as its name's hash with what
    // it is in the lowest bits.
    class Names {
    public:
        // Whether the directory held `name` as the reading found it, and what it was.
        bool Holds(std::string_view name, std::optional<fs::EntryKind>& kind) const {
            const std::uint64_t hash = Hash(name) & ~kKindBits;
            const auto at = std::lower_bound(entries_.begin(), entries_.end(), hash);
            if (at == entries_.end() || (*at & ~kKindBits) != hash) {
                return false;
            }
            // Two names of one hash: what either is, is not known.
            const bool twice = at + 1 != entries_.end() && (at[1] & ~kKindBits) == hash;
            const std::uint64_t code = *at & kKindBits;
            kind = twice || code == kUnknown
                       ? std::nullopt
                       : std::optional<fs::EntryKind>(static_cast<fs::EntryKind>(code));
            return true;
        }

    private:
        friend class ReadDirectories;
        static constexpr std::uint64_t kKindBits = 7;
        static constexpr std::uint64_t kUnknown = 7;
        std::vector<std::uint64_t> entries_; // sorted
    };

    // What the reading of `directory` found; null when it is not known (not read yet,
    // not readable, or names compared without case there). The first thread to ask
    // reads the directory later, in Read, so that its chunk waits for nothing.
    const Names* Of(const std::string& directory) {
        const std::lock_guard lock(mutex_);
        const auto [at, added] = read_.try_emplace(directory);
        if (added) {
            wanted_.push_back(directory);
        }
        return at->second.ready && at->second.usable ? &at->second.names : nullptr;
    }

    // Reads the directories asked for and not read yet.
    void Read() {
        for (;;) {
            std::string directory;
            {
                const std::lock_guard lock(mutex_);
                if (wanted_.empty()) {
                    return;
                }
                directory = std::move(wanted_.back());
                wanted_.pop_back();
            }
            Directory read;
            read.ready = true;
            if (fs::ProbeDirectory(directory).Case == fs::NameCase::Sensitive) {
                std::vector<std::uint64_t>& entries = read.names.entries_;
                read.usable =
                    fs::ForEachName(directory, [&entries](std::string_view name,
                                                          std::optional<fs::EntryKind> kind) {
                        entries.push_back(
                            (Hash(name) & ~Names::kKindBits) |
                            (kind ? static_cast<std::uint64_t>(*kind) : Names::kUnknown));
                    }) == 0;
                std::sort(entries.begin(), entries.end());
            }
            const std::lock_guard lock(mutex_);
            read_[directory] = std::move(read);
        }
    }

    static std::uint64_t Hash(std::string_view name) {
        return static_cast<std::uint64_t>(std::hash<std::string_view>{}(name));
    }

private:
    struct Directory {
        bool ready = false;
        bool usable = false;
        Names names;
    };
    std::mutex mutex_;
    // Entries are never removed, and one read is replaced only before it is handed out,
    // so what is handed out stays valid.
    std::unordered_map<std::string, Directory> read_;
    std::vector<std::string> wanted_;
};

// The play of a plan on the caller's thread, the new names made and the disk looked at
// ahead on others: the plan is cut in chunks, which the threads take in order, at most a
// window of them ahead of the play.
class ForeseenRun {
public:
    ForeseenRun(const checklist::CheckListData& list, const StepSource& steps,
                const Foresight& foresight, const ForeseenSink& told)
        : list_(list), steps_(steps), told_(told), simulator_(foresight.Style, foresight.FoldCase),
          looks_(foresight.Style == paths::kNativeStyle) {
        unsigned threads = foresight.Threads == 0 ? DefaultRenameThreads() : foresight.Threads;
        chunks_ = (steps.Count() + kChunk - 1) / kChunk;
        threads = static_cast<unsigned>(std::min<std::size_t>(threads, chunks_));
        helpers_ = threads > 1 ? threads : 0;
        window_ = helpers_ > 0 ? std::size_t{4} * helpers_ : 1;
        ring_.resize(window_);
        simulator_.Expect(steps.Count());
    }

    ~ForeseenRun() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wanted_.notify_all();
        for (std::thread& helper : threads_) {
            helper.join();
        }
    }

    std::size_t Run() {
        try {
            for (unsigned h = 0; h < helpers_; ++h) {
                threads_.emplace_back([this] { Help(); });
            }
        } catch (const std::system_error&) {
            // Fewer helpers, or none: the play takes the looks itself when it must.
        }
        std::size_t failures = 0;
        for (std::size_t c = 0; c < chunks_; ++c) {
            Chunk& chunk = ring_[c % window_];
            if (threads_.empty()) {
                Fill(c, chunk);
                directories_.Read();
            } else {
                std::unique_lock lock(mutex_);
                filled_.wait(lock, [&] { return chunk.ready || error_; });
                if (error_) {
                    std::rethrow_exception(error_);
                }
            }
            const std::size_t first = c * kChunk;
            for (std::size_t i = 0; i < chunk.names.size(); ++i) {
                const std::size_t s = first + i;
                if (i + kAnticipate < chunk.names.size()) {
                    simulator_.Anticipate(chunk.olds[i + kAnticipate],
                                          chunk.names[i + kAnticipate]);
                }
                ForeseenStep step;
                step.Index = s;
                step.Item = steps_.Item(s);
                step.OldName = chunk.olds[i];
                step.NewName = chunk.names[i];
                step.Result = simulator_.Rename(step.OldName, step.NewName, s,
                                                looks_ ? &chunk.looks[i] : nullptr);
                if (step.Result.Conflict != kNoStep) {
                    step.ConflictItem = steps_.Item(step.Result.Conflict);
                }
                failures += WouldFail(step.Result.Outcome) ? 1 : 0;
                told_(step);
            }
            if (!threads_.empty()) {
                {
                    const std::lock_guard lock(mutex_);
                    chunk.ready = false;
                    ++played_;
                }
                wanted_.notify_all();
            }
        }
        return failures;
    }

private:
    static constexpr std::size_t kChunk = 256;
    // How many steps ahead the play tells the simulator what comes.
    static constexpr std::size_t kAnticipate = 8;

    struct Chunk {
        std::vector<std::string> olds;
        std::vector<std::string> names;
        std::vector<RenameLooks> looks;
        bool ready = false;
    };

    void Fill(std::size_t c, Chunk& chunk) {
        const std::size_t first = c * kChunk;
        const std::size_t count = std::min(kChunk, steps_.Count() - first);
        chunk.olds.resize(count);
        chunk.names.resize(count);
        chunk.looks.resize(looks_ ? count : 0);
        for (std::size_t i = 0; i < count; ++i) {
            chunk.olds[i] = list_.Text(steps_.Item(first + i));
            steps_.NewName(first + i, chunk.olds[i], chunk.names[i]);
        }
        if (!looks_) {
            return;
        }
        // The directories many of the chunk's steps rename entries in or into.
        std::unordered_map<std::string_view, std::size_t> into;
        for (std::size_t i = 0; i < count; ++i) {
            ++into[DirectoryOf(chunk.olds[i])];
            if (chunk.names[i] != chunk.olds[i]) {
                ++into[DirectoryOf(chunk.names[i])];
            }
        }
        std::unordered_map<std::string_view, const ReadDirectories::Names*> read;
        for (const auto& [directory, steps] : into) {
            if (steps >= ReadDirectories::kReadFrom && !directory.empty()) {
                read.emplace(directory, directories_.Of(std::string(directory)));
            }
        }
        // What the reading found of a path's entry: false when it tells nothing.
        const auto known = [&read](const std::string& path, bool& there,
                                   std::optional<fs::EntryKind>& kind) {
            const std::string_view name = paths::LastName(path);
            const auto at = read.find(DirectoryOf(path));
            if (at == read.end() || at->second == nullptr || name.empty() || name == "." ||
                name == "..") {
                return false;
            }
            there = at->second->Holds(name, kind);
            return true;
        };
        for (std::size_t i = 0; i < count; ++i) {
            const std::string& oldPath = chunk.olds[i];
            const std::string& newPath = chunk.names[i];
            RenameLooks& looks = chunk.looks[i];
            looks = {};
            bool there = false;
            std::optional<fs::EntryKind> kind;
            if (known(oldPath, there, kind) &&
                (!there || kind == fs::EntryKind::File || kind == fs::EntryKind::Other)) {
                looks.Old.Error = there ? 0 : ENOENT;
                looks.Old.Status.Kind = kind.value_or(fs::EntryKind::File);
            } else {
                looks.Old = LookAt(oldPath);
            }
            if (looks.Old.Error != 0 || newPath == oldPath) {
                continue;
            }
            looks.NewLooked = true;
            if (known(newPath, there, kind) && !there) {
                looks.New.Error = ENOENT;
            } else {
                looks.New = LookAt(newPath);
            }
        }
    }

    // The directory part of a native path, up to its last separator; empty for none.
    static std::string_view DirectoryOf(std::string_view path) {
        const std::size_t last = paths::LastSeparator(path);
        return last == std::string_view::npos ? std::string_view() : path.substr(0, last + 1);
    }

    void Help() {
        try {
            for (;;) {
                std::size_t c = 0;
                {
                    std::unique_lock lock(mutex_);
                    wanted_.wait(lock, [&] {
                        return stopping_ || claimed_ >= chunks_ || claimed_ < played_ + window_;
                    });
                    if (stopping_ || claimed_ >= chunks_) {
                        return;
                    }
                    c = claimed_++;
                }
                Chunk& chunk = ring_[c % window_];
                Fill(c, chunk);
                {
                    const std::lock_guard lock(mutex_);
                    chunk.ready = true;
                }
                filled_.notify_all();
                directories_.Read();
            }
        } catch (...) {
            {
                const std::lock_guard lock(mutex_);
                if (!error_) {
                    error_ = std::current_exception();
                }
                stopping_ = true;
            }
            filled_.notify_all();
            wanted_.notify_all();
        }
    }

    const checklist::CheckListData& list_;
    const StepSource& steps_;
    const ForeseenSink& told_;
    ReadDirectories directories_;
    RenameSimulator simulator_;
    bool looks_; // the disk is looked at the native way only
    std::size_t chunks_ = 0;
    unsigned helpers_ = 0;
    std::size_t window_ = 1;
    std::vector<Chunk> ring_;
    std::vector<std::thread> threads_;
    // Guarded by mutex_, with each chunk's `ready`.
    std::mutex mutex_;
    std::condition_variable wanted_; // a chunk may be claimed, or the run ends
    std::condition_variable filled_; // a chunk is ready, or a helper failed
    std::size_t claimed_ = 0;
    std::size_t played_ = 0;
    bool stopping_ = false;
    std::exception_ptr error_;
};

} // namespace

std::size_t ForeseePlan(const checklist::CheckListData& list, Order order,
                        const translit::NameRules& rules, const Foresight& foresight,
                        const ForeseenSink& told) {
    const ListSteps steps(list, order, rules);
    ForeseenRun run(list, steps, foresight, told);
    return run.Run();
}

std::size_t ForeseePlan(const checklist::CheckListData& list, const std::vector<PlanStep>& plan,
                        const Foresight& foresight, const ForeseenSink& told) {
    const PlanSteps steps(plan);
    ForeseenRun run(list, steps, foresight, told);
    return run.Run();
}

} // namespace plavun::rename
