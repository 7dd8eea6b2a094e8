#pragma once
// The texts plavun-cli prints: help, version and its own messages, in the user's
// language (Messages.h).

#include "core/Message.h"
#include "translit/LegacyCharset.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace plavun::cli {

inline constexpr std::string_view kProgramName = "plavun-cli";

// --help: the usage, the options of the option table, the exit status.
std::string HelpText();
// Where a run's journal goes when --journal does not say, as the help tells it.
std::string DefaultJournalPlace();
std::string VersionText();

// "plavun-cli: MESSAGE" and a hint at --help, for a command line that was not understood.
std::string UsageError(std::string_view message);

// Every message names paths in their display form (DisplayUtf8), legacy names read in
// `charset`, and begins "plavun-cli: ".

// A --from-list path that the check did not list.
std::string NotListedMessage(std::string_view path, const translit::LegacyCharset& charset);

// A --from-list file that could not be read.
std::string ListUnreadableMessage(std::string_view file, std::string_view reason);
// A --from-list file larger than `limit` bytes, or holding a path of more than
// `longest` bytes (on the `entry`th line, in the NUL form the `entry`th entry).
std::string ListTooLargeMessage(std::string_view file, std::size_t limit);
std::string ListPathTooLongMessage(std::string_view file, std::size_t entry, std::size_t longest);
// A --from-list file in UTF-16 whose `entry`th line (in the NUL form entry) is no text.
std::string ListNotTextMessage(std::string_view file, std::size_t entry);

// The directory to check is missing, is no directory, or cannot be looked at.
std::string NoSuchDirectoryMessage(std::string_view path, const translit::LegacyCharset& charset);
std::string NotADirectoryMessage(std::string_view path, const translit::LegacyCharset& charset);
std::string DirectoryFailedMessage(std::string_view path, int error,
                                   const translit::LegacyCharset& charset);

// A directory the scan could not read (open or list), with the reason.
std::string UnreadableDirectoryMessage(std::string_view path, int error,
                                       const translit::LegacyCharset& charset);

// An entry of a directory the scan read whose kind it could not tell, with the reason.
std::string UnexaminedEntryMessage(std::string_view path, int error,
                                   const translit::LegacyCharset& charset);

// --legacy-charset named a code page that cannot be used, for `reason` (the English
// words LegacyCharset::Open gives).
std::string UnknownCharsetMessage(std::string_view name, std::string_view reason);

// Standard output could not be written.
std::string WriteFailedMessage(std::string_view reason);

// A failed rename on standard error, on one line: both paths, whether the entry is a
// file or a directory, and the reason (RenameFailureReason) with errno's name.
std::string RenameFailedLine(std::string_view oldName, std::string_view newName, bool directory,
                             int error, std::string_view reason,
                             const translit::LegacyCharset& charset);

// A failed rename of an entry that this run took away first, renaming the directory
// above it: as RenameFailedLine, `reason` being BelowRenamedReason's.
std::string RenameFailedBelowLine(std::string_view oldName, std::string_view newName,
                                  bool directory, std::string_view reason,
                                  const translit::LegacyCharset& charset);
// "it lies in the directory D, which was renamed before it", in the dry run's words.
std::string BelowRenamedReason(std::string_view directory, const translit::LegacyCharset& charset);
// The last line of a run in the window's order that left `count` such entries: a
// second run or --children-first finishes them.
std::string FinishBelowRenamedMessage(std::size_t count);

// Why a rename to newName failed with errno value `error`, in the user's language: on
// Windows a new name that Windows' name rules refuse says which rule, as the dry run
// does; otherwise the errno's text.
std::string RenameFailureReason(int error, std::string_view newName);

// A symbolic link that the plan's renames will leave pointing at a path that is not
// there, `entry` being where what it pointed at goes; and after a run, one that
// points at `points`, which is not there (or, `there`, is some other entry).
std::string LinkWillBreakMessage(std::string_view link, std::string_view points,
                                 std::string_view entry, const translit::LegacyCharset& charset);
std::string LinkBrokenMessage(std::string_view link, std::string_view points,
                              std::string_view entry, bool there,
                              const translit::LegacyCharset& charset);

// The journal a rename run wrote, and how to undo it.
std::string JournalWrittenMessage(std::string_view path);
// The working directory cannot be told, so a relative directory has no absolute
// path for the journal: nothing was renamed.
std::string NoWorkingDirectoryMessage();
// The key that authenticates journals could not be made or read.
std::string JournalKeyFailedMessage(std::string_view path, std::string_view reason);
// No journal could be made, so nothing was renamed.
std::string JournalCreateFailedMessage(std::string_view path, std::string_view reason);
// Writing the journal failed; the run stopped.
std::string JournalWriteFailedMessage(std::string_view path, std::string_view reason);
// A journal given to --undo that cannot be read, or a line of it that is not right.
std::string JournalUnreadableMessage(std::string_view file, std::string_view reason);
std::string JournalBadLineMessage(std::string_view file, std::size_t line, const Message& problem);
// A journal given to --undo larger than `limit` bytes.
std::string JournalTooLargeMessage(std::string_view file, std::size_t limit);
// The last rename of a killed run, which the disk cannot decide (both names or none).
std::string PendingUndecidedMessage(std::string_view oldName, std::string_view newName,
                                    const translit::LegacyCharset& charset);
// The same for a rename whose new name holds an empty file or directory that nothing
// tells from the user's own: maybe the rename's reservation, made where its file system
// keeps neither its mark nor its mode.
std::string PendingEmptyMessage(std::string_view oldName, std::string_view newName, bool directory,
                                const translit::LegacyCharset& charset);
// A rename from `from` to `to` killed between the steps of a move without
// RENAME_NOREPLACE: what it left at `to` (a second name of the file, with `link`, or its
// reservation) was taken back, or with `future` (a dry run) will be.
std::string InterruptedTakenBackMessage(std::string_view from, std::string_view to, bool link,
                                        bool future, const translit::LegacyCharset& charset);
// What such a rename left at `to` could not be taken back, with the reason and errno.
std::string InterruptedLeftMessage(std::string_view from, std::string_view to, int error,
                                   std::string_view reason, const translit::LegacyCharset& charset);
// A journal without its end record: its run was killed.
std::string JournalUnfinishedMessage(std::string_view file);
// The run stopped on a signal, or because standard output went away.
std::string InterruptedMessage(std::string_view signal);
std::string OutputClosedMessage();

// The `index`th argument (1 for the first) has no UTF-8 form: on Windows, UTF-16 with
// an unpaired surrogate. Nothing is done rather than a mangled path used.
std::string BadArgumentMessage(std::size_t index);

// A message's text for standard error in the locale's character set: as it is in a
// UTF-8 locale, otherwise each character that is not ASCII as '?' (so that the C
// locale gets ASCII only).
std::string MessageText(std::string_view utf8, bool utf8Locale);

// The program ran out of memory.
std::string OutOfMemoryMessage();

// An unexpected failure inside the program.
std::string InternalErrorMessage(std::string_view what);

} // namespace plavun::cli
