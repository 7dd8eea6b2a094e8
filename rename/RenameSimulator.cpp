#include "RenameSimulator.h"

#include "HostNames.h"

#include <sys/stat.h>
#include <unordered_map>
#include <vector>

namespace plavun::rename {

struct RenameSimulator::Node {
    Node* parent = nullptr;
    std::string name;
    // The real path this node stands on, kept for the roots and for entries the plan
    // moved; any other node's is its parent's with its name appended.
    std::unique_ptr<std::string> origin;
    bool resolved = false;
    bool exists = false;
    bool directory = false;     // paths can go through it (a directory or a link to one)
    bool gone = false;          // moved away by `step`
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
    struct stat st {};
    node.exists = lstat(path.c_str(), &st) == 0;
    node.directory = node.exists && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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
    const bool reached = ForEachPathName(path, [&](std::string_view name) {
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
        return {SimOutcome::Missing, kNoStep};
    }
    if (oldParent == nullptr || !entry->exists) {
        return {SimOutcome::Missing, entry->gone ? entry->step : kNoStep};
    }
    if (oldPath == newPath) {
        return {SimOutcome::Unchanged, kNoStep};
    }
    Node* newParent = nullptr;
    std::string_view newName;
    Node* target = Walk(newPath, entry, &blocker, &newParent, &newName);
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
