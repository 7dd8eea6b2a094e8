#pragma once
// Renames played out in memory over the real file system, so that a plan can tell
// beforehand which of its renames would fail, for the effective user. The disk is only
// looked at, never changed, through the file-system layer's probes (fs/Entry.h: what
// an entry is, what its directory allows, the file system's name limit, whether the
// user may move the entry away). What earlier renames of the plan did is kept in a
// tree of the paths met so far, each node knowing the real path its entry stands on.
//
// With the Windows style the simulator also keeps Windows' name rules: names are
// compared without regard to case (a new name that differs from an existing entry or
// an earlier new name of its directory only in case clashes with it; changing only the
// case of the entry's own name is a rename), and a new name Windows would refuse or
// change (translit::WindowsNameFault) fails as RefusedName with the fault. Those rules need
// no disk, so they hold with the Windows style on any system; the disk is looked at the
// host's way.

#include "core/Paths.h"
#include "translit/WindowsNames.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plavun::rename {

enum class SimOutcome {
    Ok,            // would be renamed
    Unchanged,     // the new name is the old one; the entry exists
    Exists,        // the target already exists on disk (Windows style: in any case)
    Clash,         // an earlier rename of the plan puts an entry on the target (Windows
                   // style: on a name that differs from the target's only in case)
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
                   // (ELOOP); set by commands::MarkLinkInNewBase, never by the simulator
};

inline constexpr std::size_t kNoStep = static_cast<std::size_t>(-1);

struct SimResult {
    SimOutcome Outcome = SimOutcome::Ok;
    std::size_t Conflict = kNoStep; // the earlier step a Clash or BelowRenamed comes from
    // What Windows' name rules find wrong with the new name, for a RefusedName
    // (translit::NameFaultText words it); None for every other result.
    translit::NameFault Fault = translit::NameFault::None;
};

class RenameSimulator {
public:
    explicit RenameSimulator(paths::Style style = paths::kNativeStyle);
    ~RenameSimulator();
    RenameSimulator(const RenameSimulator&) = delete;
    RenameSimulator& operator=(const RenameSimulator&) = delete;

    // Plays one rename with the move-file operation's rules (no existing target is
    // replaced, the target's directory must exist) and, when it would succeed,
    // records it. `step` names the rename in later results. Paths are spelled in the
    // simulator's style (separators, roots).
    SimResult Rename(std::string_view oldPath, std::string_view newPath, std::size_t step);

private:
    struct Node;
    Node* Child(Node& parent, std::string_view name);
    std::string Key(std::string_view name) const;
    Node* Root(std::string_view root);
    Node* Walk(std::string_view path, const Node* avoid, Node** blocker, Node** parent,
               std::string_view* last);
    static void Resolve(Node& node);
    static void Learn(Node& directory);
    static SimOutcome Refused(Node& oldParent, const Node& entry, Node& newParent,
                              std::string_view newName);
    static std::string Origin(const Node& node);
    void Adopt(Node& parent, std::unique_ptr<Node> node);

    paths::Style style_;
    std::unique_ptr<Node> relativeRoot_;
    std::vector<std::unique_ptr<Node>> roots_; // one for each root met ("/", "C:\", ...)
};

} // namespace plavun::rename
