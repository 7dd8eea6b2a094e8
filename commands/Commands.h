#pragma once
// The check and rename commands, free of any widget: they work on the scanner, the
// result list's items and the file system, and report failures to an error sink.

#include <functional>
#include <string>
#include <string_view>

#include "Zarn_DirScanner/ZarnDirScanner.h"
#include "checklist/CheckListData.h"

namespace plavun::commands {

// Shows one failure to the user (UTF-8 text; a carriage return starts a new line).
using ErrorSink = std::function<void(const std::string& message)>;

// The window's own words, which stay Slovak whatever the locale (plavun-cli words its
// messages itself, in the user's language).
inline constexpr std::string_view kNoSuchDirectory = "Zadaný adresár neexistuje!";

// What a scanner's find handler does: lists the entry, unchecked, when its kind is
// being examined and its full path carries diacritics. Given the scanner that reports
// `info`, it takes the scanner's word for whether the path is ASCII and where its
// directory ends.
void ListIfDiacritics(checklist::CheckListData& list, bool examined, const TFileDirInfo& info,
                      const TZarnDirScanner* sender = nullptr);

// Which kinds of entry the check command examines, asked anew at each entry, and
// what else wants to see each entry found (may be empty).
struct CheckFilter {
    std::function<bool()> Files;
    std::function<bool()> Dirs;
    std::function<void(const TFileDirInfo& info, bool directory, bool listed)> Seen;
};

// Sets the scanner's OnFileFind and OnDirFind to ListIfDiacritics into `list`, as
// the filter says.
void ListFindsInto(TZarnDirScanner& scanner, checklist::CheckListData& list, CheckFilter filter);

// The same, each entry ListIfDiacritics would list handed to `listed` as it is found
// (with whether it is a directory) instead of kept: for a listing that keeps none. The
// check command's list then stays empty.
using ListedSink = std::function<void(const TFileDirInfo& info, bool directory)>;
void ListFindsTo(TZarnDirScanner& scanner, ListedSink listed, CheckFilter filter);

// The check command. The scanner's OnFileFind and OnDirFind must already call
// ListIfDiacritics into `list` (ListFindsInto does). When `directory` names an existing directory
// the list is emptied and refilled by a scan, otherwise the error sink is told; either way every
// item ends checked. Returns whether the directory existed.
bool RunCheck(const std::string& directory, bool recursive, TZarnDirScanner& scanner,
              checklist::CheckListData& list, const ErrorSink& error);

// What the chosen folder turned out to be, its symbolic links followed: Error is the
// errno of the failure to look at it (ENOENT: nothing is there), 0 when it could look.
struct FolderKind {
    int Error = 0;
    bool Directory = false;
};
// Tells that the chosen folder cannot be checked: it is not there, is no directory or
// cannot be looked at.
using FolderErrorSink = std::function<void(const std::string& directory, const FolderKind& kind)>;

// The check command as above, for a front end that words a folder it cannot check
// itself: a folder that is no directory goes to `error` with what was found.
bool RunCheck(const std::string& directory, bool recursive, TZarnDirScanner& scanner,
              checklist::CheckListData& list, const FolderErrorSink& error);

// The window's message for a rename that failed, with both paths in their display form
// (Slovak, as kNoSuchDirectory).
std::string RenameFailedMessage(std::string_view oldName, std::string_view newName);

// The rename command: every checked item, in order, renamed on disk to its
// plain-ASCII path; a renamed item takes its new path and is unchecked, a failed one
// keeps its text and mark and the error sink is told. `directory` is the one the
// check ran on (the scanner's Directory): below it no symbolic link is followed.
// Returns the number of failures.
std::size_t RunRename(checklist::CheckListData& list, std::string_view directory,
                      const ErrorSink& error);

} // namespace plavun::commands
