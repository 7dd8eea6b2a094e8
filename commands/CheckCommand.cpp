/*
 * Fills a result list, or feeds a sink, with the scanned entries whose full path carries
 * diacritics. WireFinds sets the scanner's two handlers, which must happen before RunCheck, since
 * Scan delivers its finds through them. RunCheck probes the folder, clears the list, scans and
 * then checks every item; a folder it cannot scan goes to the error sink and the list is not
 * emptied.
 */
#include "commands/Commands.h"

#include "fs/Entry.h"
#include "translit/Translit.h"

#include <optional>

namespace plavun::commands {

namespace {

// Whether the check command lists the entry: its kind is examined and its full path
// carries diacritics (by the scanner's word, when it gives one, `known` then set).
bool Listed(bool examined, const TFileDirInfo& info, const TZarnDirScanner* sender,
            std::optional<scanner::ReportedEntry>& known) {
    if (!examined) {
        return false;
    }
    // With a sender its report is asked for first; without one, or when it has no report for
    // `info`, the path itself is examined.
    known = sender != nullptr ? scanner::Reported(*sender, info) : std::nullopt;
    return known ? !known->AsciiFullName : !IsAsciiName(info.FullName);
}

} // namespace

void ListIfDiacritics(checklist::CheckListData& list, bool examined, const TFileDirInfo& info,
                      const TZarnDirScanner* sender) {
    std::optional<scanner::ReportedEntry> known;
    if (Listed(examined, info, sender, known)) {
        list.Add(info.FullName, known ? known->Directory : paths::DirectoryHint{});
    }
}

namespace {

// The scanner's OnFileFind and OnDirFind wired to `take(info, directory, known)` for
// each entry ListIfDiacritics would list, then to the filter's Seen.
template <typename Take> void WireFinds(TZarnDirScanner& scanner, CheckFilter filter, Take take) {
    const auto wire = [&take](std::function<bool()> examined, bool directory,
                              std::function<void(const TFileDirInfo&, bool, bool)> seen) {
        // Each handler gets its own copy of `take` and of the functions, because it runs after
        // WireFinds has returned.
        return [take, examined = std::move(examined), directory,
                seen = std::move(seen)](TZarnDirScanner* sender, const TFileDirInfo& info) {
            std::optional<scanner::ReportedEntry> known;
            const bool listed = Listed(examined(), info, sender, known);
            if (listed) {
                take(info, directory, known);
            }
            if (seen) {
                seen(info, directory, listed);
            }
        };
    };
    // Seen is copied here and moved on the next line; moving it here would leave the directory
    // handler without it.
    scanner.OnFileFind = wire(std::move(filter.Files), false, filter.Seen);
    scanner.OnDirFind = wire(std::move(filter.Dirs), true, std::move(filter.Seen));
}

} // namespace

void ListFindsInto(TZarnDirScanner& scanner, checklist::CheckListData& list, CheckFilter filter) {
    // The handlers hold `list` by reference, so it must outlive their use by the scanner.
    WireFinds(scanner, std::move(filter),
              [&list](const TFileDirInfo& info, bool,
                      const std::optional<scanner::ReportedEntry>& known) {
                  list.Add(info.FullName, known ? known->Directory : paths::DirectoryHint{});
              });
}

void ListFindsTo(TZarnDirScanner& scanner, ListedSink listed, CheckFilter filter) {
    WireFinds(scanner, std::move(filter),
              [listed = std::move(listed)](const TFileDirInfo& info, bool directory,
                                           const std::optional<scanner::ReportedEntry>&) {
                  listed(info, directory);
              });
}

bool RunCheck(const std::string& directory, bool recursive, TZarnDirScanner& scanner,
              checklist::CheckListData& list, const ErrorSink& error) {
    // The two-argument lambda picks the other overload; it can hold `error` by reference because
    // it is called only before that overload returns.
    return RunCheck(
        directory, recursive, scanner, list,
        [&error](const std::string&, const FolderKind&) { error(std::string(kNoSuchDirectory)); });
}

bool RunCheck(const std::string& directory, bool recursive, TZarnDirScanner& scanner,
              checklist::CheckListData& list, const FolderErrorSink& error) {
    // The one look at the folder (fs::DirectoryExists's).
    const Result<fs::EntryStatus> entry = fs::Probe(directory, fs::Links::Follow);
    // A regular file gives Error 0 with Directory false, a missing path gives ENOENT; both count
    // as not existing below. Value is read only when the probe succeeded.
    const FolderKind kind{entry.Ok() ? 0 : entry.Error().Code,
                          entry.Ok() && entry.Value().Kind == fs::EntryKind::Directory};
    const bool exists = kind.Error == 0 && kind.Directory;
    if (!exists) {
        error(directory, kind);
    }
    // The view catches up once, at the end, even when the scan throws.
    struct Update {
        checklist::CheckListData& list;
        explicit Update(checklist::CheckListData& l) : list(l) { list.BeginUpdate(); }
        ~Update() { list.EndUpdate(); }
    } update(list);
    if (exists) {
        list.Clear();
        scanner.Directory = directory;
        scanner.Recursive = recursive;
        scanner.Scan();
    }
    // Runs before EndUpdate, so marks and new items reach the view together. When the folder was
    // refused, the old items are still there and get checked too; when Scan throws, this is
    // skipped.
    list.CheckAll();
    return exists;
}

} // namespace plavun::commands
