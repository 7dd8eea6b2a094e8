#pragma once
// Renames played out in memory over the real file system, so that a plan can tell
// beforehand which of its renames would fail, for the effective user. The disk is only
// looked at, never changed, through the file-system layer's probes (fs/Entry.h: what
// an entry is, what its directory allows, the file system's name limit, whether names
// differ by case there, whether the user may move the entry away). What earlier
// renames of the plan did is kept in a tree of the paths met so far, each node knowing
// the real path its entry stands on.
//
// A path is looked at as a whole: when it is there, so is every directory on its way,
// and only a path that is not there has its directories looked at (halving the way), so
// a rename costs a few looks at most, however deep its entry lies. The looks a rename
// needs can be taken ahead, on other threads (LookAt), and handed in with it.
//
// Where a directory's file system compares names without case (fs::NameCase; always
// with `foldCase`, as for names meant for Windows, SMB shares and FAT), a new name that
// differs from an earlier new name of that directory only in case clashes with it, and
// with `foldCase` one that differs from an existing entry only in case exists.
//
// With the Windows style the simulator also keeps Windows' name rules: names are
// compared without regard to case (a new name that differs from an existing entry or
// an earlier new name of its directory only in case clashes with it; changing only the
// case of the entry's own name is a rename), and a new name Windows would refuse or
// change (translit::WindowsNameFault) fails as RefusedName with the fault. Those rules need
// no disk, so they hold with the Windows style on any system; the disk is looked at the
// host's way.

#include "core/Paths.h"
#include "fs/Entry.h"
#include "translit/WindowsNames.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plavun::rename {

enum class SimOutcome {
    Ok,            // would be renamed
    Unchanged,     // the new name is the old one; the entry exists
    Exists,        // the target already exists on disk (Windows style, or `foldCase`: in
                   // any case)
    Clash,         // an earlier rename of the plan puts an entry on the target (where
                   // names are compared without case: on a name that differs from the
                   // target's only in case)
    BelowRenamed,  // the entry lies below a directory an earlier rename moves away
    NoTargetDir,   // the target's directory does not exist (or is no directory)
    Missing,       // the entry itself does not exist
    NoPermission,  // no write or search permission on the source's or the target's
                   // directory (or a sticky directory and someone else's entry)
    ReadOnly,      // the source's or the target's directory is on a read-only mount
    CrossDevice,   // the target's directory is on another file system
    NameTooLong,   // the target's file system does not take the new name: it is longer
                   // than the name limit
    RefusedName,   // (the Windows style) Windows would refuse the new name or create it
                   // as another name; Fault says why
    PathTooLong,   // the system refuses a path of the rename as too long
    MountPoint,    // a file system is mounted on the entry (EBUSY)
    LinkInNewBase, // a component of the new base that the run made plain is a symbolic
                   // link (a reparse point on Windows), which the engine never follows
                   // (ELOOP); set by commands::DryRun, never by the simulator
};

inline constexpr std::size_t kNoStep = static_cast<std::size_t>(-1);

struct SimResult {
    SimOutcome Outcome = SimOutcome::Ok;
    std::size_t Conflict = kNoStep; // the earlier step a Clash or BelowRenamed comes from
    // What Windows' name rules find wrong with the new name, for a RefusedName
    // (translit::NameFaultText words it); None for every other result.
    translit::NameFault Fault = translit::NameFault::None;
};

// What the disk says of one path, looked at ahead of the rename that needs it.
struct PathLook {
    int Error = 0; // 0 when the entry is there, else the errno of the look
    fs::EntryStatus Status;
    bool Directory = false; // paths go through it: a directory or a link to one
};

// The looks of one rename: its entry and its target, as the paths are spelled.
struct RenameLooks {
    PathLook Old;
    PathLook New;
    bool NewLooked = false; // New is taken (not when the entry is not there)
};

// What the disk says of `path` (a native path), on any thread.
PathLook LookAt(const std::string& path);

class RenameSimulator {
public:
    // `foldCase`: names are compared without case in every directory (see above).
    explicit RenameSimulator(paths::Style style = paths::kNativeStyle, bool foldCase = false);
    ~RenameSimulator();
    RenameSimulator(const RenameSimulator&) = delete;
    RenameSimulator& operator=(const RenameSimulator&) = delete;

    // Plays one rename with the move-file operation's rules (no existing target is
    // replaced, the target's directory must exist) and, when it would succeed,
    // records it. `step` names the rename in later results. Paths are spelled in the
    // simulator's style (separators, roots). `looks`, taken by LookAt of these
    // paths, stand in for looking at the disk where the paths still lead where they are
    // spelled (no earlier rename moved a directory on their way); only in the native
    // style.
    SimResult Rename(std::string_view oldPath, std::string_view newPath, std::size_t step,
                     const RenameLooks* looks = nullptr);

    // Makes room for `renames` more renames at once (optional).
    void Expect(std::size_t renames);
    // A hint that a rename of these paths comes soon: the memory it will need is fetched
    // meanwhile (optional; a plan's play tells it a few renames ahead).
    void Anticipate(std::string_view oldPath, std::string_view newPath) const;

    // The looks at the disk the simulator has taken itself (those handed in aside).
    std::size_t Looks() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace plavun::rename
