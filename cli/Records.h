#pragma once
// One entry as plavun-cli prints it on standard output, as text or as a JSON line.
//
// Text records carry the names as their exact bytes and end in a newline, or in a
// NUL with -0:
//   listing:  OLD
//   plan:     OLD -> NEW, and for a step that would not rename "  [REASON]"
//   rename:   OLD -> NEW for each entry renamed (failures go to standard error)
// JSON lines: {"old":..,"new":..,"kind":"file"|"dir","result":..[,"conflict":..]
// [,"error":..,"reason":..]},
// names escaped as Json.h describes; "conflict" is the old path of the earlier entry
// that a "clash" or "below-renamed" comes from; "error" and "reason" tell why a
// rename failed (errno's name and the system's text).

#include "RenameSimulator.h"

#include <string>
#include <string_view>

namespace plavun::cli {

using rename::SimOutcome;

enum class TEntryKind { File, Directory };

enum class TRecordResult {
    Listed,
    Renamed,
    RenameFailed,
    Planned, // the outcome is in TRecord::Outcome
};

struct TRecord {
    std::string_view Old;
    std::string_view New;
    TEntryKind Kind = TEntryKind::File;
    TRecordResult Result = TRecordResult::Listed;
    rename::SimOutcome Outcome = rename::SimOutcome::Ok;
    std::string_view Conflict; // empty when there is none
    int Error = 0;             // errno of a failed rename
    std::string_view Reason;   // the system's text for it
};

// The value of "result" in a JSON line.
std::string_view ResultCode(const TRecord& record);

// The record as text, terminator included; empty when the text output leaves it out
// (a failed or unchanged rename).
std::string TextRecord(const TRecord& record, bool nul);

std::string JsonRecord(const TRecord& record);

} // namespace plavun::cli
