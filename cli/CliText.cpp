/*
 * Turns the outcome of a command line into text: help, version and one-line reports, returned as
 * strings and not printed here. Values that may hold names first go through a Shown overload for
 * their display form, then Format puts them into a translated sentence, and Line adds the program
 * name and the newline. BelowRenamedReason and RenameFailureReason return bare phrases instead,
 * which the caller passes on as the reason of a failure line. The functions keep no state, so they
 * can be called in any order. MessageText comes last, when a finished text has to fit the locale's
 * character set.
 */
#include "cli/CliText.h"

#include "cli/Messages.h"
#include "cli/OptionTable.h"
#include "cli/Reasons.h"
#include "commands/Commands.h"
#include "core/Paths.h"
#include "rename/Journal.h"
#include "translit/HostNames.h"
#include "translit/WindowsNames.h"

namespace plavun::cli {

#ifndef PLAVUN_VERSION
#error "PLAVUN_VERSION must name the project version"
#endif

namespace {

// What the help says differently on Windows: where journals go, what a console shows
// and how a run is interrupted.
constexpr const char* kJournalPlace = paths::kWindows
                                          ? R"(%LOCALAPPDATA%\plavun\)"
                                          : "$XDG_STATE_HOME/plavun/ (~/.local/state/plavun/)";
// N_ only marks the words for translation, as a constant cannot hold a translated text; HelpText
// looks them up with Translated when it runs.
constexpr const char* kTerminal = paths::kWindows ? N_("In a console") : N_("On a terminal");
// The numbers are kExitSignalBase plus the signal's number: 128 + 2 = 130 for SIGINT, 128 + 15 =
// 143 for SIGTERM and 128 + 21 = 149 for SIGBREAK. A change of that base has to be made here too.
constexpr const char* kStopped = paths::kWindows
                                     ? N_("130 or 149 when interrupted (Ctrl+C, Ctrl+Break)")
                                     : N_("130 or 143 when interrupted (SIGINT, SIGTERM)");

} // namespace

// Gives other files the constant, which the unnamed namespace hides from them. The variables in it
// stay unexpanded: it is wording for a reader and no path to open.
std::string DefaultJournalPlace() {
    return kJournalPlace;
}

// The options the help's closing paragraphs name.
constexpr OptionRef kShownRefs[] = {ShortOf(OptionId::Null), LongOf(OptionId::Json),
                                    LongOf(OptionId::FromList)};
// An option's position is its placeholder's number: here %1 is the dry run, and in kShownRefs %1
// to %3 are Null, Json and FromList. Reordering an array without its text makes the help name the
// wrong option.
constexpr OptionRef kStatusRefs[] = {LongOf(OptionId::DryRun)};

// Joins separately translated paragraphs with blank lines, the option list coming from
// OptionsHelp. The limits (64 MiB, 4095 bytes) and the exit statuses are written out in the text,
// while the code has them elsewhere (kExitOk, kExitSomeFailed and kExitUsage, the limits passed to
// the list messages), so a change there needs one here and in the translations.
std::string HelpText() {
    // TRANSLATORS: the usage line: the program, the options' and the operand's names.
    return Format(_("Usage: %1 [%2] %3"), {kProgramName, OptionsWord(), OperandWord()}) + "\n\n" +
           std::string(_("Lists the files and directories in DIRECTORY whose full path carries\n"
                         "diacritics, one path a line, and on request renames them to names\n"
                         "without diacritics. An existing file or directory is never\n"
                         "overwritten.")) +
           "\n\n" + OptionsHelp() +
           // TRANSLATORS: %0 is "On a terminal" (on Windows "In a console").
           ExpandHelp(_("%0, names are shown in their display form (a control character\n"
                        "by its code, as U+001B), with %1 too; into a pipe they go as their\n"
                        "exact bytes. %2 always has the exact names, control and invisible\n"
                        "characters as \\uXXXX. %3 takes at most 64 MiB, and paths of at\n"
                        "most 4095 bytes."),
                      kShownRefs, Translated(kTerminal)) +
           "\n\n" +
           // TRANSLATORS: %0 is "130 or 143 when interrupted (SIGINT, SIGTERM)" (on Windows
           // with its own numbers and keys).
           ExpandHelp(_("Exit status: 0 if everything asked for was done; 1 if a rename failed\n"
                        "(with %1: would fail), a path of FILE is not among those found, or a\n"
                        "directory or an entry could not be read; 2 for a wrong command line, a\n"
                        "directory that does not exist or a file in its place, an unknown code\n"
                        "page, a list or journal too large, a bad journal, a lack of memory or\n"
                        "a write error; %0, once the\n"
                        "rename under way is finished."),
                      kStatusRefs, Translated(kStopped)) +
           "\n\n" + std::string(_("See the manual page plavun-cli(1) for the details.")) + "\n";
}

std::string VersionText() {
    // The version is joined to its neighbours as adjacent literals, so PLAVUN_VERSION must be
    // defined as a quoted string and not as a bare number.
    return std::string(kProgramName) + " " PLAVUN_VERSION "\n";
}

namespace {

// "plavun-cli: " and the message, one line.
std::string Line(const std::string& message) {
    // The message must come without its own prefix or final newline, or the output has them twice.
    return std::string(kProgramName) + ": " + message + "\n";
}

// For text with no legacy code page to read it in: list and journal files, the code page's own
// name and the values in a library's message.
std::string Shown(std::string_view path) {
    return translit::DisplayUtf8(path);
}

// For paths that may hold legacy names: the code page given here decides which characters their
// bytes are shown as.
std::string Shown(std::string_view path, const translit::LegacyCharset& charset) {
    return translit::DisplayUtf8(path, charset);
}

// Plain decimal digits, without the locale's digit grouping.
std::string Number(std::size_t n) {
    return std::to_string(n);
}

// A library's message in the user's language, each of its values in its display form
// (they may hold names).
std::string Shown(const Message& message) {
    // The values are converted before they are filled in, so a control character in a name shows
    // as its code. The sentence around them is not converted; its English text is what Translated
    // looks up.
    std::vector<std::string> values;
    for (const std::string& value : message.Args) {
        values.push_back(Shown(value));
    }
    return FillIn(Translated(message.Text), values);
}

} // namespace

// Gives two lines, and only the first has the "plavun-cli: " prefix. The message goes in as it
// stands, so the caller passes it already translated and with any name in it already in display
// form. The hint takes the option's spelling from Spelled, so it follows a renamed option.
std::string UsageError(std::string_view message) {
    return Line(std::string(message)) +
           Format(_("Try '%1'."), {std::string(kProgramName) + " " + Spelled(OptionId::Help)}) +
           "\n";
}

std::string NotListedMessage(std::string_view path, const translit::LegacyCharset& charset) {
    // The strings made inside the braces are temporaries that live until the whole return
    // expression ends, so Format can read them without copies being kept. The other messages here
    // rely on the same.
    return Line(Format(_("the path is not among the entries found: %1"), {Shown(path, charset)}));
}

std::string ListTooLargeMessage(std::string_view file, std::size_t limit) {
    // The shift by 20 turns bytes into whole MiB: 67108864 >> 20 is 64. A limit that is no
    // multiple of 1 MiB would be shown rounded down.
    return Line(Format(_("the list %1 is larger than %2 MiB; nothing was renamed"),
                       {Shown(file), Number(limit >> 20)}));
}

std::string ListPathTooLongMessage(std::string_view file, std::size_t entry, std::size_t longest) {
    // The limit is given in bytes and not in characters, so a path with many accented letters
    // reaches it with fewer characters than the number suggests.
    return Line(Format(_("the list %1, path no. %2 is longer than %3 bytes; nothing was renamed"),
                       {Shown(file), Number(entry), Number(longest)}));
}

std::string ListNotTextMessage(std::string_view file, std::size_t entry) {
    return Line(Format(_("the list %1, line %2 is no valid UTF-16 text (a lone surrogate or a "
                         "character cut short); nothing was renamed"),
                       {Shown(file), Number(entry)}));
}

std::string NoSuchDirectoryMessage(std::string_view path, const translit::LegacyCharset& charset) {
    return Line(Format(_("the directory %1 does not exist"), {Shown(path, charset)}));
}

std::string NotADirectoryMessage(std::string_view path, const translit::LegacyCharset& charset) {
    return Line(Format(_("%1 is not a directory"), {Shown(path, charset)}));
}

std::string DirectoryFailedMessage(std::string_view path, int error,
                                   const translit::LegacyCharset& charset) {
    // Reason turns the errno value into words; the number itself is not shown. Callers pass the
    // value they saved at the failure, as a later call may overwrite errno.
    return Line(
        Format(_("cannot open the directory %1: %2"), {Shown(path, charset), Reason(error)}));
}

std::string UnreadableDirectoryMessage(std::string_view path, int error,
                                       const translit::LegacyCharset& charset) {
    return Line(
        Format(_("cannot read the directory %1: %2"), {Shown(path, charset), Reason(error)}));
}

std::string UnexaminedEntryMessage(std::string_view path, int error,
                                   const translit::LegacyCharset& charset) {
    return Line(Format(_("cannot tell what %1 is: %2"), {Shown(path, charset), Reason(error)}));
}

std::string UnknownCharsetMessage(std::string_view name, std::string_view reason) {
    // The reason arrives in English and serves as the key for its translation, unlike in the
    // messages that print `reason` as given. Rewording it at its source without the translations
    // would leave it in English.
    return Line(Format(_("unknown code page \"%1\" (%2)"), {Shown(name), Translated(reason)}));
}

std::string ListUnreadableMessage(std::string_view file, std::string_view reason) {
    // The reason is printed as given, so the caller has to pass it in the user's language already.
    return Line(Format(_("cannot read the list %1: %2"), {Shown(file), reason}));
}

std::string WriteFailedMessage(std::string_view reason) {
    return Line(Format(_("error writing the output: %1"), {reason}));
}

std::string RenameFailedLine(std::string_view oldName, std::string_view newName, bool directory,
                             int error, std::string_view reason,
                             const translit::LegacyCharset& charset) {
    // The file and the directory each have a whole sentence, since in many languages the words
    // around the noun change with it. Both must use %1 to %4 alike, as they share one argument
    // list. The errno name in brackets stays the same in every language, so it can be searched
    // for.
    return Line(Format(
        directory ? _("cannot rename the directory %1 to %2: %3 (%4)")
                  : _("cannot rename the file %1 to %2: %3 (%4)"),
        {Shown(oldName, charset), Shown(newName, charset), reason, rename::ErrnoName(error)}));
}

std::string RenameFailedBelowLine(std::string_view oldName, std::string_view newName,
                                  bool directory, std::string_view reason,
                                  const translit::LegacyCharset& charset) {
    // There is no errno name here: the cause is this run's own earlier rename of the directory
    // above, and not a system error. The reason already has its directory in display form and is
    // not converted again.
    return Line(Format(directory ? _("cannot rename the directory %1 to %2: %3")
                                 : _("cannot rename the file %1 to %2: %3"),
                       {Shown(oldName, charset), Shown(newName, charset), reason}));
}

std::string BelowRenamedReason(std::string_view directory, const translit::LegacyCharset& charset) {
    // A phrase without prefix or newline, made to stand after the colon in RenameFailedBelowLine.
    return Format(_("it lies in the directory %1, which was renamed before it"),
                  {Shown(directory, charset)});
}

std::string FinishBelowRenamedMessage(std::size_t count) {
    // The count is used twice: as a number it picks the singular or plural sentence, and as text
    // it fills %1. So 1 gives "1 entry lay" and 3 gives "3 entries lay" in English.
    return Line(Format(P_("%1 entry lay in a directory renamed before it; another run or %2 "
                          "finishes them",
                          "%1 entries lay in a directory renamed before them; another run or %2 "
                          "finishes them",
                          count),
                       {Number(count), Spelled(OptionId::ChildrenFirst)}));
}

std::string RenameFailureReason(int error, std::string_view newName) {
    // Outside a template the branch not taken is still compiled, so the Windows name functions
    // must be declared on the other systems as well.
    if constexpr (paths::kWindows) {
        // The engine refuses these before any move, in the dry run's words.
        const translit::NameFault fault = translit::WindowsNameFault(paths::LastName(newName));
        // A fault in the name takes precedence over `error`, which then goes unused. Only the last
        // part of the path is tested, the part that a rename gives anew; a name without a fault
        // falls through to the errno's text.
        if (fault != translit::NameFault::None) {
            return std::string(Translated(translit::NameFaultText(fault)));
        }
    }
    return Reason(error);
}

std::string LinkWillBreakMessage(std::string_view link, std::string_view points,
                                 std::string_view entry, const translit::LegacyCharset& charset) {
    // The tense is the difference from LinkBrokenMessage: this one speaks of renames still to
    // come, the other of renames already made.
    return Line(Format(_("the link %1 will point at a path that does not exist, %2 (its "
                         "target is renamed to %3)"),
                       {Shown(link, charset), Shown(points, charset), Shown(entry, charset)}));
}

std::string LinkBrokenMessage(std::string_view link, std::string_view points,
                              std::string_view entry, bool there,
                              const translit::LegacyCharset& charset) {
    // With `there`, something does exist at `points`, but it is another entry, so the link works
    // and leads to the wrong place. Without it the link leads nowhere. Both sentences take the
    // same three values in the same order.
    return Line(Format(there ? _("the link %1 points at %2, not at its target, which was "
                                 "renamed to %3")
                             : _("the link %1 points at a path that does not exist, %2 (its "
                                 "target was renamed to %3)"),
                       {Shown(link, charset), Shown(points, charset), Shown(entry, charset)}));
}

std::string JournalWrittenMessage(std::string_view path) {
    const std::string shown = Shown(path);
    // The text uses %1 twice, for the journal and at the end of the undo command, while %2 holds
    // the program name and the option. A path J thus ends the line with "plavun-cli --undo J)".
    return Line(Format(_("journal of the renames: %1 (to undo them: %2 %1)"),
                       {shown, std::string(kProgramName) + " " + Spelled(OptionId::Undo)}));
}

std::string NoWorkingDirectoryMessage() {
    // OperandWord is also what the usage line prints, so the user finds the same word in the help.
    return Line(Format(_("cannot tell the working directory, the journal would lack full paths; "
                         "give %1 as a full path; nothing was renamed"),
                       {OperandWord()}));
}

std::string JournalKeyFailedMessage(std::string_view path, std::string_view reason) {
    // An empty path means that the state folder could not be told, so a phrase in brackets takes
    // its place. Both arms of the choice are made std::string, as they need one common type.
    return Line(Format(_("the journal key %1 cannot be used: %2 (it must be this user's alone, "
                         "mode 0600); nothing was done"),
                       {path.empty() ? std::string(_("(the state folder is not known: HOME is "
                                                     "missing)"))
                                     : Shown(path),
                        reason}));
}

std::string JournalCreateFailedMessage(std::string_view path, std::string_view reason) {
    // The text says that nothing was renamed, so it is right only before the first rename of a
    // run. A failure after that belongs to JournalWriteFailedMessage, which says that the renaming
    // stopped.
    return Line(Format(_("cannot make the journal %1: %2; nothing was renamed (without a "
                         "journal: %3)"),
                       {Shown(path), reason, Spelled(OptionId::NoJournal)}));
}

std::string JournalWriteFailedMessage(std::string_view path, std::string_view reason) {
    return Line(
        Format(_("error writing the journal %1: %2; the renaming stopped"), {Shown(path), reason}));
}

std::string JournalUnreadableMessage(std::string_view file, std::string_view reason) {
    return Line(Format(_("cannot read the journal %1: %2"), {Shown(file), reason}));
}

std::string JournalBadLineMessage(std::string_view file, std::size_t line, const Message& problem) {
    // The problem is a Message and not a finished text: its Shown overload translates it and
    // converts its values before it becomes %3.
    return Line(Format(_("%1, line %2: %3; nothing was undone"),
                       {Shown(file), Number(line), Shown(problem)}));
}

std::string JournalTooLargeMessage(std::string_view file, std::size_t limit) {
    // Bytes to whole MiB, as in ListTooLargeMessage.
    return Line(Format(_("the journal %1 is larger than %2 MiB; nothing was undone"),
                       {Shown(file), Number(limit >> 20)}));
}

std::string PendingUndecidedMessage(std::string_view oldName, std::string_view newName,
                                    const translit::LegacyCharset& charset) {
    // The caller has already looked at both paths: the text is true only if both exist or neither
    // does.
    return Line(Format(_("cannot tell whether the rename of %1 to %2 was made (both paths "
                         "exist, or neither); it stays as it is"),
                       {Shown(oldName, charset), Shown(newName, charset)}));
}

std::string PendingEmptyMessage(std::string_view oldName, std::string_view newName, bool directory,
                                const translit::LegacyCharset& charset) {
    // The new name comes first here, as %1, because the sentence is about the empty entry found
    // there; the old name is %2. That is the reverse of the parameters' order and of the rename
    // messages above.
    return Line(Format(directory ? _("cannot tell whether the empty directory %1 was left by the "
                                     "interrupted rename of %2, or is yours; it stays as it is "
                                     "(if it is not yours, you may remove it)")
                                 : _("cannot tell whether the empty file %1 was left by the "
                                     "interrupted rename of %2, or is yours; it stays as it is "
                                     "(if it is not yours, you may remove it)"),
                       {Shown(newName, charset), Shown(oldName, charset)}));
}

std::string InterruptedTakenBackMessage(std::string_view from, std::string_view to, bool link,
                                        bool future, const translit::LegacyCharset& charset) {
    // Four sentences for two choices: `link` says what was left at `to`, a second name or a
    // reservation, and `future` whether it will be or was removed. With `link` true and `future`
    // false it is "second name ... was removed". `text` is only a view, so what `_` returns must
    // outlast this statement.
    const std::string_view text =
        link ? (future ? _("the rename of %1 to %2 was interrupted halfway; the file's second "
                           "name %2 will be removed")
                       : _("the rename of %1 to %2 was interrupted halfway; the file's second "
                           "name %2 was removed"))
             : (future ? _("the rename of %1 to %2 was interrupted halfway; the reservation %2 "
                           "will be removed")
                       : _("the rename of %1 to %2 was interrupted halfway; the reservation %2 "
                           "was removed"));
    return Line(Format(text, {Shown(from, charset), Shown(to, charset)}));
}

std::string InterruptedLeftMessage(std::string_view from, std::string_view to, int error,
                                   std::string_view reason,
                                   const translit::LegacyCharset& charset) {
    // What is left over at `to` is %1 and the interrupted rename's old name is %2, so the
    // arguments stand in the reverse of the parameters' order.
    return Line(
        Format(_("cannot remove %1, which the interrupted rename of %2 left: %3 (%4)"),
               {Shown(to, charset), Shown(from, charset), reason, rename::ErrnoName(error)}));
}

std::string JournalUnfinishedMessage(std::string_view file) {
    // For an undo only: the text says that the renames found in the journal are undone in spite of
    // the missing end.
    return Line(Format(_("the journal %1 has no end record, its run was killed; what was done "
                         "is undone"),
                       {Shown(file)}));
}

std::string InterruptedMessage(std::string_view signal) {
    // The signal is printed as passed, so the caller chooses its wording; no number is turned into
    // a name here.
    return Line(Format(_("interrupted by the signal %1; the renaming stopped"), {signal}));
}

std::string OutputClosedMessage() {
    return Line(std::string(_("the standard output was closed; the renaming stopped")));
}

std::string BadArgumentMessage(std::size_t index) {
    return Line(Format(_("argument %1 is no valid text (a lone UTF-16 surrogate); nothing was "
                         "done"),
                       {Number(index)}));
}

std::string OutOfMemoryMessage() {
    return Line(std::string(_("out of memory; nothing more was done")));
}

std::string InternalErrorMessage(std::string_view what) {
    // Neither translated nor put into display form: the words appear exactly as the failure gave
    // them.
    return Line(std::string(what));
}

// Takes a finished message, prefix and newline included; both are ASCII and come through
// unchanged.
std::string MessageText(std::string_view utf8, bool utf8Locale) {
    if (utf8Locale) {
        return std::string(utf8);
    }
    // One '?' for each character that is not ASCII, at its lead byte.
    std::string ascii;
    // Each input byte adds at most one character, so the input's size is always enough.
    ascii.reserve(utf8.size());
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            ascii.push_back(c);
        } else if (b >= 0xC0) {
            // Bytes from 0x80 to 0xBF continue a character and add nothing, so a character of
            // several bytes gives one mark. "für" is 66 C3 BC 72: C3 gives '?', BC is skipped, and
            // the result is "f?r".
            ascii.push_back('?');
        }
    }
    return ascii;
}

} // namespace plavun::cli
