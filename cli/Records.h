#pragma once
// One entry as plavun-cli prints it on standard output, as text or as a JSON line.
//
// Text records carry the names as their exact bytes and end in a newline, or in a
// NUL with -0; on a terminal (with -0 too) the names are in the display form for
// the terminal (TerminalText), so that no byte of a name reaches it as a control:
//   listing:  OLD
//   plan:     OLD -> NEW, and for a step that would not rename "  [REASON]"
//   rename:   OLD -> NEW for each entry renamed (failures go to standard error)
// JSON lines: {"old":..,"new":..,"kind":"file"|"dir","result":..[,"conflict":..]
// [,"error":..,"reason":..][,"plan":true]},
// names escaped as Json.h describes (every control and invisible character as
// \uXXXX, so a line is inert on a terminal), always their exact bytes; "conflict" is the old
// path of the earlier entry that a "clash" or "below-renamed" comes from; "error" and
// "reason" tell why a rename failed (errno's name, such as "EACCES", and its Slovak
// text; "below-renamed" for an entry that a directory rename of the same run took away
// first, its "conflict" being that directory). Every record of a dry run carries "plan":true: its
// "result" is what the rename would do ("ok", "unchanged", "exists", "clash", "below-renamed",
// "no-target-dir", "missing", "no-permission", "read-only", "cross-device",
// "name-too-long", "path-too-long", "mount-point", "link-in-new-base", whose
// "conflict" is the symbolic link), while a real run's is "renamed", "unchanged" or
// "failed", and a listing's "listed".

#include "rename/RenameSimulator.h"
#include "translit/LegacyCharset.h"

#include <string>
#include <string_view>

namespace plavun::cli {

using rename::SimOutcome;

enum class EntryKind { File, Directory };

enum class RecordResult {
    Listed,
    Renamed,
    RenameFailed,
    Planned, // the outcome is in Record::Outcome
};

struct Record {
    std::string_view Old;
    std::string_view New;
    EntryKind Kind = EntryKind::File;
    RecordResult Result = RecordResult::Listed;
    rename::SimOutcome Outcome = rename::SimOutcome::Ok;
    translit::NameFault Fault = translit::NameFault::None; // for a RefusedName outcome
    std::string_view Conflict;                             // empty when there is none
    int Error = 0;                                         // errno of a failed rename
    // The code of a failure that is not the errno's ("below-renamed"), for "error".
    std::string_view ErrorCode;
    std::string_view Reason; // the text for it
};

// How text records show names.
struct TextForm {
    bool Nul = false;      // end in NUL
    bool Terminal = false; // names in the display form for a terminal
    bool Utf8 = true;      // the terminal takes UTF-8
    translit::LegacyCharset Charset = translit::LegacyCharset::Windows1250();
};

// The value of "result" in a JSON line.
std::string_view ResultCode(const Record& record);

// The record as text, terminator included; empty when the text output leaves it out
// (a failed or unchanged rename).
std::string TextRecord(const Record& record, bool nul);
std::string TextRecord(const Record& record, const TextForm& form);

// A symbolic link that the renames leave pointing elsewhere, as a JSON line:
// {"link":..,"target":..,"points":..,"entry":..,"result":"link-breaks"|"link-broken"
// [,"plan":true]}: where the link is (after the renames), what it holds, the path it
// points at then, and where the entry it pointed at went; "link-breaks" in a plan.
std::string JsonLinkRecord(std::string_view link, std::string_view target, std::string_view points,
                           std::string_view entry, bool plan,
                           const translit::LegacyCharset& charset);

// Legacy names are shown in `charset` beside their exact bytes.
std::string JsonRecord(const Record& record);
std::string JsonRecord(const Record& record, const translit::LegacyCharset& charset);

} // namespace plavun::cli
