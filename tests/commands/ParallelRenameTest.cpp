// Children first on several threads: the same tree, list and records as one step after
// another; no directory renamed before what lies below it; a stop that leaves the
// journal and the list telling the same; an undo of such a run restoring every byte, one
// step after another and parents first on several threads; and a journal whose outcomes
// come in the order the renames ended.

#include "JournalRig.h"
#include "MoveWatch.h"
#include "TreeSnapshot.h"
#include "checklist/CheckListData.h"
#include "core/Paths.h"
#include "rename/Journal.h"
#include "rename/RenameEngine.h"
#include "support/TempTree.h"
#include "translit/WindowsNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>

namespace plavun::rename {
namespace {

using test::TempTree;

// Names that meet when made plain (čaj, cáj and Čaj; caj is plain and is in the way),
// a newline, a byte that is not UTF-8, a right-to-left override. Windows has neither
// control characters nor bytes in names: there a space and a letter stand in for them,
// and čaj and Čaj are one name, so Čaj makes a second "caj" in another case.
const std::vector<std::string> kNames = {
    "čaj",
    "cáj",
    "caj",
    "Čaj",
    "žaba",
    paths::kWindows ? "ľad nový" : "ľad\nnový",
    paths::kWindows ? "čierny"
                    : "\xe8"
                      "ierny",
    "ďaleko",
    "\xe2\x80\xae"
    "txt",
    "plain",
    "ôsmy",
    "ňuňo",
};

struct TreeShape {
    std::string name;
    unsigned seed;
    int depth;    // levels of directories below the root
    int width;    // directories in each directory, at most
    int files;    // files in each directory, at most
    int vanished; // listed entries that are not there
};

void PrintTo(const TreeShape& shape, std::ostream* out) {
    *out << shape.name;
}

bool NotAscii(std::string_view name) {
    return std::any_of(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Makes a tree of random names below `root` and returns its entries as a recursive
// check lists them (a directory before what it holds), those whose name is not plain
// ASCII; `vanished` entries that are not on disk are put in among them.
std::vector<std::string> MakeTree(const std::string& root, const TreeShape& shape) {
    std::mt19937 random(shape.seed);
    std::vector<std::string> listed;
    auto pick = [&](int most) {
        return static_cast<int>(random() % static_cast<unsigned>(most + 1));
    };
    // Names as the file system tells them apart: on Windows without case.
    const auto key = [](const std::string& name) {
        return paths::kWindows ? translit::FoldCase(name) : name;
    };
    auto fill = [&](auto& self, const std::string& dir, int level) -> void {
        std::set<std::string> used;
        const int files = pick(shape.files);
        for (int f = 0; f < files; ++f) {
            const std::string name = kNames[random() % kNames.size()] + ".txt";
            if (used.insert(key(name)).second) {
                const std::string path = dir + paths::kSeparator + name;
                std::ofstream(test::FsPath(path), std::ios::binary) << path.substr(root.size());
                if (NotAscii(name)) {
                    listed.push_back(path);
                }
            }
        }
        if (level == shape.depth) {
            return;
        }
        const int dirs = std::max(1, pick(shape.width));
        for (int d = 0; d < dirs; ++d) {
            const std::string name = kNames[random() % kNames.size()];
            if (!used.insert(key(name)).second) {
                continue;
            }
            const std::string path = dir + paths::kSeparator + name;
            std::filesystem::create_directory(test::FsPath(path));
            if (NotAscii(name)) {
                listed.push_back(path);
            }
            self(self, path, level + 1);
        }
    };
    fill(fill, root, 0);
    for (int v = 0; v < shape.vanished && !listed.empty(); ++v) {
        const std::size_t at = random() % listed.size();
        listed.insert(listed.begin() + static_cast<std::ptrdiff_t>(at),
                      listed[at] + paths::kSeparator + "ňič");
    }
    return listed;
}

// Writes what a run does as plavun-cli does (intent, then the outcome), and keeps
// every event; checks at each Starting that no step of the same directory and none
// below its entry is in progress, and that everything below it has ended.
class Watcher : public RenameObserver {
public:
    Watcher(std::string root, JournalWriter* journal, std::vector<bool> directories)
        : root_(std::move(root)), journal_(journal), directories_(std::move(directories)) {}

    bool Starting(std::size_t index, const PlanStep& step, std::string_view oldName) override {
        const std::string path(oldName);
        for (const std::string& other : inProgress_) {
            EXPECT_FALSE(Below(other, path)) << other << " in progress below " << path;
        }
        started_.push_back(path);
        inProgress_.insert(path);
        // As plavun-cli does: a step whose intent is not on record is not made.
        if (startsLeft-- == 0) {
            return false;
        }
        if (journal_ != nullptr && oldName != step.NewName) {
            EXPECT_TRUE(
                journal_->QueueIntent(index + 1, directories_[index], oldName, step.NewName));
        }
        return true;
    }
    bool Started() override { return journal_ == nullptr || journal_->Flush(); }
    void Renamed(std::size_t index, const PlanStep& step, std::string_view oldName) override {
        End(oldName, "renamed " + Rel(oldName) + " -> " + Rel(step.NewName));
        if (journal_ != nullptr && oldName != step.NewName) {
            journal_->Done(index + 1);
        }
    }
    void Failed(std::size_t index, const PlanStep& step, std::string_view oldName,
                const plavun::Result<void>& result) override {
        End(oldName, "failed " + Rel(oldName) + " -> " + Rel(step.NewName) + " " +
                         std::to_string(result.Error().Code));
        if (journal_ != nullptr && oldName != step.NewName) {
            journal_->Failed(index + 1, result.Error().Code, result.Error().Reason);
        }
    }
    bool StopRequested() override { return ended.size() >= stopAfter; }

    // Every step that ended before a step below its entry: none, by the rule.
    std::vector<std::string> EndedTooEarly() const {
        std::vector<std::string> wrong;
        for (std::size_t a = 0; a < endedPaths_.size(); ++a) {
            for (std::size_t b = a + 1; b < endedPaths_.size(); ++b) {
                if (Below(endedPaths_[b], endedPaths_[a])) {
                    wrong.push_back(Rel(endedPaths_[a]) + " before " + Rel(endedPaths_[b]));
                }
            }
        }
        return wrong;
    }

    std::vector<std::string> ended; // "renamed OLD -> NEW" / "failed OLD -> NEW ERRNO"
    std::size_t stopAfter = static_cast<std::size_t>(-1);
    long startsLeft = -1; // Starting says no once this reaches 0
    std::size_t startedCount() const { return started_.size(); }

private:
    static bool Below(std::string_view path, std::string_view dir) {
        return path.size() > dir.size() && path.starts_with(dir) &&
               paths::IsSeparator(path[dir.size()]);
    }
    void End(std::string_view oldName, std::string event) {
        const std::string path(oldName);
        EXPECT_EQ(inProgress_.erase(path), 1u) << path;
        for (const std::string& other : inProgress_) {
            EXPECT_FALSE(Below(other, path));
        }
        endedPaths_.push_back(path);
        ended.push_back(std::move(event));
    }
    std::string Rel(std::string_view path) const { return std::string(path.substr(root_.size())); }

    std::string root_;
    JournalWriter* journal_;
    std::vector<bool> directories_;
    std::vector<std::string> started_;
    std::set<std::string> inProgress_;
    std::vector<std::string> endedPaths_;
};

// Holds the first renames of a run until `wanted` of them are in the kernel at once
// (or a few seconds have passed), so that a run on several threads is seen to overlap,
// and counts the renames that were in the kernel while another in the same directory
// was (MoveWatch.h tells them).
struct Overlap {
    using Directory = std::string;
    static inline std::multiset<Directory> directories;
    static inline int sameDirectory = 0;
    static inline std::mutex mutex;
    static inline std::condition_variable arrived;
    static inline int waiting = 0;
    static inline int wanted = 0;
    static inline int most = 0;

    // Until the move is made; the caller then calls Left.
    static void Arrived(const Directory& directory) {
        std::unique_lock lock(mutex);
        sameDirectory += directories.count(directory) != 0 ? 1 : 0;
        directories.insert(directory);
        ++waiting;
        most = std::max(most, waiting);
        arrived.notify_all();
        arrived.wait_for(lock, std::chrono::seconds(5), [] { return most >= wanted; });
    }
    static void Left(const Directory& directory) {
        const std::lock_guard lock(mutex);
        directories.erase(directories.find(directory));
        --waiting;
    }

    // Set for the length of one run.
    struct Hook {
        test::MoveWatch watch{Arrived, Left};
    };
};

struct RunResult {
    std::map<std::string, std::string> tree;
    std::vector<std::string> texts;
    std::vector<bool> checked;
    std::multiset<std::string> ended;
    RunSummary summary;
};

struct Fixture {
    TempTree tree;
    checklist::CheckListData list;
    std::vector<PlanStep> plan;
    std::vector<bool> directories; // of each step

    explicit Fixture(const TreeShape& shape) {
        for (const std::string& path : MakeTree(tree.Root(), shape)) {
            list.Add(path);
        }
        list.CheckAll();
        plan = MakePlan(list, Order::ChildrenFirst);
        for (const PlanStep& step : plan) {
            std::error_code ec;
            directories.push_back(
                std::filesystem::symlink_status(test::FsPath(list.Text(step.Item)), ec).type() ==
                std::filesystem::file_type::directory);
        }
    }

    RunResult Run(unsigned threads, Watcher& watcher) {
        RunResult r;
        r.summary =
            RunPlan(list, plan, {tree.Root(), tree.Root()}, Order::ChildrenFirst, watcher, threads);
        r.tree = test::Snapshot(tree.Root());
        for (std::size_t i = 0; i < list.Count(); ++i) {
            r.texts.push_back(std::string(list.Text(i)).substr(tree.Root().size()));
            r.checked.push_back(list.Checked(i));
        }
        r.ended = {watcher.ended.begin(), watcher.ended.end()};
        return r;
    }
};

const TreeShape kShapes[] = {
    {"Wide", 1, 2, 30, 8, 3},
    {"Deep", 2, 24, 1, 4, 2},
    {"Bushy", 3, 4, 4, 5, 5},
    {"Clashes", 4, 3, 6, 12, 0},
};

class ParallelRename : public testing::TestWithParam<TreeShape> {};

TEST_P(ParallelRename, GivesWhatOneStepAfterAnotherGives) {
    Fixture one(GetParam());
    Watcher sequential(one.tree.Root(), nullptr, one.directories);
    const RunResult expected = one.Run(1, sequential);
    ASSERT_GT(expected.summary.Failed, 0u) << "the tree has no clash or vanished entry";
    ASSERT_GT(expected.summary.Renamed, 0u);

    for (const unsigned threads : {2U, 8U}) {
        Fixture many(GetParam());
        Watcher watcher(many.tree.Root(), nullptr, many.directories);
        Overlap::most = 0;
        Overlap::wanted = 2;
        Overlap::sameDirectory = 0;
        const Overlap::Hook hook;
        const RunResult got = many.Run(threads, watcher);
        EXPECT_EQ(got.tree, expected.tree) << threads;
        EXPECT_EQ(got.texts, expected.texts) << threads;
        EXPECT_EQ(got.checked, expected.checked) << threads;
        EXPECT_EQ(got.ended, expected.ended) << threads;
        EXPECT_EQ(got.summary.Renamed, expected.summary.Renamed);
        EXPECT_EQ(got.summary.Failed, expected.summary.Failed);
        EXPECT_FALSE(got.summary.Stopped);
        EXPECT_EQ(watcher.EndedTooEarly(), std::vector<std::string>{});
        EXPECT_GE(Overlap::most, 2) << "no two renames were ever in the kernel at once";
        EXPECT_EQ(Overlap::sameDirectory, 0) << "two renames in one directory at once";
    }
}

// Stopped after some outcomes (or by a Starting that says no): the steps in progress
// end and are told; nothing starts after; the journal, the list and the disk agree.
TEST_P(ParallelRename, StoppedMidRunLeavesJournalListAndDiskAgreeing) {
    for (const bool refuse : {false, true}) {
        Fixture f(GetParam());
        TempTree state;
        int error = 0;
        auto journal = JournalWriter::Create(state.Path("j"), test::TestKey(), error);
        ASSERT_TRUE(journal);
        journal->Header(test::HeaderOf(f.tree.Root(), f.tree.Root(), "children-first", "t"));
        Watcher watcher(f.tree.Root(), journal.get(), f.directories);
        if (refuse) {
            watcher.startsLeft = static_cast<long>(f.plan.size() / 3);
        } else {
            watcher.stopAfter = f.plan.size() / 3;
        }
        std::vector<std::string> before;
        for (std::size_t i = 0; i < f.list.Count(); ++i) {
            before.emplace_back(f.list.Text(i));
        }
        const RunResult r = f.Run(4, watcher);
        journal->End(r.summary.Renamed, r.summary.Failed, "test");
        EXPECT_TRUE(r.summary.Stopped);
        EXPECT_LT(watcher.ended.size(), f.plan.size());
        EXPECT_EQ(watcher.ended.size(), r.summary.Renamed + r.summary.Failed);
        // Every step told as started ended and was told so, except the one refused.
        EXPECT_EQ(watcher.startedCount(), watcher.ended.size() + (refuse ? 1 : 0));
        EXPECT_EQ(watcher.EndedTooEarly(), std::vector<std::string>{});

        Journal parsed;
        const auto bad = ParseJournal(TempTree::Read(state.Path("j")), parsed, test::Trusted());
        ASSERT_FALSE(bad) << bad->Line << ": " << English(bad->Problem);
        std::map<std::string, StepState> outcome;
        for (const JournalStep& step : parsed.Steps) {
            outcome[step.Old] = step.State;
        }
        for (std::size_t s = 0; s < f.plan.size(); ++s) {
            const std::size_t item = f.plan[s].Item;
            const std::string& old = before[item];
            const auto found = outcome.find(old);
            const bool done = found != outcome.end() && found->second == StepState::Done;
            ASSERT_TRUE(found == outcome.end() || found->second != StepState::Pending) << old;
            EXPECT_EQ(f.list.Text(item), done ? f.plan[s].NewName : old) << old;
            EXPECT_EQ(f.list.Checked(item), !done) << old;
            // On disk as the journal tells, where no directory above it was renamed since.
            const bool moved = std::any_of(outcome.begin(), outcome.end(), [&](const auto& o) {
                return o.second == StepState::Done && old.starts_with(o.first + paths::kSeparator);
            });
            if (done && !moved) {
                EXPECT_TRUE(TempTree::Exists(f.plan[s].NewName)) << old;
                EXPECT_FALSE(TempTree::Exists(old)) << old;
            }
        }
    }
}

// Watches an undo parents first: no step starts while one in progress renames a
// directory its entry lies in, from that name or to it.
class ParentsFirstWatcher : public RenameObserver {
public:
    bool Starting(std::size_t, const PlanStep& step, std::string_view oldName) override {
        const std::lock_guard lock(mutex_);
        for (const auto& [from, to] : inProgress_) {
            EXPECT_FALSE(Below(oldName, from) || Below(oldName, to))
                << oldName << " started while " << from << " -> " << to << " was renamed";
        }
        inProgress_.emplace(std::string(oldName), step.NewName);
        return true;
    }
    void Renamed(std::size_t, const PlanStep&, std::string_view oldName) override { End(oldName); }
    void Failed(std::size_t, const PlanStep&, std::string_view oldName,
                const plavun::Result<void>&) override {
        ++failed;
        End(oldName);
    }
    std::size_t failed = 0;

private:
    static bool Below(std::string_view path, std::string_view dir) {
        return path.size() > dir.size() && path.starts_with(dir) &&
               paths::IsSeparator(path[dir.size()]);
    }
    void End(std::string_view oldName) {
        const std::lock_guard lock(mutex_);
        EXPECT_EQ(inProgress_.erase(std::string(oldName)), 1u) << oldName;
    }
    std::mutex mutex_;
    std::map<std::string, std::string> inProgress_;
};

// The undo plavun-cli makes of a journal: its completed renames, last first, each back
// to its old name, one after another, or on `threads` threads parents first.
void Undo(const std::string& journalPath, unsigned threads = 1) {
    Journal journal;
    const auto bad = ParseJournal(TempTree::Read(journalPath), journal, test::Trusted());
    ASSERT_FALSE(bad) << bad->Line << ": " << English(bad->Problem);
    checklist::CheckListData list;
    std::vector<PlanStep> plan;
    for (auto it = journal.Steps.rbegin(); it != journal.Steps.rend(); ++it) {
        if (it->State == StepState::Done) {
            plan.push_back({list.Count(), it->Old});
            list.Add(it->New);
        }
    }
    list.CheckAll();
    const Bases bases{journal.Header.NewBase, journal.Header.OldBase};
    ParentsFirstWatcher watcher;
    const RunSummary summary = threads == 1
                                   ? RunPlan(list, plan, bases, Order::Window, watcher, 1)
                                   : RunPlanParentsFirst(list, plan, bases, watcher, threads);
    EXPECT_EQ(summary.Failed, 0u);
    EXPECT_EQ(watcher.failed, 0u);
    EXPECT_EQ(summary.Renamed, plan.size());
}

TEST_P(ParallelRename, UndoOfTheRunRestoresEveryByte) {
    Fixture f(GetParam());
    const auto before = test::Snapshot(f.tree.Root());
    TempTree state;
    int error = 0;
    auto journal = JournalWriter::Create(state.Path("j"), test::TestKey(), error);
    ASSERT_TRUE(journal);
    journal->Header(test::HeaderOf(f.tree.Root(), f.tree.Root(), "children-first", "t"));
    Watcher watcher(f.tree.Root(), journal.get(), f.directories);
    const RunResult r = f.Run(8, watcher);
    journal->End(r.summary.Renamed, r.summary.Failed, "");
    journal.reset();
    ASSERT_NE(r.tree, before);
    Undo(state.Path("j"));
    EXPECT_EQ(test::Snapshot(f.tree.Root()), before);
}

TEST_P(ParallelRename, UndoneParentsFirstOnThreadsRestoresEveryByte) {
    for (const unsigned threads : {2U, 8U}) {
        Fixture f(GetParam());
        const auto before = test::Snapshot(f.tree.Root());
        TempTree state;
        int error = 0;
        auto journal = JournalWriter::Create(state.Path("j"), test::TestKey(), error);
        ASSERT_TRUE(journal);
        journal->Header(test::HeaderOf(f.tree.Root(), f.tree.Root(), "children-first", "t"));
        Watcher watcher(f.tree.Root(), journal.get(), f.directories);
        const RunResult r = f.Run(8, watcher);
        journal->End(r.summary.Renamed, r.summary.Failed, "");
        journal.reset();
        ASSERT_NE(r.tree, before);
        Undo(state.Path("j"), threads);
        EXPECT_EQ(test::Snapshot(f.tree.Root()), before) << threads;
    }
}

// A plan that is no undo of a children-first run goes one step after another, as its order
// says, whatever threads it is given: a directory renamed after an entry in it, and one
// renamed after an entry two levels below it, whose nearer directory was renamed before.
TEST(ParallelRenameParentsFirst, AnyOtherPlanGoesOneStepAfterAnother) {
    struct Case {
        std::vector<std::string> dirs, files;
        std::vector<std::pair<std::string, std::string>> steps;
        std::string moved; // where the file's contents end up
    };
    const Case cases[] = {
        {{"d"}, {"d/x", "a"}, {{"d/x", "d/y"}, {"d", "e"}, {"a", "b"}}, "e/y"},
        {{"a/b"}, {"a/b/x"}, {{"a/b", "a/c"}, {"a/c/x", "a/c/y"}, {"a", "z"}}, "z/c/y"},
    };
    const auto native = [](std::string path) {
        std::replace(path.begin(), path.end(), '/', paths::kSeparator);
        return path;
    };
    for (const Case& c : cases) {
        TempTree t;
        for (const std::string& dir : c.dirs) {
            t.Dir(native(dir));
        }
        for (const std::string& file : c.files) {
            t.File(native(file), "x");
        }
        checklist::CheckListData list;
        std::vector<PlanStep> plan;
        for (const auto& [from, to] : c.steps) {
            plan.push_back({list.Count(), t.Path(native(to))});
            list.Add(t.Path(native(from)));
        }
        list.CheckAll();
        struct Events : RenameObserver {
            std::vector<std::string> events;
            bool Starting(std::size_t index, const PlanStep&, std::string_view) override {
                events.push_back("start " + std::to_string(index));
                return true;
            }
            void Renamed(std::size_t index, const PlanStep&, std::string_view) override {
                events.push_back("renamed " + std::to_string(index));
            }
        } events;
        const RunSummary summary = RunPlanParentsFirst(list, plan, {t.Root(), t.Root()}, events, 4);
        EXPECT_EQ(summary.Renamed, 3u) << c.moved;
        EXPECT_EQ(events.events, (std::vector<std::string>{"start 0", "renamed 0", "start 1",
                                                           "renamed 1", "start 2", "renamed 2"}));
        EXPECT_EQ(TempTree::Read(t.Path(native(c.moved))), "x");
    }
}

INSTANTIATE_TEST_SUITE_P(Trees, ParallelRename, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<TreeShape>& info) {
                             return info.param.name;
                         });

// Outcomes in the order the renames ended, with other intents between: read back in
// that order, those left open last, whatever byte the file was cut at.
TEST(ParallelRenameJournal, TakesOutcomesInTheOrderTheRenamesEnded) {
    TempTree t;
    int error = 0;
    auto writer = JournalWriter::Create(t.Path("j"), test::TestKey(), error);
    ASSERT_TRUE(writer);
    const std::string d = paths::kWindows ? "C:/d" : "/d";
    writer->Header(test::HeaderOf(d, d, "children-first", "t"));
    writer->Intent(5, false, d + "/a/á", d + "/a/a");
    writer->Intent(7, false, d + "/b/é", d + "/b/e");
    writer->Done(7);
    writer->Done(5);
    writer->Intent(6, false, d + "/c/í", d + "/c/i");
    writer->Intent(9, true, d + "/á", d + "/a");
    writer->Failed(6, 17, "File exists");
    writer->Intent(8, false, d + "/ó", d + "/o");
    writer->Flush();
    writer.reset();
    const std::string bytes = TempTree::Read(t.Path("j"));

    Journal journal;
    const auto bad = ParseJournal(bytes, journal, test::Trusted());
    ASSERT_FALSE(bad) << bad->Line << ": " << English(bad->Problem);
    std::vector<std::pair<std::size_t, StepState>> got;
    for (const JournalStep& step : journal.Steps) {
        got.push_back({step.Number, step.State});
    }
    EXPECT_EQ(got, (std::vector<std::pair<std::size_t, StepState>>{{7, StepState::Done},
                                                                   {5, StepState::Done},
                                                                   {6, StepState::Failed},
                                                                   {9, StepState::Pending},
                                                                   {8, StepState::Pending}}));
    for (std::size_t cut = bytes.find("\nintent") + 1; cut <= bytes.size(); ++cut) {
        const auto cutBad =
            ParseJournal(std::string_view(bytes).substr(0, cut), journal, test::Trusted());
        EXPECT_FALSE(cutBad) << "cut at " << cut;
    }
}

} // namespace
} // namespace plavun::rename
