#include "rename/RenameSimulator.h"

#include "fs/Entry.h"
#include "translit/HostNames.h"

#include <algorithm>
#include <cerrno>
#include <unordered_map>
#include <vector>

namespace plavun::rename {

namespace {

// The longest name any file system the program meets allows; a longer name is itself
// too long, whatever the path around it.
constexpr std::size_t kNameMax = 255;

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
    fs::EntryStatus status; // what it is, when it exists
    // What a directory allows, learnt when an entry is renamed into or out of it.
    bool learnt = false;
    fs::DirectoryProbe rules;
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
    const Result<fs::EntryStatus> entry = fs::Probe(path);
    node.error = entry.Error().Code;
    node.exists = entry.Ok();
    if (!node.exists) {
        return;
    }
    node.status = entry.Value();
    // Paths go through a directory, and through a link to one (on Windows a junction,
    // or a volume mounted on a folder: MountPoint is never predicted there).
    if (node.status.Kind == fs::EntryKind::Link) {
        const Result<fs::EntryStatus> target = fs::Probe(path, fs::Links::Follow);
        node.directory = target.Ok() && target.Value().Kind == fs::EntryKind::Directory;
    } else {
        node.directory = node.status.Kind == fs::EntryKind::Directory;
    }
}

void RenameSimulator::Learn(Node& directory) {
    if (directory.learnt) {
        return;
    }
    directory.learnt = true;
    directory.rules = fs::ProbeDirectory(Origin(directory));
}

// What the system would refuse of moving `entry` out of `oldParent` into `newParent`
// as `newName`; Ok when nothing.
SimOutcome RenameSimulator::Refused(Node& oldParent, const Node& entry, Node& newParent,
                                    std::string_view newName) {
    Learn(oldParent);
    Learn(newParent);
    if (newParent.rules.NameMax > 0 &&
        fs::NameLength(newName) > static_cast<std::size_t>(newParent.rules.NameMax)) {
        return SimOutcome::NameTooLong;
    }
    for (const Node* dir : {&oldParent, &newParent}) {
        if (dir->rules.ReadOnly || dir->rules.WriteError == EROFS) {
            return SimOutcome::ReadOnly;
        }
    }
    for (const Node* dir : {&oldParent, &newParent}) {
        if (dir->rules.WriteError == ENAMETOOLONG) {
            return SimOutcome::PathTooLong;
        }
        if (dir->rules.WriteError != 0) {
            return SimOutcome::NoPermission;
        }
    }
    if (entry.status.MountRoot) {
        return SimOutcome::MountPoint;
    }
    if (!fs::MayMoveAway(Origin(entry), entry.status, oldParent.rules)) {
        return SimOutcome::NoPermission;
    }
    if (oldParent.rules.Device != newParent.rules.Device) {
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
