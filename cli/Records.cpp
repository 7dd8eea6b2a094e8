/*
 * Renders a Record, or a link the renames break, into one finished piece of output. TextRecord
 * joins the paths in the chosen form and, for a planned step, adds a bracketed note built by
 * OutcomeNote from OutcomeWords; JsonRecord and JsonLinkRecord fill a JsonObject field by field.
 * The result codes in JSON are fixed English words, while the notes are translated. Nothing is
 * written to a stream here and no state is kept; the caller outputs the returned string.
 */
#include "cli/Records.h"

#include "cli/CliText.h"
#include "cli/Json.h"
#include "cli/Messages.h"
#include "rename/Journal.h"
#include "translit/HostNames.h"

namespace plavun::cli {

namespace {

// These codes are output that scripts can read, so they bypass translation. The switch has no
// default; the return after it covers a value outside the enumerators.
std::string_view OutcomeCode(SimOutcome outcome) {
    switch (outcome) {
    case SimOutcome::Ok:
        return "ok";
    case SimOutcome::Unchanged:
        return "unchanged";
    case SimOutcome::Exists:
        return "exists";
    case SimOutcome::Clash:
        return "clash";
    case SimOutcome::BelowRenamed:
        return "below-renamed";
    case SimOutcome::NoTargetDir:
        return "no-target-dir";
    case SimOutcome::Missing:
        return "missing";
    case SimOutcome::NoPermission:
        return "no-permission";
    case SimOutcome::ReadOnly:
        return "read-only";
    case SimOutcome::CrossDevice:
        return "cross-device";
    case SimOutcome::NameTooLong:
        return "name-too-long";
    case SimOutcome::RefusedName:
        return "refused-name";
    case SimOutcome::PathTooLong:
        return "path-too-long";
    case SimOutcome::MountPoint:
        return "mount-point";
    case SimOutcome::LinkInNewBase:
        return "link-in-new-base";
    }
    return "ok";
}

// The words of the plan's note after a step that would not rename its entry ("" for
// one that would), "%1" standing for the conflict or what Windows refuses.
std::string_view OutcomeWords(SimOutcome outcome) {
    switch (outcome) {
    case SimOutcome::Ok:
        return {};
    case SimOutcome::Unchanged:
        return _("unchanged");
    case SimOutcome::Exists:
        return _("fails: the target exists already");
    case SimOutcome::Clash:
        return _("fails: the same target as %1");
    case SimOutcome::BelowRenamed:
        return _("fails: it lies in the directory %1, which is renamed before it");
    case SimOutcome::NoTargetDir:
        return _("fails: the target directory does not exist");
    case SimOutcome::Missing:
        return _("fails: no such entry");
    case SimOutcome::NoPermission:
        return _("fails: no permission to write to the directory");
    case SimOutcome::ReadOnly:
        return _("fails: the file system is read-only");
    case SimOutcome::CrossDevice:
        return _("fails: the target directory is on another file system");
    case SimOutcome::NameTooLong:
        return _("fails: the new name is longer than the file system allows");
    case SimOutcome::RefusedName:
        // TRANSLATORS: %1 is what Windows refuses in the new name.
        return _("fails: %1");
    case SimOutcome::PathTooLong:
        return _("fails: the path is longer than the system allows");
    case SimOutcome::MountPoint:
        return _("fails: a file system is mounted on it");
    case SimOutcome::LinkInNewBase:
        return _("fails: the new path leads through the symbolic link %1");
    }
    return {};
}

// The plan's note after a step, in the locale's character set (MessageText), with the
// conflict (a name, in the form the record shows it) filled in.
std::string OutcomeNote(SimOutcome outcome, std::string_view conflict, translit::NameFault fault,
                        bool utf8) {
    // The words are converted before the conflict goes in, because the conflict already has its
    // final form from TextRecord and must not be converted again.
    const std::string words = MessageText(OutcomeWords(outcome), utf8);
    // Here %1 is not a path but the reason for the refusal, a message itself, so it is translated
    // and converted like the words around it.
    if (outcome == SimOutcome::RefusedName) {
        return Format(words, {MessageText(Translated(translit::NameFaultText(fault)), utf8)});
    }
    return Format(words, {conflict});
}

bool Unchanged(const Record& record) {
    return record.Old == record.New;
}

} // namespace

std::string_view ResultCode(const Record& record) {
    switch (record.Result) {
    case RecordResult::Listed:
        return "listed";
    case RecordResult::Renamed:
        // An entry whose old and new paths are byte for byte equal is reported as "unchanged" even
        // though its result is Renamed.
        return Unchanged(record) ? "unchanged" : "renamed";
    case RecordResult::RenameFailed:
        return "failed";
    case RecordResult::Planned:
        return OutcomeCode(record.Outcome);
    }
    return "listed";
}

std::string TextRecord(const Record& record, bool nul) {
    TextForm form;
    form.Nul = nul;
    return TextRecord(record, form);
}

std::string TextRecord(const Record& record, const TextForm& form) {
    // On a terminal the display form, with -0 too: a NUL ends the record there.
    const bool shown = form.Terminal;
    const auto name = [&](std::string_view path) {
        return shown ? translit::TerminalText(path, form.Charset, form.Utf8) : std::string(path);
    };
    const bool nul = form.Nul;
    std::string text = name(record.Old);
    switch (record.Result) {
    case RecordResult::Listed:
        break;
    case RecordResult::RenameFailed:
        // Returning an empty string drops the text begun above and the terminator too, so the
        // caller has no blank record to print.
        return {};
    case RecordResult::Renamed:
        if (Unchanged(record)) {
            return {};
        }
        text += " -> ";
        text += name(record.New);
        break;
    case RecordResult::Planned: {
        text += " -> ";
        text += name(record.New);
        // The conflict goes through the same `name` as the paths, so all three show alike. With
        // Exists, "č" and "c" give "č -> c  [fails: the target exists already]" when untranslated;
        // with Ok the note is empty and the brackets are left off.
        const std::string note =
            OutcomeNote(record.Outcome, name(record.Conflict), record.Fault, form.Utf8);
        if (!note.empty()) {
            text += "  [" + note + "]";
        }
        break;
    }
    }
    // With Nul the terminator is a real character of the string, so the result must be written by
    // its size, not as a C string.
    text.push_back(nul ? '\0' : '\n');
    return text;
}

std::string JsonLinkRecord(std::string_view link, std::string_view target, std::string_view points,
                           std::string_view entry, bool plan,
                           const translit::LegacyCharset& charset) {
    JsonObject object(charset);
    object.Name("link", link);
    object.Name("target", target);
    object.Name("points", points);
    object.Name("entry", entry);
    object.Text("result", plan ? "link-breaks" : "link-broken");
    if (plan) {
        object.Flag("plan", true);
    }
    return object.Line();
}

std::string JsonRecord(const Record& record) {
    return JsonRecord(record, translit::LegacyCharset::Windows1250());
}

std::string JsonRecord(const Record& record, const translit::LegacyCharset& charset) {
    JsonObject object(charset);
    object.Name("old", record.Old);
    object.Name("new", record.New);
    object.Text("kind", record.Kind == EntryKind::Directory ? "dir" : "file");
    object.Text("result", ResultCode(record));
    if (!record.Conflict.empty()) {
        object.Name("conflict", record.Conflict);
    }
    // A code given in ErrorCode goes ahead of errno: with "below-renamed" there and a nonzero
    // Error, only "below-renamed" is written. With neither set, both fields are left out.
    if (!record.ErrorCode.empty()) {
        object.Text("error", record.ErrorCode);
        object.Text("reason", record.Reason);
    } else if (record.Error != 0) {
        object.Text("error", rename::ErrnoName(record.Error));
        object.Text("reason", record.Reason);
    }
    // The flag depends on Result alone, so a planned step carries it whatever its outcome, which
    // tells a planned "unchanged" from a real one.
    if (record.Result == RecordResult::Planned) {
        object.Flag("plan", true);
    }
    return object.Line();
}

} // namespace plavun::cli
