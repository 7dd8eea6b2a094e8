#include "rename/RenameSimulator.h"

#include "translit/HostNames.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace plavun::rename {

namespace {

// Calls use(dirFd, name) for `path` and returns what it returns (0, or an errno): a
// path shorter than PATH_MAX as it is, a longer one with its leading directories
// opened piece by piece, each piece shorter than PATH_MAX. ENAMETOOLONG when a
// single name does not fit.
template <typename Use> int AtPath(const std::string& path, Use&& use) {
    if (path.size() < PATH_MAX) {
        return use(AT_FDCWD, path.c_str());
    }
    int dir = AT_FDCWD;
    std::size_t start = 0;
    int error = 0;
    while (error == 0 && path.size() - start >= PATH_MAX) {
        const std::size_t cut = path.rfind('/', start + PATH_MAX - 1);
        if (cut == std::string::npos || cut <= start) {
            error = ENAMETOOLONG;
            break;
        }
        const std::string piece = path.substr(start, cut - start);
        const int fd = openat(dir, piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            error = errno;
        }
        if (dir != AT_FDCWD) {
            close(dir);
        }
        dir = fd;
        start = cut + 1;
    }
    if (error == 0) {
        error = use(dir, path.c_str() + start);
    }
    if (dir >= 0 && dir != AT_FDCWD) {
        close(dir);
    }
    return error;
}

// Why an entry that could not be looked at would fail to be renamed: Missing unless
// the system refused the look itself.
SimOutcome Unreachable(int error) {
    switch (error) {
    case EACCES:
        return SimOutcome::NoPermission;
    case ENAMETOOLONG:
        return SimOutcome::PathTooLong;
    default:
        return SimOutcome::Missing;
    }
}

} // namespace

struct RenameSimulator::Node {
    Node* parent = nullptr;
    std::string name;
    // The real path this node stands on, kept for the roots and for entries the plan
    // moved; any other node's is its parent's with its name appended.
    std::unique_ptr<std::string> origin;
    bool resolved = false;
    bool exists = false;
    bool directory = false; // paths can go through it (a directory or a link to one)
    bool gone = false;      // moved away by `step`
    int error = 0;          // why it does not exist, when it does not
    uid_t owner = 0;
    bool mountRoot = false; // a file system is mounted on it
    // What a directory allows, learnt when an entry is renamed into or out of it.
    bool learnt = false;
    int writeError = 0; // faccessat's errno for write and search, 0 when allowed
    bool readOnly = false;
    bool sticky = false;
    dev_t device = 0;
    long nameMax = -1;          // no limit known
    std::size_t step = kNoStep; // the step that moved the entry here, or away when gone
    // Keyed by views of the children's own names.
    std::unordered_map<std::string_view, std::unique_ptr<Node>> children;
};

RenameSimulator::RenameSimulator()
    : absoluteRoot_(std::make_unique<Node>()), relativeRoot_(std::make_unique<Node>()) {
    absoluteRoot_->origin = std::make_unique<std::string>("/");
    relativeRoot_->origin = std::make_unique<std::string>(".");
}

RenameSimulator::~RenameSimulator() = default;

std::string RenameSimulator::Origin(const Node& node) {
    std::vector<const Node*> chain;
    const Node* n = &node;
    for (; !n->origin; n = n->parent) {
        chain.push_back(n);
    }
    std::string path = *n->origin;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (path.empty() || path.back() != '/') {
            path.push_back('/');
        }
        path += (*it)->name;
    }
    return path;
}

void RenameSimulator::Resolve(Node& node) {
    if (node.resolved) {
        return;
    }
    node.resolved = true;
    const std::string path = Origin(node);
    struct statx stx {};
    node.error = AtPath(path, [&stx](int dir, const char* name) {
        return statx(dir, name, AT_SYMLINK_NOFOLLOW, STATX_UID, &stx) == 0 ? 0 : errno;
    });
    node.exists = node.error == 0;
    node.owner = stx.stx_uid;
    node.mountRoot = (stx.stx_attributes & stx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0;
    struct stat st {};
    node.directory = node.exists &&
                     AtPath(path,
                            [&st](int dir, const char* name) {
                                return fstatat(dir, name, &st, 0) == 0 ? 0 : errno;
                            }) == 0 &&
                     S_ISDIR(st.st_mode);
}

void RenameSimulator::Learn(Node& directory) {
    if (directory.learnt) {
        return;
    }
    directory.learnt = true;
    directory.writeError = AtPath(Origin(directory), [&directory](int dir, const char* name) {
        const int fd = openat(dir, name, O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            return errno;
        }
        struct statvfs vfs {};
        directory.readOnly = fstatvfs(fd, &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
        struct stat st {};
        if (fstat(fd, &st) == 0) {
            directory.device = st.st_dev;
            directory.owner = st.st_uid;
            directory.sticky = (st.st_mode & S_ISVTX) != 0;
        }
        directory.nameMax = fpathconf(fd, _PC_NAME_MAX);
        const int error = faccessat(fd, ".", W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
        close(fd);
        return error;
    });
}

// What the system would refuse of moving `entry` out of `oldParent` into `newParent`
// as `newName`; Ok when nothing.
SimOutcome RenameSimulator::Refused(Node& oldParent, const Node& entry, Node& newParent,
                                    std::string_view newName) {
    Learn(oldParent);
    Learn(newParent);
    if (newParent.nameMax > 0 && newName.size() > static_cast<std::size_t>(newParent.nameMax)) {
        return SimOutcome::NameTooLong;
    }
    for (const Node* dir : {&oldParent, &newParent}) {
        if (dir->readOnly || dir->writeError == EROFS) {
            return SimOutcome::ReadOnly;
        }
    }
    for (const Node* dir : {&oldParent, &newParent}) {
        if (dir->writeError == ENAMETOOLONG) {
            return SimOutcome::PathTooLong;
        }
        if (dir->writeError != 0) {
            return SimOutcome::NoPermission;
        }
    }
    if (entry.mountRoot) {
        return SimOutcome::MountPoint;
    }
    // In a sticky directory only the entry's owner, the directory's or root may move it.
    const uid_t user = geteuid();
    if (oldParent.sticky && user != 0 && entry.owner != user && oldParent.owner != user) {
        return SimOutcome::NoPermission;
    }
    if (oldParent.device != newParent.device) {
        return SimOutcome::CrossDevice;
    }
    return SimOutcome::Ok;
}

RenameSimulator::Node* RenameSimulator::Child(Node& parent, std::string_view name) {
    const auto found = parent.children.find(name);
    if (found != parent.children.end()) {
        return found->second.get();
    }
    auto child = std::make_unique<Node>();
    child->parent = &parent;
    child->name = std::string(name);
    Node* raw = child.get();
    parent.children.emplace(std::string_view(raw->name), std::move(child));
    return raw;
}

// Finds the node of `path`, going only through directories that exist in the played
// state. On the way it stops at the first node that is no directory there and
// returns null with `*blocker` set to it. `*parent` and `*last` receive the found
// node's parent and name. A path that reaches `avoid` on the way is blocked by it.
RenameSimulator::Node* RenameSimulator::Walk(std::string_view path, const Node* avoid,
                                             Node** blocker, Node** parent,
                                             std::string_view* last) {
    Node* current =
        !path.empty() && path.front() == '/' ? absoluteRoot_.get() : relativeRoot_.get();
    *blocker = nullptr;
    *parent = nullptr;
    const bool reached = translit::ForEachPathName(path, [&](std::string_view name) {
        if (name.empty() || name == ".") {
            return true; // "a//b" and "a/./b" are "a/b"
        }
        Resolve(*current);
        if (!current->exists || !current->directory || current == avoid) {
            *blocker = current;
            return false;
        }
        *parent = current;
        *last = name;
        current = Child(*current, name);
        return true;
    });
    if (!reached) {
        return nullptr;
    }
    Resolve(*current);
    return current;
}

SimResult RenameSimulator::Rename(std::string_view oldPath, std::string_view newPath,
                                  std::size_t step) {
    Node* blocker = nullptr;
    Node* oldParent = nullptr;
    std::string_view oldName;
    Node* entry = Walk(oldPath, nullptr, &blocker, &oldParent, &oldName);
    if (entry == nullptr) {
        if (blocker->gone) {
            return {SimOutcome::BelowRenamed, blocker->step};
        }
        return {Unreachable(blocker->error), kNoStep};
    }
    if (oldParent == nullptr || !entry->exists) {
        if (entry->gone) {
            return {SimOutcome::Missing, entry->step};
        }
        return {Unreachable(entry->error), kNoStep};
    }
    if (oldPath == newPath) {
        return {SimOutcome::Unchanged, kNoStep};
    }
    Node* newParent = nullptr;
    std::string_view newName;
    Node* target = Walk(newPath, entry, &blocker, &newParent, &newName);
    if (target == nullptr && blocker != nullptr && blocker->error == ENAMETOOLONG) {
        return {SimOutcome::PathTooLong, kNoStep};
    }
    if (target == nullptr || newParent == nullptr) {
        return {SimOutcome::NoTargetDir,
                blocker != nullptr && blocker->gone ? blocker->step : kNoStep};
    }
    if (target == entry) {
        return {SimOutcome::Unchanged, kNoStep};
    }
    if (target->exists) {
        if (target->step != kNoStep) {
            return {SimOutcome::Clash, target->step};
        }
        return {SimOutcome::Exists, kNoStep};
    }
    if (target->error == ENAMETOOLONG && newName.size() <= NAME_MAX) {
        return {SimOutcome::PathTooLong, kNoStep};
    }
    if (const SimOutcome refused = Refused(*oldParent, *entry, *newParent, newName);
        refused != SimOutcome::Ok) {
        return {refused, kNoStep};
    }

    // Played out: the entry leaves a gone node behind and takes the target's place.
    if (!entry->origin) {
        entry->origin = std::make_unique<std::string>(Origin(*entry));
    }
    const std::string newNameCopy(newName);
    auto moving = std::move(oldParent->children.find(oldName)->second);
    oldParent->children.erase(oldName);
    Node* tomb = Child(*oldParent, moving->name);
    tomb->resolved = true;
    tomb->gone = true;
    tomb->step = step;

    newParent->children.erase(std::string_view(newNameCopy));
    moving->parent = newParent;
    moving->name = newNameCopy;
    moving->step = step;
    Node* raw = moving.get();
    newParent->children.emplace(std::string_view(raw->name), std::move(moving));
    return {SimOutcome::Ok, kNoStep};
}

} // namespace plavun::rename
