#pragma once
// Renames played out in memory over the real file system, so that a plan can tell
// beforehand which of its renames would fail, for the effective user. The disk is only
// looked at (fstatat, faccessat, fstatvfs, fpathconf), never changed; a path too long
// for one call is followed piece by piece, as the rename engine's mover follows it; what earlier
// renames of the plan did is kept in a tree of the paths met so far, each node knowing the real
// path its entry stands on.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace plavun::rename {

enum class SimOutcome {
    Ok,           // would be renamed
    Unchanged,    // the new name is the old one; the entry exists
    Exists,       // the target already exists on disk
    Clash,        // an earlier rename of the plan puts an entry on the target
    BelowRenamed, // the entry lies below a directory an earlier rename moves away
    NoTargetDir,  // the target's directory does not exist (or is no directory)
    Missing,      // the entry itself does not exist
    NoPermission, // no write or search permission on the source's or the target's
                  // directory (or a sticky directory and someone else's entry)
    ReadOnly,     // the source's or the target's directory is on a read-only mount
    CrossDevice,  // the target's directory is on another file system
    NameTooLong,  // the new name is longer than the target file system's name limit
    PathTooLong,  // the system refuses a path of the rename as too long
    MountPoint,   // a file system is mounted on the entry (EBUSY)
};

inline constexpr std::size_t kNoStep = static_cast<std::size_t>(-1);

struct SimResult {
    SimOutcome Outcome = SimOutcome::Ok;
    std::size_t Conflict = kNoStep; // the earlier step a Clash or BelowRenamed comes from
};

class RenameSimulator {
public:
    RenameSimulator();
    ~RenameSimulator();
    RenameSimulator(const RenameSimulator&) = delete;
    RenameSimulator& operator=(const RenameSimulator&) = delete;

    // Plays one rename with the move-file operation's rules (no existing target is
    // replaced, the target's directory must exist) and, when it would succeed,
    // records it. `step` names the rename in later results.
    SimResult Rename(std::string_view oldPath, std::string_view newPath, std::size_t step);

private:
    struct Node;
    Node* Child(Node& parent, std::string_view name);
    Node* Walk(std::string_view path, const Node* avoid, Node** blocker, Node** parent,
               std::string_view* last);
    static void Resolve(Node& node);
    static void Learn(Node& directory);
    static SimOutcome Refused(Node& oldParent, const Node& entry, Node& newParent,
                              std::string_view newName);
    static std::string Origin(const Node& node);

    std::unique_ptr<Node> absoluteRoot_;
    std::unique_ptr<Node> relativeRoot_;
};

} // namespace plavun::rename
