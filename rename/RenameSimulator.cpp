#include "rename/RenameSimulator.h"

#include "core/Utf16.h"
#include "translit/HostNames.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <unordered_map>
#include <vector>

#ifdef _WIN32
#include "core/SystemError.h"
#include "fs/WidePath.h"

#include "win32/Errors.h"
#include "win32/Wide.h"
#include "win32/Win32.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace plavun::rename {

namespace {

// The longest name any file system the program meets allows; a longer name is itself
// too long, whatever the path around it.
constexpr std::size_t kNameMax = 255;

#ifndef _WIN32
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
#else
// Opens `path` (a directory, or any entry) for `access` without following a reparse
// point, sharing it with everyone; 0 when the system grants it, else an errno. This is
// the access check the rename itself goes through.
int OpenFor(const std::string& path, DWORD access) {
    const std::optional<std::wstring> wide = fs::win::ExtendedPath(path);
    if (!wide) {
        return EINVAL;
    }
    const HANDLE handle = CreateFileW(
        wide->c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return LastWin32Errno();
    }
    CloseHandle(handle);
    return 0;
}
#endif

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

// The length of a name as the file system counts it against its limit: bytes on POSIX
// systems, UTF-16 units on Windows.
std::size_t NameLength(std::string_view name) {
    if constexpr (paths::kWindows) {
        return utf16::Units(name);
    }
    return name.size();
}

} // namespace

struct RenameSimulator::Node {
    Node* parent = nullptr;
    std::string name;
    // The name folded as Windows compares names, when that differs from the name (the
    // Windows style only); the parent's children are keyed by it, else by the name.
    std::string folded;
    // The real path this node stands on, kept for the roots and for entries the plan
    // moved; any other node's is its parent's with its name appended.
    std::unique_ptr<std::string> origin;
    bool resolved = false;
    bool exists = false;
    bool directory = false; // paths can go through it (a directory or a link to one)
    bool gone = false;      // moved away by `step`
    int error = 0;          // why it does not exist, when it does not
    unsigned long owner = 0;
    bool mountRoot = false; // a file system is mounted on it
    // What a directory allows, learnt when an entry is renamed into or out of it.
    bool learnt = false;
    int writeError = 0; // the errno of the write check, 0 when allowed
    bool readOnly = false;
    bool sticky = false;
    unsigned long long device = 0;
    long nameMax = -1;          // no limit known
    std::size_t step = kNoStep; // the step that moved the entry here, or away when gone
    // Keyed by views of the children's own keys.
    std::unordered_map<std::string_view, std::unique_ptr<Node>> children;

    std::string_view Key() const { return folded.empty() ? name : folded; }
};

RenameSimulator::RenameSimulator(paths::Style style)
    : style_(style), relativeRoot_(std::make_unique<Node>()) {
    relativeRoot_->origin = std::make_unique<std::string>(".");
}

RenameSimulator::~RenameSimulator() = default;

std::string RenameSimulator::Key(std::string_view name) const {
    return style_ == paths::Style::Windows ? translit::FoldCase(name) : std::string(name);
}

// The node of a root: on POSIX systems every run of leading '/' is the one root; on
// Windows a root is told from the others by its key: folded, separators as '\', and
// without a long-path prefix ("\\?\C:\" is "C:\", "\\?\UNC\srv\share\" is
// "\\srv\share\"). A drive-relative root ("C:") stands for the drive's current directory,
// "C:.".
RenameSimulator::Node* RenameSimulator::Root(std::string_view root) {
    std::string spelled(style_ == paths::Style::Windows ? root : std::string_view("/"));
    for (char& c : spelled) {
        c = paths::IsSeparator(c, style_) ? paths::kSeparator : c;
    }
    std::string key = Key(spelled);
    for (char& c : key) {
        c = c == '/' ? '\\' : c;
    }
    if (key.starts_with("\\\\?\\unc\\")) {
        key.erase(2, 6);
    } else if (key.starts_with("\\\\?\\") && key.size() >= 6 && key[5] == ':') {
        key.erase(0, 4);
    }
    for (const std::unique_ptr<Node>& node : roots_) {
        if (node->name == key) {
            return node.get();
        }
    }
    auto node = std::make_unique<Node>();
    node->name = key;
    if (!spelled.empty() && spelled.back() == ':') {
        spelled.push_back('.');
    }
    node->origin = std::make_unique<std::string>(std::move(spelled));
    roots_.push_back(std::move(node));
    return roots_.back().get();
}

std::string RenameSimulator::Origin(const Node& node) {
    std::vector<const Node*> chain;
    const Node* n = &node;
    for (; !n->origin; n = n->parent) {
        chain.push_back(n);
    }
    std::string path = *n->origin;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (path.empty() || !paths::IsSeparator(path.back())) {
            path.push_back(paths::kSeparator);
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
#ifdef _WIN32
    // The attributes of the entry itself: a reparse point (a junction, a link to a
    // directory) carries the directory attribute of what it stands for, and paths go
    // through it as through a POSIX link to a directory. A volume mounted on a folder
    // is not told apart: MountPoint is never predicted on Windows.
    const std::optional<std::wstring> wide = fs::win::ExtendedPath(path);
    const DWORD attributes = wide ? GetFileAttributesW(wide->c_str()) : INVALID_FILE_ATTRIBUTES;
    node.error = !wide ? EINVAL : attributes == INVALID_FILE_ATTRIBUTES ? LastWin32Errno() : 0;
    node.exists = node.error == 0;
    node.directory = node.exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
#else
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
#endif
}

void RenameSimulator::Learn(Node& directory) {
    if (directory.learnt) {
        return;
    }
    directory.learnt = true;
#ifdef _WIN32
    const std::string path = Origin(directory);
    const std::optional<std::wstring> wide = fs::win::ExtendedPath(path);
    if (!wide) {
        directory.writeError = EINVAL;
        return;
    }
    // The volume: its serial number tells volumes apart, its flags a read-only one, and
    // it gives the longest component in UTF-16 units. (Its case-sensitivity flag is not
    // taken: NTFS sets FILE_CASE_SENSITIVE_SEARCH, yet the Win32 calls compare names
    // without case, and the name rules of the Windows style do the same.)
    std::wstring volume(std::max<std::size_t>(wide->size(), MAX_PATH) + 2, L'\0');
    if (GetVolumePathNameW(wide->c_str(), volume.data(), static_cast<DWORD>(volume.size()))) {
        volume.resize(volume.find(L'\0'));
        DWORD serial = 0;
        DWORD maxComponent = 0;
        DWORD flags = 0;
        if (GetVolumeInformationW(volume.c_str(), nullptr, 0, &serial, &maxComponent, &flags,
                                  nullptr, 0)) {
            directory.device = serial;
            directory.nameMax = static_cast<long>(maxComponent);
            directory.readOnly = (flags & FILE_READ_ONLY_VOLUME) != 0;
        }
    }
    // Whether the user may add entries to the directory: it is opened for adding files
    // and subdirectories, which the system grants or refuses by the directory's access
    // control list, as it does for the rename. The read-only attribute of a directory
    // refuses nothing on Windows (Explorer uses it to mark special folders), so it is
    // not looked at.
    directory.writeError = OpenFor(path, FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY);
#else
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
#endif
}

// What the system would refuse of moving `entry` out of `oldParent` into `newParent`
// as `newName`; Ok when nothing.
SimOutcome RenameSimulator::Refused(Node& oldParent, const Node& entry, Node& newParent,
                                    std::string_view newName) {
    Learn(oldParent);
    Learn(newParent);
    if (newParent.nameMax > 0 &&
        NameLength(newName) > static_cast<std::size_t>(newParent.nameMax)) {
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
#ifdef _WIN32
    // Moving an entry away takes the right to delete it (or to delete the directory's
    // children), which the system checks when it opens the entry for DELETE. A sharing
    // violation (another program has the entry open without letting it be deleted) is
    // not predicted: it may be over by the time the rename comes.
    if (const int error = OpenFor(Origin(entry), DELETE); error == EACCES || error == EPERM) {
        return SimOutcome::NoPermission;
    }
#else
    // In a sticky directory only the entry's owner, the directory's or root may move it.
    const uid_t user = geteuid();
    if (oldParent.sticky && user != 0 && entry.owner != user && oldParent.owner != user) {
        return SimOutcome::NoPermission;
    }
#endif
    if (oldParent.device != newParent.device) {
        return SimOutcome::CrossDevice;
    }
    return SimOutcome::Ok;
}

RenameSimulator::Node* RenameSimulator::Child(Node& parent, std::string_view name) {
    std::string key = Key(name);
    const auto found = parent.children.find(key);
    if (found != parent.children.end()) {
        return found->second.get();
    }
    auto child = std::make_unique<Node>();
    child->parent = &parent;
    child->name = std::string(name);
    if (key != name) {
        child->folded = std::move(key);
    }
    Node* raw = child.get();
    parent.children.emplace(raw->Key(), std::move(child));
    return raw;
}

// Puts a node (its name and folded name set) among the parent's children, in place of
// any node of the same key.
void RenameSimulator::Adopt(Node& parent, std::unique_ptr<Node> node) {
    parent.children.erase(node->Key());
    node->parent = &parent;
    Node* raw = node.get();
    parent.children.emplace(raw->Key(), std::move(node));
}

// Finds the node of `path`, going only through directories that exist in the played
// state. On the way it stops at the first node that is no directory there and
// returns null with `*blocker` set to it. `*parent` and `*last` receive the found
// node's parent and name. A path that reaches `avoid` on the way is blocked by it.
RenameSimulator::Node* RenameSimulator::Walk(std::string_view path, const Node* avoid,
                                             Node** blocker, Node** parent,
                                             std::string_view* last) {
    const std::size_t root = paths::RootLength(path, style_);
    Node* current = root > 0 ? Root(path.substr(0, root)) : relativeRoot_.get();
    *blocker = nullptr;
    *parent = nullptr;
    const bool reached = paths::ForEachPathName(
        path.substr(root),
        [&](std::string_view name) {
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
        },
        style_);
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
    // Before the target is looked at: Windows finds "nul.txt" in every directory, and
    // "a." where "a" is.
    if (style_ == paths::Style::Windows) {
        if (const translit::NameFault fault = translit::WindowsNameFault(newName);
            fault != translit::NameFault::None) {
            return {SimOutcome::RefusedName, kNoStep, fault};
        }
    }
    const bool caseOnly = target == entry && newName != entry->name;
    if (target == entry && !caseOnly) {
        return {SimOutcome::Unchanged, kNoStep};
    }
    if (target->exists && !caseOnly) {
        if (target->step != kNoStep) {
            return {SimOutcome::Clash, target->step};
        }
        return {SimOutcome::Exists, kNoStep};
    }
    if (target->error == ENAMETOOLONG && newName.size() <= kNameMax) {
        return {SimOutcome::PathTooLong, kNoStep};
    }
    if (const SimOutcome refused = Refused(*oldParent, *entry, *newParent, newName);
        refused != SimOutcome::Ok) {
        return {refused, kNoStep};
    }

    // Played out: the entry takes the target's place; unless only the case of its name
    // changes, it leaves a gone node behind.
    if (!entry->origin) {
        entry->origin = std::make_unique<std::string>(Origin(*entry));
    }
    const std::string newNameCopy(newName);
    const std::string oldKey(entry->Key());
    auto moving = std::move(oldParent->children.find(oldKey)->second);
    oldParent->children.erase(oldKey);
    if (!caseOnly) {
        Node* tomb = Child(*oldParent, moving->name);
        tomb->resolved = true;
        tomb->gone = true;
        tomb->step = step;
    }
    std::string key = Key(newNameCopy);
    moving->folded = key != newNameCopy ? std::move(key) : std::string();
    moving->name = newNameCopy;
    moving->step = step;
    Adopt(*newParent, std::move(moving));
    return {SimOutcome::Ok, kNoStep};
}

} // namespace plavun::rename
