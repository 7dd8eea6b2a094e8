#pragma once
// The Slovak texts plavun-cli prints: help, version and its own messages.

#include <cstddef>
#include <string>
#include <string_view>

namespace plavun::cli {

inline constexpr std::string_view kProgramName = "plavun-cli";

std::string HelpText();
std::string VersionText();

// "plavun-cli: MESSAGE" and a hint at --help, for a command line that was not understood.
std::string UsageError(std::string_view message);

// A --from-list path that the check did not list (display form of the path).
std::string NotListedMessage(std::string_view path);

// A --from-list file that could not be read.
std::string ListUnreadableMessage(std::string_view file, std::string_view reason);

// Standard output could not be written.
std::string WriteFailedMessage(std::string_view reason);

// A failed rename on standard error: the window's message on one line and the
// system's reason (its text and errno's name).
std::string RenameFailedLine(std::string_view oldName, std::string_view newName, int error,
                             std::string_view reason);

// The journal a rename run wrote, and how to undo it.
std::string JournalWrittenMessage(std::string_view path);
// No journal could be made, so nothing was renamed.
std::string JournalCreateFailedMessage(std::string_view path, std::string_view reason);
// Writing the journal failed; the run stopped.
std::string JournalWriteFailedMessage(std::string_view path, std::string_view reason);
// A journal given to --undo that cannot be read, or a line of it that is not right.
std::string JournalUnreadableMessage(std::string_view file, std::string_view reason);
std::string JournalBadLineMessage(std::string_view file, std::size_t line,
                                  std::string_view problem);
// The last rename of a killed run, which the disk cannot decide (both names or none).
std::string PendingUndecidedMessage(std::string_view oldName, std::string_view newName);
// A journal without its end record: its run was killed.
std::string JournalUnfinishedMessage(std::string_view file);
// The run stopped on a signal, or because standard output went away.
std::string InterruptedMessage(std::string_view signal);
std::string OutputClosedMessage();

// An unexpected failure inside the program.
std::string InternalErrorMessage(std::string_view what);

} // namespace plavun::cli
