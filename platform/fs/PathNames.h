#pragma once
// How the movers take a path below a base apart into its names: with
// paths::ForEachPathName, the one routine the program does that with. Private to the
// file-system layer.

#include "core/Paths.h"

#include <cerrno>
#include <optional>
#include <string_view>

namespace plavun::fs {

// `rest` (a path below a base) split into the directories on its way, each given to
// `onDirectory` ("." names and empty ones, from repeated separators, are dropped), and
// its last name, into `name`: 0, or EINVAL for a ".." anywhere and for a last name that
// is empty (the path ends in a separator), "." or "..".
template <class OnDirectory>
int SplitLastName(std::string_view rest, OnDirectory&& onDirectory, std::string_view& name) {
    int error = 0;
    std::optional<std::string_view> before; // the name before the one at hand
    paths::ForEachPathName(rest, [&](std::string_view part) {
        if (before) {
            if (*before == "..") {
                error = EINVAL;
                return false;
            }
            if (!before->empty() && *before != ".") {
                onDirectory(*before);
            }
        }
        before = part;
        return true;
    });
    if (error != 0) {
        return error;
    }
    if (before->empty() || *before == "." || *before == "..") {
        return EINVAL;
    }
    name = *before;
    return 0;
}

} // namespace plavun::fs
