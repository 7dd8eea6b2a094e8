#include "Records.h"

#include "Journal.h"
#include "Json.h"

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
    }
    return "ok";
}

// What the plan's text shows after a step that would not rename its entry.
std::string OutcomeNote(SimOutcome outcome, std::string_view conflict) {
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
    }
    return {};
}

bool Unchanged(const TRecord& record) {
    return record.Old == record.New;
}

} // namespace

std::string_view ResultCode(const TRecord& record) {
    switch (record.Result) {
    case TRecordResult::Listed:
        return "listed";
    case TRecordResult::Renamed:
        return Unchanged(record) ? "unchanged" : "renamed";
    case TRecordResult::RenameFailed:
        return "failed";
    case TRecordResult::Planned:
        return OutcomeCode(record.Outcome);
    }
    return "listed";
}

std::string TextRecord(const TRecord& record, bool nul) {
    std::string text(record.Old);
    switch (record.Result) {
    case TRecordResult::Listed:
        break;
    case TRecordResult::RenameFailed:
        return {};
    case TRecordResult::Renamed:
        if (Unchanged(record)) {
            return {};
        }
        text += " -> ";
        text += record.New;
        break;
    case TRecordResult::Planned: {
        text += " -> ";
        text += record.New;
        const std::string note = OutcomeNote(record.Outcome, record.Conflict);
        if (!note.empty()) {
            text += "  [" + note + "]";
        }
        break;
    }
    }
    text.push_back(nul ? '\0' : '\n');
    return text;
}

std::string JsonRecord(const TRecord& record) {
    TJsonObject object;
    object.Name("old", record.Old);
    object.Name("new", record.New);
    object.Text("kind", record.Kind == TEntryKind::Directory ? "dir" : "file");
    object.Text("result", ResultCode(record));
    if (!record.Conflict.empty()) {
        object.Name("conflict", record.Conflict);
    }
    if (record.Error != 0) {
        object.Text("error", rename::ErrnoName(record.Error));
        object.Text("reason", record.Reason);
    }
    return object.Line();
}

} // namespace plavun::cli
