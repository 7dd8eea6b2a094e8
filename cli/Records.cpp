#include "cli/Records.h"

#include "cli/Json.h"
#include "rename/Journal.h"
#include "translit/HostNames.h"

namespace plavun::cli {

namespace {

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

// What the plan's text shows after a step that would not rename its entry.
std::string OutcomeNote(SimOutcome outcome, std::string_view conflict, translit::NameFault fault) {
    switch (outcome) {
    case SimOutcome::Ok:
        return {};
    case SimOutcome::Unchanged:
        return "bez zmeny";
    case SimOutcome::Exists:
        return "zlyhá: cieľ už existuje";
    case SimOutcome::Clash:
        return "zlyhá: rovnaký cieľ ako " + std::string(conflict);
    case SimOutcome::BelowRenamed:
        return "zlyhá: leží v adresári " + std::string(conflict) + ", ktorý sa premenuje skôr";
    case SimOutcome::NoTargetDir:
        return "zlyhá: cieľový adresár neexistuje";
    case SimOutcome::Missing:
        return "zlyhá: položka neexistuje";
    case SimOutcome::NoPermission:
        return "zlyhá: chýba právo zapisovať do adresára";
    case SimOutcome::ReadOnly:
        return "zlyhá: súborový systém je len na čítanie";
    case SimOutcome::CrossDevice:
        return "zlyhá: cieľový adresár je na inom súborovom systéme";
    case SimOutcome::NameTooLong:
        return "zlyhá: nový názov je dlhší, ako súborový systém dovolí";
    case SimOutcome::RefusedName:
        return "zlyhá: " + std::string(translit::NameFaultText(fault));
    case SimOutcome::PathTooLong:
        return "zlyhá: cesta je dlhšia, ako systém dovolí";
    case SimOutcome::MountPoint:
        return "zlyhá: je na ňom pripojený súborový systém";
    case SimOutcome::LinkInNewBase:
        return "zlyhá: nová cesta vedie cez symbolický odkaz " + std::string(conflict);
    }
    return {};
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
        const std::string note = OutcomeNote(record.Outcome, name(record.Conflict), record.Fault);
        if (!note.empty()) {
            text += "  [" + note + "]";
        }
        break;
    }
    }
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
    if (!record.ErrorCode.empty()) {
        object.Text("error", record.ErrorCode);
        object.Text("reason", record.Reason);
    } else if (record.Error != 0) {
        object.Text("error", rename::ErrnoName(record.Error));
        object.Text("reason", record.Reason);
    }
    if (record.Result == RecordResult::Planned) {
        object.Flag("plan", true);
    }
    return object.Line();
}

} // namespace plavun::cli
