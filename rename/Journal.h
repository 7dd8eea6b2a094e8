#pragma once
// The journal of a rename run: what plavun-cli meant to rename and what came of it,
// written record by record while the run goes on, so that a run killed at any instant
// leaves a file from which every completed rename can be told and undone.
//
// A journal is text, one record a line, each line ended by a newline:
//
//   plavun-journal 2 ~6f1c...
//   # comment lines start with '#' ~0b9e...
//   key 3f2a9c1e5d0b7a48 ~77d2...
//   old-base "/home/jana/Dokumenty" ~a3c4...
//   old-base-id 2049:1835009 ~19fe...
//   new-base "/home/jana/Dokumenty" ~5e02...
//   new-base-id 2049:1835009 ~c0d1...
//   order children-first ~8a7b...
//   table cp1250 ~51aa...
//   started 2026-12-22T05:36:17Z ~e4f5...
//   intent 3 file "/home/jana/Dokumenty/Účty/ž.txt" "/home/jana/Dokumenty/Účty/z.txt" ~...
//   done 3 ~...
//   intent 4 dir "/home/jana/Dokumenty/Účty" "/home/jana/Dokumenty/Ucty" ~...
//   failed 4 17 EEXIST "File exists" ~...
//   end renamed 1 failed 1 ~...
//
// Every line ends in " ~" and a tag of 32 hex digits: the first 16 bytes of the
// HMAC-SHA-256, under the user's journal key (JournalKey.h), of the tag of the line
// before it (16 zero bytes for the first line) followed by the line without its tag.
// So the tags chain the lines: one line changed, added, removed or moved, or a journal
// of another key, fails at the first line whose tag does not match. The header (the
// first line names the format and its version) names the key by its id, gives the
// bases, the leading parts every old and every new path begin with, with the
// identity each had when the run began (device and inode, on Windows the volume serial
// number and the file index; "none" for a base that could not be opened), the order
// of the run (window, children-first or undo), the table the new names were made by
// (cp1250, ascii or de; a record only: an undo needs nothing from it, and an undo's
// own journal has none) and its start; each of its keys once.
// Then, for each step that changes a
// name, an intent record before the rename (its number, the entry's kind, the old and
// the new path) and, after it, its outcome: done, or failed with errno, its name and
// the system's text. An end record closes a run that was not killed. A run that renames
// on several threads writes its records in the order things happen, so intents of
// other steps may come between a step's intent and its outcome, and outcomes come in
// the order the renames ended, not by number; each number has one intent and at most
// one outcome, after it.
//
// Paths are quoted and hold their exact bytes: a backslash is written \\, a double
// quote \", and every byte that would not read as itself \xHH (two hex digits): control
// bytes, DEL, bytes that are not part of well-formed UTF-8, and the UTF-8 of the C1
// controls, of the line and paragraph separators and of the bidirectional controls.
// Everything else, valid UTF-8 letters included, stands as it is.
//
// Each intent goes to the kernel with a write(2) before its rename; the outcome of a
// rename goes with the same write as the next record (the next intent, or the end),
// so that a rename costs one write, not two. A run on several threads hands a thread's
// few intents for one directory to the kernel in one write before their renames. The file is synced
// once a second (by a thread of its own, so the renames do not wait for it) and at the end. So of a
// killed run at most the last intent lacks its outcome (of a run on several threads, those of the
// renames in progress, a few a thread; the disk then tells whether each happened), and at most the
// last line is cut short. The writes and syncs are the platform's (write(2) and
// fdatasync/fsync, or WriteFile and FlushFileBuffers on Windows: fs/NewFile.h).

#include "core/Message.h"
#include "fs/DirectoryReader.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <time.h> // timespec, which the Windows C library has in no namespace std
#include <vector>

namespace plavun::fs {
class NewFile; // fs/NewFile.h
} // namespace plavun::fs

namespace plavun::crypto {
class HmacSha256; // crypto/Hmac.h
} // namespace plavun::crypto

namespace plavun::rename {

struct JournalKey; // rename/JournalKey.h

// The first line of a journal: its format and version. Version 2 authenticates every
// line; version 1 (written before that) is read only as a foreign journal.
inline constexpr std::string_view kJournalMagic = "plavun-journal 2";
inline constexpr std::string_view kJournalMagicV1 = "plavun-journal 1";

// The most a journal may hold for --undo: some three million renames. A larger file is
// refused unread (`--undo /dev/zero` stops there).
inline constexpr std::size_t kMaxJournalBytes = std::size_t{1} << 30;

struct JournalHeader {
    std::string OldBase;
    std::string NewBase;
    std::string Order; // "window", "children-first" or "undo"
    // The table of the new names (translit::TableName: "cp1250", "ascii", "de"); empty
    // for none (an undo).
    std::string Table;
    std::string Started;
    // What the bases were when the run began (fs::BaseIdentities): none for a base
    // that could not be opened then (a new base that did not exist).
    std::optional<fs::DirectoryIdentity> OldId;
    std::optional<fs::DirectoryIdentity> NewId;
    std::string KeyId;         // the key that authenticates it (JournalKey::Id)
    std::size_t OldIdLine = 0; // where the parser read the identities
    std::size_t NewIdLine = 0;
};

// How much a reader trusts a journal: `Key` authenticates every line (a version 2
// journal without a key, or one whose lines it does not authenticate, is refused);
// `Foreign` (--foreign-journal) skips the authentication, for a journal the user
// knowingly takes from another account or machine, and lets version 1 in, and checks
// all the rest.
struct JournalTrust {
    const struct JournalKey* Key = nullptr;
    bool Foreign = false;
};

enum class StepState {
    Done,
    Failed,
    Pending, // no outcome recorded: the run was killed around this rename
};

struct JournalStep {
    std::size_t Number = 0;
    bool Directory = false;
    std::string Old;
    std::string New;
    StepState State = StepState::Pending;
    int Error = 0;        // errno of a failed step
    std::size_t Line = 0; // the line of its intent
};

struct Journal {
    JournalHeader Header;
    // In the order their renames ended (the order of their outcomes), then those
    // without an outcome in the order of their intents; so undoing them last first
    // undoes a directory before anything that was renamed in it before it.
    std::vector<JournalStep> Steps;
    bool Ended = false;    // an end record closes it
    bool CutShort = false; // the last line lacked its newline and was left out
};

struct JournalError {
    std::size_t Line = 0; // 1 for the first line
    Message Problem;      // what is wrong with it, for the user
};

// A path as a journal writes it, quotes included.
std::string QuotePath(std::string_view bytes);
void AppendQuotedPath(std::string& out, std::string_view bytes);

// Reads a whole journal. A last line without its newline (a run killed while writing
// it) is left out; anything else that is not a well-formed record, a path that does
// not lie below its base, a number intended twice, or an outcome without its intent
// refuse the whole journal.
// The header's keys appear once each, its bases are absolute and not a root. Every
// line of version 2 ends in " ~" and the first 16 bytes, in hex, of the HMAC-SHA-256
// under the user's key of the tag of the line before it (16 zero bytes for the
// first) and the line itself, so a line changed, added, removed or moved, or a journal
// of another key, is refused at its first line that does not authenticate.
std::optional<JournalError> ParseJournal(std::string_view bytes, Journal& journal,
                                         const JournalTrust& trust = {});

// `text` (whole lines, each ended by a newline, from the first of a journal) with the
// tag of each line appended as the writer appends it, under `key`.
std::string AuthenticateLines(std::string_view text, const JournalKey& key);

// Writes one journal. Header, Intent and End hand their record to the kernel at once;
// Done and Failed keep theirs, in the order they come, for the next of those (or Flush,
// or the destructor). A
// call returns false once a write has failed (Error() then tells why) and writes no
// more.
class JournalWriter {
public:
    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    // Creates the file `path`, which must not exist yet. Null with `error` (errno)
    // set when it cannot.
    static std::unique_ptr<JournalWriter> Create(const std::string& path, const JournalKey& key,
                                                 int& error);
    // Creates a new file in `directory` (made with its parents when missing), named
    // by the time `start` and made unique with a suffix.
    static std::unique_ptr<JournalWriter> CreateIn(const std::string& directory,
                                                   const timespec& start, const JournalKey& key,
                                                   int& error);

    const std::string& Path() const { return path_; }
    int Error() const { return error_; }

    // The header, with a comment that says how to undo the run (`undoCommand`, such as
    // "prog --undo", before the journal's name).
    // The header; it names the key the writer was made with.
    bool Header(const JournalHeader& header, std::string_view undoCommand = {});
    bool Intent(std::size_t number, bool directory, std::string_view oldPath,
                std::string_view newPath);
    // The intent kept with the outcomes, for Flush to hand to the kernel (before its
    // rename) with the intents and outcomes around it in one write.
    bool QueueIntent(std::size_t number, bool directory, std::string_view oldPath,
                     std::string_view newPath);
    bool Done(std::size_t number);
    bool Failed(std::size_t number, int error, std::string_view reason);
    // The end record, then the file synced. `stopped` (empty for none) says why the
    // run ended early.
    bool End(std::size_t renamed, std::size_t failed, std::string_view stopped);
    // Hands a kept outcome to the kernel now.
    bool Flush();

private:
    JournalWriter(std::unique_ptr<fs::NewFile> file, std::string path, const JournalKey& key);
    bool Put(const std::string& record);
    // Appends one line (without its newline) with its tag and the newline.
    void Line(std::string& out, std::string_view line);
    void AppendTagged(std::string& out, std::size_t from);

    std::unique_ptr<fs::NewFile> file_;
    std::string path_;
    std::unique_ptr<crypto::HmacSha256> mac_;
    std::string keyId_;
    std::array<std::uint8_t, 16> chain_{}; // the tag of the last line
    int error_ = 0;
    std::string outcome_; // records not yet written, in their order
    // The file synced once a second by a thread of its own, so that a sync never holds
    // up a rename and still happens while the run waits for its output.
    void SyncEverySecond();
    void StopSyncing();
    std::mutex syncMutex_;
    std::condition_variable syncCondition_;
    bool stopSync_ = false;          // guarded by syncMutex_
    std::atomic<int> syncError_ = 0; // errno of a failed sync
    std::thread syncer_;
};

// Where journals go unless told otherwise: $XDG_STATE_HOME/plavun, or
// ~/.local/state/plavun when it is unset or empty; empty when HOME is unknown too. On
// Windows %LOCALAPPDATA%\plavun (%USERPROFILE%\AppData\Local\plavun when that is
// unset).
std::string DefaultJournalDirectory();

// "2026-12-22T05:36:17Z" for a time, and the seconds since 1970 of such a text (none
// for anything else).
std::string UtcTimeText(const timespec& time);
std::optional<std::int64_t> ParseUtcTime(std::string_view text);

// "EEXIST" for an error value: the name of its errno value (ErrnoOf), "errno1234" for
// one without a name.
std::string ErrnoName(int error);

} // namespace plavun::rename
