#include "cli/CliRun.h"

#include "Zarn_DirScanner/ZarnDirScanner.h"
#include "checklist/CheckListData.h"
#include "cli/CliOptions.h"
#include "cli/CliPaths.h"
#include "cli/CliText.h"
#include "cli/PathList.h"
#include "cli/Platform.h"
#include "cli/Progress.h"
#include "cli/Reasons.h"
#include "cli/Records.h"
#include "commands/Commands.h"
#include "rename/Journal.h"
#include "rename/RenameEngine.h"
#include "rename/RenamePlan.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>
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

// The test hook of CliIo::TestSignal.
struct SignalHook {
    int Signal = 0;
    std::size_t At = 0;
    std::string When;

    static SignalHook Parse(const std::string& text) {
        SignalHook hook;
        const std::size_t a = text.find(':');
        const std::size_t b = a == std::string::npos ? a : text.find(':', a + 1);
        if (b != std::string::npos) {
            hook.Signal = std::atoi(text.substr(0, a).c_str());
            hook.At = std::strtoul(text.substr(a + 1, b - a - 1).c_str(), nullptr, 10);
            hook.When = text.substr(b + 1);
        }
        return hook;
    }
    // Called at each point of each rename that changes a name.
    void Fire(std::size_t renames, std::string_view when) const {
        if (Signal > 0 && renames == At && when == When) {
            platform::DeliverForTest(Signal);
        }
    }
};

// Standard output. When it shares the terminal with the progress line, the line is
// taken away before each record. During renames each record goes out at once, so
// that none waits in a buffer when the run stops and a closed output is seen at the
// next record.
class Output {
public:
    Output(std::FILE* file, bool terminal, bool console, Progress& progress)
        : file_(file), terminal_(terminal), console_(console), progress_(progress) {}

    void SetImmediate(bool immediate) { immediate_ = immediate; }

    // False once anything could not be written.
    bool Write(std::string_view text) {
        if (!text.empty()) {
            if (terminal_) {
                progress_.Clear();
            }
            const int failed = platform::WriteStream(file_, console_, text);
            if (error_ == 0 && failed != 0) {
                error_ = failed;
            }
            if (terminal_ || immediate_) {
                std::fflush(file_);
            }
        }
        if (error_ == 0 && std::ferror(file_) != 0) {
            error_ = errno != 0 ? errno : EIO;
        }
        return error_ == 0;
    }

    // Flushes what is left; false when anything could not be written.
    bool Finish(std::string& reason) {
        errno = 0;
        const bool flushed = std::fflush(file_) == 0;
        if (error_ == 0 && (!flushed || std::ferror(file_) != 0)) {
            error_ = errno != 0 ? errno : EIO;
        }
        if (error_ != 0) {
            reason = SlovakReason(error_);
            return false;
        }
        return true;
    }

    int Error() const { return error_; }

private:
    std::FILE* file_;
    bool terminal_;
    bool console_;
    Progress& progress_;
    bool immediate_ = false;
    int error_ = 0;
};

class CliRunner : private rename::RenameObserver {
public:
    CliRunner(const CliOptions& options, const CliIo& io)
        : options_(options), io_(io), hook_(SignalHook::Parse(io.TestSignal)),
          progress_(io.ErrIsTerminal, [this](std::string_view text) { WriteErr(text); }),
          out_(io.Out, io.OutIsTerminal, io.OutConsole, progress_), start_(platform::Now()),
          cwd_(platform::CurrentDirectory()) {}

    int Run() {
        if (options_.LegacyCharset) {
            Result<translit::LegacyCharset> charset =
                translit::LegacyCharset::Open(*options_.LegacyCharset);
            if (!charset.Ok()) {
                Err(UnknownCharsetMessage(charset.Error().Reason));
                return kExitUsage;
            }
            rules_.charset = charset.Value();
        }
        rules_.portable = options_.Portable;
        form_.Nul = options_.Null;
        form_.Terminal = io_.OutIsTerminal;
        form_.Utf8 = io_.Utf8Terminal;
        form_.Charset = rules_.charset;
        if (options_.Undo) {
            return Finish(Undo());
        }
        std::vector<std::string> wanted;
        if (options_.FromList && !ReadList(*options_.FromList, wanted)) {
            return kExitUsage;
        }
        if (!CheckDirectory()) {
            return kExitUsage;
        }
        fs::EnumerationSettings& enumeration = scanner::Enumeration(scanner_);
        enumeration.Threads = options_.Threads;
        enumeration.OnUnreadable = [this](const std::string& path, int error) {
            ++unreadable_;
            Err(UnreadableDirectoryMessage(path, error, rules_.charset));
        };
        commands::ListFindsInto(
            scanner_, list_,
            {[this] { return options_.CheckFiles; }, [this] { return options_.CheckDirs; },
             [this](const TFileDirInfo&, bool directory, bool listed) {
                 progress_.Scanned();
                 if (listed) {
                     kinds_.push_back(directory ? EntryKind::Directory : EntryKind::File);
                 }
             }});
        const commands::ErrorSink checkError = [this](const std::string& message) {
            Err(std::string(kProgramName) + ": " + ErrorLine(message));
        };
        if (!commands::RunCheck(options_.Directory, options_.Recursive, scanner_, list_,
                                checkError)) {
            return kExitUsage;
        }
        std::size_t failures = 0;
        if (options_.FromList) {
            failures += SelectListed(wanted);
        }
        const rename::Order order =
            options_.ChildrenFirst ? rename::Order::ChildrenFirst : rename::Order::Window;
        if (options_.DryRun) {
            std::vector<rename::PlanStep> plan = rename::MakePlan(list_, order, rules_);
            failures += DryRun(plan);
        } else if (options_.Rename) {
            const rename::Bases bases = rename::BasesFor(options_.Directory, order, rules_);
            const std::vector<rename::PlanStep> plan = rename::MakePlan(list_, order, rules_);
            const int status = Rename(plan,
                                      {bases.Old, bases.New,
                                       order == rename::Order::Window ? "window" : "children-first",
                                       rename::UtcTimeText(start_)},
                                      // The test hook counts renames one by one.
                                      order, hook_.Signal > 0 ? 1 : options_.Threads);
            if (status != kExitOk) {
                return Finish(status);
            }
        } else {
            List();
        }
        return Finish(failures == 0 && failed_ == 0 && unreadable_ == 0 ? kExitOk
                                                                        : kExitSomeFailed);
    }

private:
    // The output flushed and the exit status for `status`; a run stopped by a signal
    // keeps its status.
    int Finish(int status) {
        progress_.Clear();
        std::string reason;
        if (!out_.Finish(reason) && !outputClosedTold_ && status < kExitSignalBase) {
            Err(WriteFailedMessage(reason));
            return kExitUsage;
        }
        return status;
    }

    void WriteErr(std::string_view text) {
        platform::WriteStream(io_.Err, io_.ErrConsole, text);
        std::fflush(io_.Err);
    }

    void Err(std::string_view text) {
        progress_.Clear();
        WriteErr(text);
    }

    // The directory to check: one that exists and is a directory, else told.
    bool CheckDirectory() {
        const std::string& directory = options_.Directory;
        const platform::PathKind kind = platform::KindOf(directory);
        if (kind.Error != 0) {
            Err(kind.Error == ENOENT
                    ? NoSuchDirectoryMessage(directory, rules_.charset)
                    : DirectoryFailedMessage(directory, kind.Error, rules_.charset));
            return false;
        }
        if (!kind.Directory) {
            Err(NotADirectoryMessage(directory, rules_.charset));
            return false;
        }
        return true;
    }

    bool ReadList(const std::string& file, std::vector<std::string>& wanted) {
        std::string contents;
        int error = 0;
        switch (ReadBoundedFile(file, kMaxListBytes, contents, error)) {
        case ReadStatus::Ok:
            break;
        case ReadStatus::Failed:
            Err(ListUnreadableMessage(file, SlovakReason(error)));
            return false;
        case ReadStatus::TooLarge:
            Err(ListTooLargeMessage(file, kMaxListBytes));
            return false;
        }
        wanted = SplitPathList(contents, options_.Null);
        const std::size_t tooLong = FirstPathLongerThan(wanted, kMaxListPath);
        if (tooLong != wanted.size()) {
            Err(ListPathTooLongMessage(file, tooLong + 1, kMaxListPath));
            return false;
        }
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
                Err(NotListedMessage(path, rules_.charset));
                ++missing;
            }
        }
        return missing;
    }

    Record MakeRecord(std::size_t item, std::string_view oldName, std::string_view newName,
                      RecordResult result) const {
        Record record;
        record.Old = oldName;
        record.New = newName;
        record.Kind = kinds_[item];
        record.Result = result;
        return record;
    }

    bool Print(const Record& record) {
        return out_.Write(options_.Json ? JsonRecord(record, rules_.charset)
                                        : TextRecord(record, form_));
    }

    void List() {
        for (std::size_t i = 0; i < list_.Count(); ++i) {
            if (!list_.Checked(i)) {
                continue;
            }
            if (options_.Json) {
                const std::string newName = rename::PlannedName(
                    list_.Text(i),
                    options_.ChildrenFirst ? rename::Order::ChildrenFirst : rename::Order::Window,
                    rules_);
                Print(MakeRecord(i, list_.Text(i), newName, RecordResult::Listed));
            } else {
                Print(MakeRecord(i, list_.Text(i), {}, RecordResult::Listed));
            }
        }
    }

    std::size_t DryRun(std::vector<rename::PlanStep>& plan) {
        const std::size_t failures = rename::SimulatePlan(list_, plan);
        for (const rename::PlanStep& step : plan) {
            Record record =
                MakeRecord(step.Item, list_.Text(step.Item), step.NewName, RecordResult::Planned);
            record.Outcome = step.Result.Outcome;
            record.Fault = step.Result.Fault;
            if (step.Result.Conflict != rename::kNoStep) {
                record.Conflict = list_.Text(plan[step.Result.Conflict].Item);
            }
            Print(record);
        }
        return failures;
    }

    // A path as the journal holds it: relative ones made absolute, so that an undo
    // works from any directory.
    std::string Absolute(std::string_view path) const {
        return AbsolutePath(path, cwd_, platform::DriveDirectory);
    }

    // Opens the journal for a run with `header`: the file --journal names (always), or
    // a new one in the default place when there is anything to rename. False (and
    // told) when it cannot be made.
    bool OpenJournal(const rename::JournalHeader& header, bool anything) {
        if (options_.NoJournal || (!options_.Journal && !anything)) {
            return true;
        }
        int error = 0;
        std::string where;
        if (options_.Journal) {
            where = *options_.Journal;
            journal_ = rename::JournalWriter::Create(where, error);
        } else {
            where = rename::DefaultJournalDirectory();
            if (where.empty()) {
                error = ENOENT;
            } else {
                journal_ = rename::JournalWriter::CreateIn(where, start_, error);
            }
        }
        if (!journal_) {
            Err(JournalCreateFailedMessage(where, SlovakReason(error)));
            return false;
        }
        rename::JournalHeader absolute = header;
        absolute.OldBase = Absolute(header.OldBase);
        absolute.NewBase = Absolute(header.NewBase);
        if (!journal_->Header(absolute)) {
            Err(JournalCreateFailedMessage(where, SlovakReason(journal_->Error())));
            return false;
        }
        return true;
    }

    // Carries out the plan through the engine, journaled, printing each record as it
    // goes. Returns the exit status when the run could not go on to its end, else
    // kExitOk (failures are counted in failed_).
    int Rename(const std::vector<rename::PlanStep>& plan, const rename::JournalHeader& header,
               rename::Order order = rename::Order::Window, unsigned threads = 1) {
        const bool anything = std::any_of(plan.begin(), plan.end(), [&](const auto& step) {
            return list_.Text(step.Item) != step.NewName;
        });
        if (!OpenJournal(header, anything)) {
            return kExitUsage;
        }
        out_.SetImmediate(true);
        {
            const platform::StopRequests stopRequests(io_.HandleSignals);
            if (!plan.empty()) {
                rename::RunPlan(list_, plan, {header.OldBase, header.NewBase}, order, *this,
                                threads);
            }
            stopSignal_ = io_.HandleSignals ? platform::StopRequest() : 0;
        }
        std::string stopped;
        if (stopSignal_ != 0) {
            stopped = platform::SignalName(stopSignal_);
        } else if (out_.Error() != 0) {
            stopped = "output-closed";
        } else if (journal_ && journal_->Error() != 0) {
            stopped = "journal-failed";
        }
        if (journal_) {
            journal_->End(renamed_, failed_, stopped);
            if (journal_->Error() != 0) {
                Err(JournalWriteFailedMessage(journal_->Path(), SlovakReason(journal_->Error())));
            }
            Err(JournalWrittenMessage(journal_->Path()));
        }
        if (stopSignal_ != 0) {
            Err(InterruptedMessage(stopped));
            return kExitSignalBase + stopSignal_;
        }
        if (out_.Error() != 0) {
            Err(OutputClosedMessage());
            outputClosedTold_ = true;
            return kExitUsage;
        }
        if (journal_ && journal_->Error() != 0) {
            return kExitUsage;
        }
        return kExitOk;
    }

    // --undo: the completed renames of a journal, last first, each back to its old
    // name; a rename the journal leaves open is taken when the disk shows it made.
    int Undo() {
        const std::string& file = *options_.Undo;
        std::string contents;
        std::string reason;
        if (!ReadWholeFile(file, contents, reason)) {
            Err(JournalUnreadableMessage(file, reason));
            return kExitUsage;
        }
        rename::Journal journal;
        if (const auto error = rename::ParseJournal(contents, journal)) {
            Err(JournalBadLineMessage(file, error->Line, error->Message));
            return kExitUsage;
        }
        if (!journal.Ended) {
            Err(JournalUnfinishedMessage(file));
        }
        std::vector<rename::PlanStep> plan;
        for (auto it = journal.Steps.rbegin(); it != journal.Steps.rend(); ++it) {
            bool made = it->State == rename::StepState::Done;
            if (it->State == rename::StepState::Pending) {
                const bool oldThere = platform::Exists(it->Old);
                const bool newThere = platform::Exists(it->New);
                made = newThere && !oldThere;
                if (oldThere == newThere) {
                    Err(PendingUndecidedMessage(it->Old, it->New, rules_.charset));
                }
            }
            if (made) {
                plan.push_back({list_.Count(), it->Old, {}});
                list_.Add(it->New);
                kinds_.push_back(it->Directory ? EntryKind::Directory : EntryKind::File);
            }
        }
        list_.CheckAll();
        if (options_.DryRun) {
            return DryRun(plan) == 0 ? kExitOk : kExitSomeFailed;
        }
        const int status = Rename(plan, {journal.Header.NewBase, journal.Header.OldBase, "undo",
                                         rename::UtcTimeText(start_)});
        if (status != kExitOk) {
            return status;
        }
        return failed_ == 0 ? kExitOk : kExitSomeFailed;
    }

    // The engine's observer: the journal first, then the output.
    bool StopRequested() override {
        return (io_.HandleSignals && platform::StopRequest() != 0) || out_.Error() != 0 ||
               (journal_ && journal_->Error() != 0);
    }

    bool Starting(std::size_t index, const rename::PlanStep& step,
                  std::string_view oldName) override {
        if (oldName == step.NewName) {
            return true;
        }
        // Without its intent on record the rename is not made; the end of the run
        // tells why.
        if (journal_ && !journal_->QueueIntent(index + 1, kinds_[step.Item] == EntryKind::Directory,
                                               Absolute(oldName), Absolute(step.NewName))) {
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
            hook_.Fire(renamed_ + failed_ + 1, "intent");
        }
        return true;
    }

    void Renamed(std::size_t index, const rename::PlanStep& step,
                 std::string_view oldName) override {
        const bool changed = oldName != step.NewName;
        if (changed) {
            ++renamed_;
            hook_.Fire(renamed_ + failed_, "renamed");
            if (journal_) {
                journal_->Done(index + 1); // a failed write stops the run before the next
            }
            progress_.Renamed();
        }
        Print(MakeRecord(step.Item, oldName, step.NewName, RecordResult::Renamed));
        if (changed) {
            hook_.Fire(renamed_ + failed_, "recorded");
        }
    }

    void Failed(std::size_t index, const rename::PlanStep& step, std::string_view oldName,
                const plavun::Result<void>& result) override {
        ++failed_;
        const bool changed = oldName != step.NewName;
        if (changed) {
            hook_.Fire(renamed_ + failed_, "renamed");
            if (journal_) {
                journal_->Failed(index + 1, result.Error().Code, result.Error().Reason);
            }
        }
        progress_.Failed();
        const bool directory = kinds_[step.Item] == EntryKind::Directory;
        const std::string reason = RenameFailureReason(result.Error().Code, step.NewName);
        Err(RenameFailedLine(oldName, step.NewName, directory, result.Error().Code, reason,
                             rules_.charset));
        Record record = MakeRecord(step.Item, oldName, step.NewName, RecordResult::RenameFailed);
        record.Error = result.Error().Code;
        record.Reason = reason;
        Print(record);
        if (changed) {
            hook_.Fire(renamed_ + failed_, "recorded");
        }
    }

    const CliOptions& options_;
    const CliIo& io_;
    SignalHook hook_;
    Progress progress_;
    Output out_;
    timespec start_{};
    std::string cwd_; // the working directory, for the journal's paths
    translit::NameRules rules_;
    TextForm form_;
    std::size_t unreadable_ = 0; // directories the scan could not read
    TZarnDirScanner scanner_;
    checklist::CheckListData list_;
    std::vector<EntryKind> kinds_; // the kind of each item of list_
    std::unique_ptr<rename::JournalWriter> journal_;
    std::size_t renamed_ = 0; // renames that changed a name
    std::size_t failed_ = 0;
    int stopSignal_ = 0;
    bool outputClosedTold_ = false;
    bool intended_ = false; // an intent queued since the last Started
};

} // namespace

int RunCli(const std::vector<std::string>& args, const CliIo& io) {
    const ParseResult parsed = ParseCommandLine(args);
    if (!parsed.Error.empty()) {
        const std::string text = UsageError(parsed.Error);
        platform::WriteStream(io.Err, io.ErrConsole, text);
        return kExitUsage;
    }
    const CliOptions& options = parsed.Options;
    if (options.Action != CliAction::Run) {
        const std::string text = options.Action == CliAction::Help ? HelpText() : VersionText();
        const int failed = platform::WriteStream(io.Out, io.OutConsole, text);
        return failed == 0 && std::fflush(io.Out) == 0 && std::ferror(io.Out) == 0 ? kExitOk
                                                                                   : kExitUsage;
    }
    CliRunner run(options, io);
    return run.Run();
}

} // namespace plavun::cli
