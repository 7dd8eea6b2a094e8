#include "Records.h"

#include "Json.h"

namespace plavun::cli {

namespace {

std::string_view OutcomeCode(TSimOutcome outcome) {
    switch (outcome) {
    case TSimOutcome::Ok:
        return "ok";
    case TSimOutcome::Unchanged:
        return "unchanged";
    case TSimOutcome::Exists:
        return "exists";
    case TSimOutcome::Clash:
        return "clash";
    case TSimOutcome::BelowRenamed:
        return "below-renamed";
    case TSimOutcome::NoTargetDir:
        return "no-target-dir";
    case TSimOutcome::Missing:
        return "missing";
    }
    return "ok";
}

// What the plan's text shows after a step that would not rename its entry.
std::string OutcomeNote(TSimOutcome outcome, std::string_view conflict) {
    switch (outcome) {
    case TSimOutcome::Ok:
        return {};
    case TSimOutcome::Unchanged:
        return "bez zmeny";
    case TSimOutcome::Exists:
        return "zlyhá: cieľ už existuje";
    case TSimOutcome::Clash:
        return "zlyhá: rovnaký cieľ ako " + std::string(conflict);
    case TSimOutcome::BelowRenamed:
        return "zlyhá: leží v adresári " + std::string(conflict) + ", ktorý sa premenuje skôr";
    case TSimOutcome::NoTargetDir:
        return "zlyhá: cieľový adresár neexistuje";
    case TSimOutcome::Missing:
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
    return object.Line();
}

} // namespace plavun::cli
