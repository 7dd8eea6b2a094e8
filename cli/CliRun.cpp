#include "cli/CliRun.h"

#include "Zarn_DirScanner/ZarnDirScanner.h"
#include "checklist/CheckListData.h"
#include "cli/CliOptions.h"
#include "cli/CliPaths.h"
#include "cli/CliText.h"
#include "cli/ListingStream.h"
#include "cli/OptionTable.h"
#include "cli/Output.h"
#include "cli/PathList.h"
#include "cli/Progress.h"
#include "cli/Reasons.h"
#include "cli/Records.h"
#include "commands/Commands.h"
#include "commands/RunCommands.h"
#include "fs/Entry.h"
#include "process/Clock.h"
#include "process/Cpus.h"
#include "process/Directories.h"
#include "process/StopRequests.h"
#include "process/Streams.h"
#include "rename/JournalKey.h"
#include "translit/NamePattern.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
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
            process::DeliverForTest(Signal);
        }
    }
};

// plavun-cli's course: the options read into rules, the check wired to the scanner,
// then one command (the listing, the dry run, the rename or the undo) with its
// records printed and its messages told.
class CliRunner : private commands::RenameRunObserver {
public:
    CliRunner(const CliOptions& options, const CliIo& io)
        : options_(options), io_(io), hook_(SignalHook::Parse(io.TestSignal)),
          progress_(io.ErrIsTerminal, [this](std::string_view text) { WriteErr(text); }),
          out_(io.Out, io.OutIsTerminal, io.OutConsole, progress_),
          records_(out_, options.Json, form_, kinds_), start_(process::Now()),
          cwd_(process::CurrentDirectory()) {}

    int Run() {
        if (options_.LegacyCharset) {
            Result<translit::LegacyCharset> charset =
                translit::LegacyCharset::Open(*options_.LegacyCharset);
            if (!charset.Ok()) {
                Err(UnknownCharsetMessage(*options_.LegacyCharset, charset.Error().Reason));
                return kExitUsage;
            }
            rules_.charset = charset.Value();
        }
        rules_.portable = options_.Portable;
        rules_.table = options_.Table;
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
        const rename::Order order =
            options_.ChildrenFirst ? rename::Order::ChildrenFirst : rename::Order::Window;
        if (!options_.DryRun && !options_.Rename) {
            std::size_t failures = 0;
            if (!ListAsScanned(wanted, order, failures)) {
                return kExitUsage;
            }
            return Finish(failures == 0 && unreadable_ == 0 ? kExitOk : kExitSomeFailed);
        }
        if (!Check()) {
            return kExitUsage;
        }
        std::size_t failures = 0;
        if (options_.FromList) {
            for (const std::string_view path : commands::CheckOnly(list_, wanted)) {
                Err(NotListedMessage(path, rules_.charset));
                ++failures;
            }
        }
        if (options_.DryRun) {
            WatchLinks();
            failures += PrintPlan([&](const commands::PlanSink& sink) {
                return commands::DryRun(
                    list_, order, rules_,
                    DryRunSettings(rename::BasesFor(options_.Directory, order, rules_)), sink);
            });
            TellBrokenLinks(true);
        } else {
            commands::RenameRunSettings settings =
                commands::RenameSettings(options_.Directory, order, rules_, start_);
            // The test hook counts renames one by one.
            settings.Threads = hook_.Signal > 0 ? 1 : options_.Threads;
            WatchLinks();
            const int status = Rename(commands::MakePlan(list_, order, rules_), settings);
            if (status != kExitOk) {
                return Finish(status);
            }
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
        process::WriteStream(io_.Err, io_.ErrConsole, MessageText(text, io_.Utf8Terminal));
        std::fflush(io_.Err);
    }

    void Err(std::string_view text) {
        const std::lock_guard lock(terminal_);
        progress_.Clear();
        WriteErr(text);
    }

    // The check command over the chosen directory, each entry it lists counted and its
    // kind kept, each unreadable directory told; false (and told) when the directory
    // cannot be checked.
    // `listed`: each listed entry handed there instead of kept in the list (and its kind).
    bool Check(const commands::ListedSink* listed = nullptr) {
        fs::EnumerationSettings& enumeration = scanner::Enumeration(scanner_);
        enumeration.Threads = options_.Threads;
        for (const std::string& pattern : options_.Exclude) {
            excluded_.emplace_back(pattern);
        }
        if (!excluded_.empty()) {
            enumeration.Excluded = [this](std::string_view name) {
                return translit::NamePattern::AnyMatches(excluded_, name);
            };
        }
        if (options_.DryRun || options_.Rename) {
            enumeration.OnLink = [this](const std::string& path) { links_.push_back(path); };
        }
        enumeration.OnUnreadable = [this](const std::string& path, int error) {
            ++unreadable_;
            Err(UnreadableDirectoryMessage(path, error, rules_.charset));
        };
        enumeration.OnUnexamined = [this](const std::string& path, int error) {
            ++unreadable_;
            Err(UnexaminedEntryMessage(path, error, rules_.charset));
        };
        commands::CheckFilter filter{
            [this] { return options_.CheckFiles; }, [this] { return options_.CheckDirs; },
            [this](const TFileDirInfo&, bool directory, bool listed) {
                progress_.Scanned();
                if (listed) {
                    kinds_.push_back(directory ? EntryKind::Directory : EntryKind::File);
                }
            }};
        if (listed != nullptr) {
            // The progress line may be drawn while another thread writes records.
            filter.Seen = [this](const TFileDirInfo&, bool, bool) {
                if (io_.ErrIsTerminal) {
                    const std::lock_guard lock(terminal_);
                    progress_.Scanned();
                } else {
                    progress_.Scanned();
                }
            };
            commands::ListFindsTo(scanner_, *listed, std::move(filter));
        } else {
            commands::ListFindsInto(scanner_, list_, std::move(filter));
        }
        return commands::RunCheck(
            options_.Directory, options_.Recursive, scanner_, list_,
            [this](const std::string& directory, const commands::FolderKind& kind) {
                if (kind.Error == ENOENT) {
                    Err(NoSuchDirectoryMessage(directory, rules_.charset));
                } else if (kind.Error != 0) {
                    Err(DirectoryFailedMessage(directory, kind.Error, rules_.charset));
                } else {
                    Err(NotADirectoryMessage(directory, rules_.charset));
                }
            });
    }

    bool ReadList(const std::string& file, std::vector<std::string>& wanted) {
        std::string contents;
        int error = 0;
        switch (ReadBoundedFile(file, kMaxListBytes, contents, error)) {
        case ReadStatus::Ok:
            break;
        case ReadStatus::Failed:
            Err(ListUnreadableMessage(file, Reason(error)));
            return false;
        case ReadStatus::TooLarge:
            Err(ListTooLargeMessage(file, kMaxListBytes));
            return false;
        }
        PathList list = ParsePathList(contents, options_.Null);
        switch (list.Fault) {
        case ListFault::None:
            break;
        case ListFault::NotText:
            Err(ListNotTextMessage(file, list.BadEntry));
            return false;
        case ListFault::TooLong:
            Err(ListPathTooLongMessage(file, list.BadEntry, kMaxListPath));
            return false;
        }
        wanted = std::move(list.Paths);
        return true;
    }

    commands::DryRunSettings DryRunSettings(rename::Bases bases) const {
        commands::DryRunSettings settings;
        settings.Bases = std::move(bases);
        settings.Threads = options_.Threads;
        settings.FoldCase = options_.Portable;
        return settings;
    }

    // Runs a dry run with its records made and written by another thread (ListingStream)
    // as the plan is played; returns the dry run's failures.
    std::size_t PrintPlan(const std::function<std::size_t(const commands::PlanSink&)>& dryRun) {
        ListingStream stream(
            out_,
            [this](const std::string_view* texts, std::size_t, std::uint32_t tag,
                   std::string& out) {
                Record record;
                record.Old = texts[0];
                record.New = texts[1];
                record.Conflict = texts[2];
                record.Result = RecordResult::Planned;
                record.Outcome = static_cast<SimOutcome>(tag & 0xFF);
                record.Fault = static_cast<translit::NameFault>((tag >> 8) & 0xFF);
                record.Kind = static_cast<EntryKind>(tag >> 16);
                out +=
                    options_.Json ? JsonRecord(record, form_.Charset) : TextRecord(record, form_);
            },
            options_.Threads == 1 ? 0 : 1, io_.ErrIsTerminal ? &terminal_ : nullptr);
        const std::size_t failures = dryRun([&](const commands::PlannedRename& step) {
            stream.Add({step.Old, step.New, step.Conflict},
                       static_cast<std::uint32_t>(step.Result.Outcome) |
                           static_cast<std::uint32_t>(step.Result.Fault) << 8 |
                           static_cast<std::uint32_t>(kinds_[step.Item]) << 16);
            Watched(step);
        });
        stream.Finish();
        return failures;
    }

    // A planned rename told to the links' watch.
    void Watched(const commands::PlannedRename& step) {
        if (watch_ && !rename::WouldFail(step.Result.Outcome)) {
            watch_->Renamed(step.Old, step.New);
        }
    }

    // The listing: each listed entry's record printed as the scan reaches it, made and
    // written by other threads (in the scan's order), nothing kept of it after; with
    // --from-list only the paths the list names, and each one it names that the scan did
    // not list told at the end (counted in `failures`). False when the directory cannot
    // be checked.
    bool ListAsScanned(const std::vector<std::string>& wanted, rename::Order order,
                       std::size_t& failures) {
        const std::unordered_set<std::string_view> names(wanted.begin(), wanted.end());
        std::unordered_set<std::string_view> matched;
        // Plain records are made faster than a walk reports entries; JSON ones, with
        // their new names, take a few threads to keep up.
        const unsigned cpus = std::max(process::UsableCpus(), 1U);
        const unsigned threads =
            options_.Threads == 1 ? 0 : (options_.Json ? std::clamp(cpus / 2, 1U, 4U) : 1U);
        ListingStream stream(
            out_,
            [this, order](const std::string_view* texts, std::size_t, std::uint32_t tag,
                          std::string& out) {
                const std::string_view path = texts[0];
                Record record;
                record.Old = path;
                record.Kind = static_cast<EntryKind>(tag);
                record.Result = RecordResult::Listed;
                if (options_.Json) {
                    const std::string newName = commands::NewName(path, order, rules_);
                    record.New = newName;
                    out += JsonRecord(record, form_.Charset);
                } else {
                    out += TextRecord(record, form_);
                }
            },
            threads, io_.ErrIsTerminal ? &terminal_ : nullptr);
        const commands::ListedSink listed = [&](const TFileDirInfo& info, bool directory) {
            if (options_.FromList) {
                const auto found = names.find(info.FullName);
                if (found == names.end()) {
                    return;
                }
                matched.insert(*found);
            }
            stream.Add({info.FullName}, static_cast<std::uint32_t>(directory ? EntryKind::Directory
                                                                             : EntryKind::File));
        };
        const bool checked = Check(&listed);
        stream.Finish();
        if (!checked) {
            return false;
        }
        std::unordered_set<std::string_view> told;
        for (const std::string& path : wanted) {
            if (!matched.contains(path) && told.insert(path).second) {
                Err(NotListedMessage(path, rules_.charset));
                ++failures;
            }
        }
        return true;
    }

    // Carries out the plan through the journaled rename command, printing each record
    // as it goes. Returns the exit status when the run could not go on to its end, else
    // kExitOk (failures are counted in failed_).
    int Rename(const std::vector<rename::PlanStep>& plan, commands::RenameRunSettings settings) {
        settings.Journal = {options_.Journal, options_.NoJournal};
        settings.UndoCommand = std::string(kProgramName) + " " + Spelled(OptionId::Undo);
        settings.Absolute = [this](std::string_view path) {
            // Absolute, so that an undo works from any directory.
            return AbsolutePath(path, cwd_, process::DriveDirectory);
        };
        settings.IsDirectory = [this](std::size_t item) {
            return kinds_[item] == EntryKind::Directory;
        };
        const commands::RenameRunResult run = commands::RenameRun(list_, plan, settings, *this);
        if (!run.Ran) {
            Err(run.RelativeBase ? NoWorkingDirectoryMessage()
                : run.KeyFailed
                    ? JournalKeyFailedMessage(run.Journal, Reason(run.JournalError))
                    : JournalCreateFailedMessage(run.Journal, Reason(run.JournalError)));
            return kExitUsage;
        }
        failed_ = run.Failed;
        TellBrokenLinks(false);
        if (!run.Journal.empty()) {
            if (run.JournalError != 0) {
                Err(JournalWriteFailedMessage(run.Journal, Reason(run.JournalError)));
            }
            Err(JournalWrittenMessage(run.Journal));
        }
        if (run.BelowRenamed != 0 && !options_.Undo && stopSignal_ == 0) {
            // The last word: how to finish what the window's order left.
            Err(FinishBelowRenamedMessage(run.BelowRenamed));
        }
        if (stopSignal_ != 0) {
            Err(InterruptedMessage(process::SignalName(stopSignal_)));
            return kExitSignalBase + stopSignal_;
        }
        if (out_.Error() != 0) {
            Err(OutputClosedMessage());
            outputClosedTold_ = true;
            return kExitUsage;
        }
        if (run.JournalError != 0) {
            return kExitUsage;
        }
        return kExitOk;
    }

    // The links the check found, read before anything is renamed, to be told when the
    // renames leave one pointing elsewhere.
    void WatchLinks() {
        watch_.emplace(links_, [this](std::string_view path) {
            return AbsolutePath(path, cwd_, process::DriveDirectory);
        });
        links_.clear();
    }

    // Each link the renames (foreseen in a plan, made in a run) leave pointing elsewhere.
    void TellBrokenLinks(bool plan) {
        if (!watch_ || watch_->Empty()) {
            return;
        }
        for (const commands::BrokenLink& link : watch_->Broken()) {
            Err(plan ? LinkWillBreakMessage(link.Link, link.Points, link.Entry, rules_.charset)
                     : LinkBrokenMessage(link.Link, link.Points, link.Entry,
                                         fs::Exists(link.Points), rules_.charset));
            records_.LinkBroken(link, plan);
        }
    }

    // --undo: the completed renames of a journal, last first, each back to its old
    // name; a rename the journal leaves open is taken when the disk shows it made.
    int Undo() {
        const std::string& file = *options_.Undo;
        std::string contents;
        int error = 0;
        switch (ReadBoundedFile(file, rename::kMaxJournalBytes, contents, error)) {
        case ReadStatus::Ok:
            break;
        case ReadStatus::Failed:
            Err(JournalUnreadableMessage(file, Reason(error)));
            return kExitUsage;
        case ReadStatus::TooLarge:
            Err(JournalTooLargeMessage(file, rename::kMaxJournalBytes));
            return kExitUsage;
        }
        // This user's key, when there is one: without it only a foreign journal is taken.
        const std::string home = rename::DefaultJournalDirectory();
        const Result<rename::JournalKey> key = rename::LoadJournalKey(home, false);
        if (!key.Ok() && key.Error().Code != ENOENT) {
            Err(JournalKeyFailedMessage(rename::JournalKeyPath(home), Reason(key.Error().Code)));
            return kExitUsage;
        }
        rename::JournalTrust trust;
        trust.Key = key.Ok() ? &key.Value() : nullptr;
        trust.Foreign = options_.ForeignJournal;
        const commands::UndoPlan undo = commands::PlanUndo(contents, {}, trust);
        if (undo.Refused) {
            Err(JournalBadLineMessage(file, undo.Refused->Line, undo.Refused->Problem));
            return kExitUsage;
        }
        if (undo.Unfinished) {
            Err(JournalUnfinishedMessage(file));
        }
        // What renames killed in the middle of a fallback move left goes first. What
        // may be such a leftover and stays, as what could not be taken back, makes the
        // exit status 1 (an undecided rename alone does not: the disk shows it undone,
        // or its entry gone elsewhere).
        std::size_t left = static_cast<std::size_t>(
            std::count_if(undo.Undecided.begin(), undo.Undecided.end(),
                          [](const commands::UndecidedStep& step) { return step.Empty; }));
        const std::vector<Result<void>> taken =
            options_.DryRun ? std::vector<Result<void>>(undo.TakeBack.size())
                            : commands::TakeBackInterrupted(undo);
        for (std::size_t i = 0; i < undo.TakeBack.size(); ++i) {
            const commands::TakeBackStep& step = undo.TakeBack[i];
            if (step.Left == fs::MoveLeft::Nothing) {
                continue; // a mark only
            }
            const std::string& from = step.Reverse ? step.New : step.Old;
            const std::string& to = step.Reverse ? step.Old : step.New;
            if (taken[i].Ok()) {
                Err(InterruptedTakenBackMessage(from, to, step.Left == fs::MoveLeft::SecondName,
                                                options_.DryRun, rules_.charset));
            } else {
                Err(InterruptedLeftMessage(from, to, taken[i].Error().Code,
                                           Reason(taken[i].Error().Code), rules_.charset));
                ++left;
            }
        }
        // Then the renames the disk cannot decide (a reservation taken back above may
        // have been all that was left of one).
        for (const commands::UndecidedStep& step : undo.Undecided) {
            Err(step.Empty ? PendingEmptyMessage(step.Old, step.New, step.Directory, rules_.charset)
                           : PendingUndecidedMessage(step.Old, step.New, rules_.charset));
        }
        std::vector<rename::PlanStep> plan = commands::ListUndo(undo, list_);
        for (const commands::UndoStep& step : undo.Steps) {
            kinds_.push_back(step.Directory ? EntryKind::Directory : EntryKind::File);
        }
        if (options_.DryRun) {
            const rename::JournalHeader& header = commands::UndoSettings(undo, start_).Header;
            const std::size_t failures = PrintPlan([&](const commands::PlanSink& sink) {
                return commands::DryRun(list_, plan,
                                        DryRunSettings({header.OldBase, header.NewBase}), sink);
            });
            return failures == 0 && left == 0 ? kExitOk : kExitSomeFailed;
        }
        commands::RenameRunSettings settings = commands::UndoSettings(undo, start_);
        if (settings.ParentsFirst) {
            // -j as for a run; the test hook counts renames one by one.
            settings.Threads = hook_.Signal > 0 ? 1 : options_.Threads;
        }
        const int status = Rename(plan, settings);
        if (status != kExitOk) {
            return status;
        }
        return failed_ == 0 && left == 0 ? kExitOk : kExitSomeFailed;
    }

    // The rename command's observer: the signals, the output and the test hook.
    void Begin() override {
        out_.SetImmediate(true);
        stopRequests_.emplace(io_.HandleSignals);
    }

    void End() override {
        stopSignal_ = io_.HandleSignals ? process::StopRequest() : 0;
        stopRequests_.reset();
    }

    bool StopRequested() override {
        return (io_.HandleSignals && process::StopRequest() != 0) || out_.Error() != 0;
    }

    std::string StopReason() override {
        if (stopSignal_ != 0) {
            return process::SignalName(stopSignal_);
        }
        return out_.Error() != 0 ? "output-closed" : "";
    }

    void Intended(std::size_t outcomes) override { hook_.Fire(outcomes + 1, "intent"); }

    void Made(std::size_t outcomes) override {
        outcomes_ = outcomes;
        hook_.Fire(outcomes, "renamed");
    }

    void Renamed(const rename::PlanStep& step, std::string_view oldName, bool changed) override {
        if (changed) {
            progress_.Renamed();
            if (watch_) {
                watch_->Renamed(oldName, step.NewName);
            }
        }
        records_.Renamed(step.Item, oldName, step.NewName);
        if (changed) {
            hook_.Fire(outcomes_, "recorded");
        }
    }

    void Failed(const rename::PlanStep& step, std::string_view oldName,
                const plavun::Result<void>& result, std::string_view renamedAbove,
                bool changed) override {
        progress_.Failed();
        const bool directory = kinds_[step.Item] == EntryKind::Directory;
        if (!renamedAbove.empty()) {
            // Not missing: this run took it away with its directory.
            const std::string reason = BelowRenamedReason(renamedAbove, rules_.charset);
            Err(RenameFailedBelowLine(oldName, step.NewName, directory, reason, rules_.charset));
            records_.FailedBelow(step.Item, oldName, step.NewName, renamedAbove, reason);
        } else {
            const std::string reason = RenameFailureReason(result.Error().Code, step.NewName);
            Err(RenameFailedLine(oldName, step.NewName, directory, result.Error().Code, reason,
                                 rules_.charset));
            records_.Failed(step.Item, oldName, step.NewName, result.Error().Code, reason);
        }
        if (changed) {
            hook_.Fire(outcomes_, "recorded");
        }
    }

    const CliOptions& options_;
    const CliIo& io_;
    SignalHook hook_;
    Progress progress_;
    TextForm form_;
    std::vector<EntryKind> kinds_; // the kind of each item of list_
    Output out_;
    RecordPrinter records_;
    timespec start_{};
    std::string cwd_; // the working directory, for the journal's paths
    translit::NameRules rules_;
    std::vector<translit::NamePattern> excluded_; // --exclude
    std::vector<std::string> links_;              // the symbolic links the check found
    std::optional<commands::LinkWatch> watch_;
    std::size_t unreadable_ = 0; // directories and entries the scan could not read
    TZarnDirScanner scanner_;
    checklist::CheckListData list_;
    std::optional<process::StopRequests> stopRequests_;
    // Held while the progress line and standard error are written, and (when the
    // progress line is drawn) standard output, which a listing writes from other threads.
    std::mutex terminal_;
    std::size_t failed_ = 0;
    std::size_t outcomes_ = 0; // renames and failures told by the last Made
    int stopSignal_ = 0;
    bool outputClosedTold_ = false;
};

} // namespace

int RunCli(const std::vector<std::string>& args, const CliIo& io) {
    const ParseResult parsed = ParseCommandLine(args);
    if (!parsed.Error.empty()) {
        const std::string text = MessageText(UsageError(parsed.Error), io.Utf8Terminal);
        process::WriteStream(io.Err, io.ErrConsole, text);
        return kExitUsage;
    }
    CliOptions options = parsed.Options;
    options.Directory =
        RunDirectory(options.Directory, process::CurrentDirectory(), process::DriveDirectory);
    if (options.Action != CliAction::Run) {
        const std::string text = MessageText(
            options.Action == CliAction::Help ? HelpText() : VersionText(), io.Utf8Terminal);
        const int failed = process::WriteStream(io.Out, io.OutConsole, text);
        return failed == 0 && std::fflush(io.Out) == 0 && std::ferror(io.Out) == 0 ? kExitOk
                                                                                   : kExitUsage;
    }
    CliRunner run(options, io);
    return run.Run();
}

} // namespace plavun::cli
