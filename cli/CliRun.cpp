#include "CliRun.h"

#include "CheckListData.h"
#include "CliOptions.h"
#include "CliText.h"
#include "Commands.h"
#include "FileSystem.h"
#include "HostNames.h"
#include "PathList.h"
#include "Progress.h"
#include "Records.h"
#include "RenamePlan.h"
#include "ZarnDirScanner.h"

#include <cerrno>
#include <cstring>
#include <unordered_set>

namespace plavun::cli {

std::string ErrorLine(const std::string& message) {
    std::string line = message;
    for (char& c : line) {
        if (c == '\r') {
            c = ' ';
        }
    }
    line.push_back('\n');
    return line;
}

namespace {

// Standard output. When it shares the terminal with the progress line, the line is
// taken away before each record and the record is written out at once.
class TOutput {
public:
    TOutput(std::FILE* file, bool terminal, TProgress& progress)
        : file_(file), terminal_(terminal), progress_(progress) {}

    void Write(std::string_view text) {
        if (text.empty()) {
            return;
        }
        if (terminal_) {
            progress_.Clear();
        }
        std::fwrite(text.data(), 1, text.size(), file_);
        if (terminal_) {
            std::fflush(file_);
        }
    }

    // Flushes what is left; false when anything could not be written.
    bool Finish(std::string& reason) {
        errno = 0;
        const bool flushed = std::fflush(file_) == 0;
        if (!flushed || std::ferror(file_) != 0) {
            reason = std::strerror(errno != 0 ? errno : EIO);
            return false;
        }
        return true;
    }

private:
    std::FILE* file_;
    bool terminal_;
    TProgress& progress_;
};

class TRun {
public:
    TRun(const TCliOptions& options, const TCliIo& io)
        : options_(options), io_(io),
          progress_(io.ErrIsTerminal, [this](std::string_view text) { WriteErr(text); }),
          out_(io.Out, io.OutIsTerminal, progress_) {
        scanner_.OnFileFind = [this](TZarnDirScanner*, const TFileDirInfo& info) {
            Found(info, options_.CheckFiles, TEntryKind::File);
        };
        scanner_.OnDirFind = [this](TZarnDirScanner*, const TFileDirInfo& info) {
            Found(info, options_.CheckDirs, TEntryKind::Directory);
        };
    }

    int Run() {
        std::vector<std::string> wanted;
        if (options_.FromList && !ReadList(*options_.FromList, wanted)) {
            return kExitUsage;
        }
        const TErrorSink checkError = [this](const std::string& message) {
            Err(ErrorLine(message));
        };
        if (!RunCheck(options_.Directory, options_.Recursive, scanner_, list_, checkError)) {
            return kExitUsage;
        }
        std::size_t failures = 0;
        if (options_.FromList) {
            failures += SelectListed(wanted);
        }
        if (options_.DryRun) {
            failures += DryRun();
        } else if (options_.Rename && options_.ChildrenFirst) {
            failures += RenameChildrenFirst();
        } else if (options_.Rename) {
            failures += RenameInWindowOrder();
        } else {
            List();
        }
        progress_.Clear();
        std::string reason;
        if (!out_.Finish(reason)) {
            Err(WriteFailedMessage(reason));
            return kExitUsage;
        }
        return failures == 0 ? kExitOk : kExitSomeFailed;
    }

private:
    void WriteErr(std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), io_.Err);
        std::fflush(io_.Err);
    }

    void Err(std::string_view text) {
        progress_.Clear();
        WriteErr(text);
    }

    void Found(const TFileDirInfo& info, bool examined, TEntryKind kind) {
        progress_.Scanned();
        const std::size_t before = list_.Count();
        ListIfDiacritics(list_, examined, info);
        if (list_.Count() != before) {
            kinds_.push_back(kind);
        }
    }

    bool ReadList(const std::string& file, std::vector<std::string>& wanted) {
        std::string contents;
        std::string reason;
        if (!ReadWholeFile(file, contents, reason)) {
            Err(ListUnreadableMessage(file, reason));
            return false;
        }
        wanted = SplitPathList(contents, options_.Null);
        return true;
    }

    // Unchecks every item the list does not name; tells of each listed path that is
    // no item. Returns the number of those.
    std::size_t SelectListed(const std::vector<std::string>& wanted) {
        const std::unordered_set<std::string_view> names(wanted.begin(), wanted.end());
        std::unordered_set<std::string_view> matched;
        for (std::size_t i = 0; i < list_.Count(); ++i) {
            const auto found = names.find(list_.Text(i));
            if (found == names.end()) {
                list_.SetChecked(i, false);
            } else {
                matched.insert(*found);
            }
        }
        std::size_t missing = 0;
        std::unordered_set<std::string_view> told;
        for (const std::string& path : wanted) {
            if (!matched.contains(path) && told.insert(path).second) {
                Err(NotListedMessage(path));
                ++missing;
            }
        }
        return missing;
    }

    TRecord Record(std::size_t item, std::string_view newName, TRecordResult result) const {
        TRecord record;
        record.Old = list_.Text(item);
        record.New = newName;
        record.Kind = kinds_[item];
        record.Result = result;
        return record;
    }

    void Print(const TRecord& record) {
        out_.Write(options_.Json ? JsonRecord(record) : TextRecord(record, options_.Null));
    }

    void List() {
        for (std::size_t i = 0; i < list_.Count(); ++i) {
            if (!list_.Checked(i)) {
                continue;
            }
            if (options_.Json) {
                const std::string newName = PlannedName(list_.Text(i), options_.ChildrenFirst);
                Print(Record(i, newName, TRecordResult::Listed));
            } else {
                Print(Record(i, {}, TRecordResult::Listed));
            }
        }
    }

    std::size_t DryRun() {
        std::vector<TPlanStep> plan = MakePlan(list_, options_.ChildrenFirst);
        const std::size_t failures = SimulatePlan(list_, plan);
        for (const TPlanStep& step : plan) {
            TRecord record = Record(step.Item, step.NewName, TRecordResult::Planned);
            record.Outcome = step.Result.Outcome;
            if (step.Result.Conflict != kNoStep) {
                record.Conflict = list_.Text(plan[step.Result.Conflict].Item);
            }
            Print(record);
        }
        return failures;
    }

    // Counts the renames of the window's command as it unchecks the renamed items.
    class TRenameCounter : public TCheckListData::Listener {
    public:
        TRenameCounter(const TCheckListData& list, TProgress& progress)
            : list_(list), progress_(progress) {}
        void ItemsReset() override {}
        void ItemsAppended(std::size_t, std::size_t) override {}
        void ItemsChanged(std::size_t first, std::size_t last) override {
            for (std::size_t i = first; i <= last; ++i) {
                if (!list_.Checked(i)) {
                    progress_.Renamed();
                }
            }
        }

    private:
        const TCheckListData& list_;
        TProgress& progress_;
    };

    // The window's rename command over the checked items, then one record each.
    std::size_t RenameInWindowOrder() {
        TCheckListData before;
        for (std::size_t i = 0; i < list_.Count(); ++i) {
            before.Add(list_.Text(i));
            before.SetChecked(i, list_.Checked(i));
        }
        TRenameCounter counter(list_, progress_);
        list_.SetListener(&counter);
        const TErrorSink renameError = [this](const std::string& message) {
            progress_.Failed();
            Err(ErrorLine(message));
        };
        const std::size_t failures = RunRename(list_, renameError);
        list_.SetListener(nullptr);
        for (std::size_t i = 0; i < list_.Count(); ++i) {
            if (!before.Checked(i)) {
                continue;
            }
            const bool renamed = !list_.Checked(i);
            const std::string newName =
                renamed ? std::string(list_.Text(i)) : HostRemoveDiacritics(before.Text(i));
            TRecord record =
                Record(i, newName, renamed ? TRecordResult::Renamed : TRecordResult::RenameFailed);
            record.Old = before.Text(i);
            Print(record);
        }
        return failures;
    }

    // Each entry renamed in its own directory, deepest first, with the window's
    // message for each failure.
    std::size_t RenameChildrenFirst() {
        const std::vector<TPlanStep> plan = MakePlan(list_, true);
        std::size_t failures = 0;
        for (const TPlanStep& step : plan) {
            const std::string oldName(list_.Text(step.Item));
            if (fs::MoveFile(oldName, step.NewName).Ok) {
                if (oldName != step.NewName) {
                    progress_.Renamed();
                }
                Print(Record(step.Item, step.NewName, TRecordResult::Renamed));
            } else {
                ++failures;
                progress_.Failed();
                Err(ErrorLine(RenameFailedMessage(oldName, step.NewName)));
                Print(Record(step.Item, step.NewName, TRecordResult::RenameFailed));
            }
        }
        return failures;
    }

    const TCliOptions& options_;
    const TCliIo& io_;
    TProgress progress_;
    TOutput out_;
    TZarnDirScanner scanner_;
    TCheckListData list_;
    std::vector<TEntryKind> kinds_; // the kind of each item of list_
};

} // namespace

int RunCli(const std::vector<std::string>& args, const TCliIo& io) {
    const TParseResult parsed = ParseCommandLine(args);
    if (!parsed.Error.empty()) {
        const std::string text = UsageError(parsed.Error);
        std::fwrite(text.data(), 1, text.size(), io.Err);
        return kExitUsage;
    }
    const TCliOptions& options = parsed.Options;
    if (options.Action != TCliAction::Run) {
        const std::string text = options.Action == TCliAction::Help ? HelpText() : VersionText();
        std::fwrite(text.data(), 1, text.size(), io.Out);
        return std::fflush(io.Out) == 0 && std::ferror(io.Out) == 0 ? kExitOk : kExitUsage;
    }
    TRun run(options, io);
    return run.Run();
}

} // namespace plavun::cli
