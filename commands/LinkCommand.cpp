// Links told: each symbolic link the check found is read before the run, its target
// resolved from the link's directory by the target's spelling, and after the renames
// both the link and that entry are followed to where the renames took them. A link
// whose target, read from where the link is then, is no longer that entry is broken.
//
// A path is followed through the renames by its levels, longest first: a level that a
// rename moved takes that rename's new path in its place. Either order makes that the
// path the disk gives: in the window's order a renamed directory's entries fail, so no
// rename lies below another; deepest first each rename changes its last name only,
// and its levels above are renamed after it.

#include "commands/RunCommands.h"

#include "core/Paths.h"
#include "fs/Entry.h"

#include <vector>

namespace plavun::commands {

namespace {

// The path with "." and empty names dropped and each ".." taking the name before it
// away (never the root).
std::string Normal(std::string_view path) {
    const std::size_t root = paths::RootLength(path);
    std::vector<std::string_view> names;
    paths::ForEachPathName(path.substr(root), [&](std::string_view name) {
        if (name == "..") {
            if (!names.empty()) {
                names.pop_back();
            }
        } else if (!name.empty() && name != ".") {
            names.push_back(name);
        }
        return true;
    });
    std::string out(path.substr(0, root));
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            out.push_back(paths::kSeparator);
        }
        out.append(names[i]);
    }
    return out;
}

// The directory a link lies in.
std::string_view DirectoryOf(std::string_view link) {
    const std::size_t last = paths::LastSeparator(link);
    return last == std::string_view::npos ? link.substr(0, paths::RootLength(link))
                                          : link.substr(0, last);
}

// What a link in `link` holding `target` points at.
std::string Resolve(std::string_view link, std::string_view target) {
    if (paths::IsAbsolute(target)) {
        return Normal(target);
    }
    std::string joined(DirectoryOf(link));
    joined.push_back(paths::kSeparator);
    joined.append(target);
    return Normal(joined);
}

// Calls onLevel with each leading part of a normal path that ends a name, the whole
// path first, then shorter.
template <typename OnLevel>
void ForEachLevelLongestFirst(const std::string& path, OnLevel onLevel) {
    std::vector<std::size_t> ends;
    paths::ForEachLevel(path, [&](std::string_view level) {
        ends.push_back(level.size());
        return true;
    });
    for (auto it = ends.rbegin(); it != ends.rend(); ++it) {
        onLevel(*it);
    }
}

} // namespace

LinkWatch::LinkWatch(const std::vector<std::string>& links,
                     std::function<std::string(std::string_view path)> absolute)
    : absolute_(std::move(absolute)) {
    for (const std::string& link : links) {
        Result<std::string> target = fs::ReadLink(link);
        if (!target.Ok() || target.Value().empty()) {
            continue; // nothing to tell of a link that cannot be read
        }
        Watched watched{Normal(absolute_(link)), target.Value(), {}};
        watched.Resolved = Resolve(watched.Link, watched.Target);
        if (!fs::Exists(watched.Resolved)) {
            continue; // it dangled already: not the run's doing
        }
        for (const std::string* path : {&watched.Link, &watched.Resolved}) {
            ForEachLevelLongestFirst(
                *path, [&](std::size_t end) { wanted_.insert(path->substr(0, end)); });
        }
        links_.push_back(std::move(watched));
    }
}

void LinkWatch::Renamed(std::string_view oldPath, std::string_view newPath) {
    if (links_.empty() || oldPath == newPath) {
        return;
    }
    std::string from = Normal(absolute_(oldPath));
    if (wanted_.count(from) != 0) {
        made_[std::move(from)] = Normal(absolute_(newPath));
    }
}

std::string LinkWatch::Map(const std::string& path) const {
    std::string mapped = path;
    ForEachLevelLongestFirst(path, [&](std::size_t end) {
        if (const auto it = made_.find(path.substr(0, end)); it != made_.end()) {
            mapped = it->second + mapped.substr(end);
        }
    });
    return mapped;
}

std::vector<BrokenLink> LinkWatch::Broken() const {
    std::vector<BrokenLink> broken;
    for (const Watched& watched : links_) {
        const std::string link = Map(watched.Link);
        const std::string entry = Map(watched.Resolved);
        const std::string points = Resolve(link, watched.Target);
        if (points != entry) {
            broken.push_back({link, watched.Target, points, entry});
        }
    }
    return broken;
}

} // namespace plavun::commands
