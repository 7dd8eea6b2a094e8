#include "commands/RunCommands.h"

#include "core/Paths.h"
#include "fs/BeneathMover.h"
#include "rename/JournalKey.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <unordered_set>

namespace plavun::commands {

RenameRunSettings RenameSettings(std::string_view directory, rename::Order order,
                                 const translit::NameRules& rules, const timespec& started) {
    const rename::Bases bases = rename::BasesFor(directory, order, rules);
    RenameRunSettings settings;
    settings.Order = order;
    settings.Header.OldBase = bases.Old;
    settings.Header.NewBase = bases.New;
    settings.Header.Order = order == rename::Order::Window ? "window" : "children-first";
    settings.Header.Table = translit::TableName(rules.table);
    settings.Header.Started = rename::UtcTimeText(started);
    settings.Started = started;
    return settings;
}

namespace {

// Opens the run's journal as `settings` choose: the file named (always), or a new one
// in the default place when anything is to be renamed. Null, with `result` telling
// why, when one is wanted and cannot be made; null too when none is wanted.
std::unique_ptr<rename::JournalWriter> OpenJournal(const RenameRunSettings& settings, bool anything,
                                                   RenameRunResult& result) {
    const JournalChoice& choice = settings.Journal;
    result.Ran = true;
    if (choice.None || (!choice.File && !anything)) {
        return nullptr;
    }
    rename::JournalHeader absolute = settings.Header;
    absolute.OldBase = settings.Absolute(settings.Header.OldBase);
    absolute.NewBase = settings.Absolute(settings.Header.NewBase);
    if (!paths::IsAbsolute(absolute.OldBase) || !paths::IsAbsolute(absolute.NewBase)) {
        // A relative base would be read against wherever the undo runs.
        result.Ran = false;
        result.RelativeBase = true;
        return nullptr;
    }
    // The key that authenticates the journal, made by the first run that needs it.
    const std::string home = rename::DefaultJournalDirectory();
    const Result<rename::JournalKey> key = rename::LoadJournalKey(home, true);
    if (!key.Ok()) {
        result.Ran = false;
        result.KeyFailed = true;
        result.Journal = home.empty() ? std::string() : rename::JournalKeyPath(home);
        result.JournalError = key.Error().Code;
        return nullptr;
    }
    // The bases as the moves will reach them, for the undo to know them again.
    {
        fs::BeneathMover probe(settings.Header.OldBase, settings.Header.NewBase);
        rename::Prepare(probe, {settings.Header.OldBase, settings.Header.NewBase, settings.OldId,
                                settings.NewId, settings.UnmarkedSince});
        fs::DirectoryIdentity identity;
        absolute.OldId.reset();
        absolute.NewId.reset();
        if (probe.BaseIdentity(false, identity)) {
            absolute.OldId = identity;
        }
        if (probe.BaseIdentity(true, identity)) {
            absolute.NewId = identity;
        }
    }
    int error = 0;
    std::unique_ptr<rename::JournalWriter> journal;
    if (choice.File) {
        result.Journal = *choice.File;
        journal = rename::JournalWriter::Create(result.Journal, key.Value(), error);
    } else {
        result.Journal = home;
        if (result.Journal.empty()) {
            error = ENOENT;
        } else {
            journal = rename::JournalWriter::CreateIn(result.Journal, settings.Started, key.Value(),
                                                      error);
        }
    }
    if (journal) {
        if (journal->Header(absolute, settings.UndoCommand)) {
            return journal;
        }
        error = journal->Error();
    }
    result.Ran = false;
    result.JournalError = error;
    return nullptr;
}

// The engine's observer: the journal first, then the front end.
class JournaledRun : public rename::RenameObserver {
public:
    JournaledRun(const RenameRunSettings& settings, rename::JournalWriter* journal,
                 RenameRunObserver& observer)
        : settings_(settings), journal_(journal), observer_(observer),
          journalPath_(journal != nullptr ? settings.Absolute(journal->Path()) : std::string()) {}

    std::size_t Renamed() const { return renamed_; }
    // Where the journal is now: a directory above it may have been renamed.
    const std::string& JournalPath() const { return journalPath_; }
    std::size_t Failed() const { return failed_; }

    bool StopRequested() override {
        return observer_.StopRequested() || (journal_ && journal_->Error() != 0);
    }

    bool Starting(std::size_t index, const rename::PlanStep& step,
                  std::string_view oldName) override {
        if (oldName == step.NewName) {
            return true;
        }
        // Without its intent on record the rename is not made; the end of the run
        // tells why.
        if (journal_ &&
            !journal_->QueueIntent(index + 1, settings_.IsDirectory(step.Item),
                                   settings_.Absolute(oldName), settings_.Absolute(step.NewName))) {
            return false;
        }
        intended_ = true;
        return true;
    }

    // The intents of the renames about to be made, handed to the kernel in one write.
    bool Started() override {
        if (journal_ && !journal_->Flush()) {
            return false;
        }
        if (intended_) {
            intended_ = false;
            observer_.Intended(renamed_ + failed_);
        }
        return true;
    }

    void Renamed(std::size_t index, const rename::PlanStep& step,
                 std::string_view oldName) override {
        const bool changed = oldName != step.NewName;
        if (changed && settings_.Order == rename::Order::Window &&
            settings_.IsDirectory(step.Item)) {
            renamedDirectories_.emplace(oldName);
        }
        if (changed && journal_ && settings_.IsDirectory(step.Item)) {
            const std::string from = settings_.Absolute(oldName);
            if (rename::LiesBelow(from, journalPath_)) {
                journalPath_ = settings_.Absolute(step.NewName) + journalPath_.substr(from.size());
            }
        }
        if (changed) {
            ++renamed_;
            observer_.Made(renamed_ + failed_);
            if (journal_) {
                journal_->Done(index + 1); // a failed write stops the run before the next
            }
        }
        observer_.Renamed(step, oldName, changed);
    }

    void Failed(std::size_t index, const rename::PlanStep& step, std::string_view oldName,
                const Result<void>& result) override {
        ++failed_;
        const bool changed = oldName != step.NewName;
        if (changed) {
            observer_.Made(renamed_ + failed_);
            if (journal_) {
                journal_->Failed(index + 1, result.Error().Code, result.Error().Reason);
            }
        }
        const std::string_view above = RenamedAbove(oldName);
        belowRenamed_ += above.empty() ? 0 : 1;
        observer_.Failed(step, oldName, result, above, changed);
    }

    std::size_t BelowRenamed() const { return belowRenamed_; }

private:
    // The nearest directory above `path` that this run has renamed; empty for none.
    std::string_view RenamedAbove(std::string_view path) const {
        std::string_view nearest;
        if (renamedDirectories_.empty()) {
            return nearest;
        }
        paths::ForEachLevel(path, [&](std::string_view level) {
            if (level.size() < path.size()) {
                if (const auto it = renamedDirectories_.find(std::string(level));
                    it != renamedDirectories_.end()) {
                    nearest = *it;
                }
            }
            return true;
        });
        return nearest;
    }

    const RenameRunSettings& settings_;
    rename::JournalWriter* journal_;
    RenameRunObserver& observer_;
    std::size_t renamed_ = 0; // renames that changed a name
    std::size_t failed_ = 0;
    std::size_t belowRenamed_ = 0;
    // The old paths of the directories renamed so far, in the window's order.
    std::unordered_set<std::string> renamedDirectories_;
    bool intended_ = false;   // an intent queued since the last Started
    std::string journalPath_; // absolute
};

} // namespace

RenameRunResult RenameRun(checklist::CheckListData& list, const std::vector<rename::PlanStep>& plan,
                          const RenameRunSettings& settings, RenameRunObserver& observer) {
    RenameRunResult result;
    const bool anything = std::any_of(plan.begin(), plan.end(), [&](const auto& step) {
        return list.Text(step.Item) != step.NewName;
    });
    const std::unique_ptr<rename::JournalWriter> journal = OpenJournal(settings, anything, result);
    if (!result.Ran) {
        return result;
    }
    JournaledRun run(settings, journal.get(), observer);
    observer.Begin();
    if (!plan.empty()) {
        const rename::Bases bases{settings.Header.OldBase, settings.Header.NewBase, settings.OldId,
                                  settings.NewId, settings.UnmarkedSince};
        if (settings.ParentsFirst) {
            rename::RunPlanParentsFirst(list, plan, bases, run, settings.Threads);
        } else {
            rename::RunPlan(list, plan, bases, settings.Order, run, settings.Threads);
        }
    }
    observer.End();
    result.Renamed = run.Renamed();
    result.Failed = run.Failed();
    result.BelowRenamed = run.BelowRenamed();
    if (journal) {
        std::string stopped = observer.StopReason();
        if (stopped.empty() && journal->Error() != 0) {
            stopped = "journal-failed";
        }
        journal->End(result.Renamed, result.Failed, stopped);
        result.Journal = run.JournalPath() == settings.Absolute(journal->Path())
                             ? journal->Path() // as the user gave it
                             : run.JournalPath();
        result.JournalError = journal->Error();
    }
    return result;
}

} // namespace plavun::commands
