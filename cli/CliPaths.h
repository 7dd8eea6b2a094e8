#pragma once
// The paths plavun-cli writes into a journal: absolute, so that an undo works from any
// directory, and otherwise exactly as given (no "." or ".." taken out, no name
// rewritten), so that every path still lies below the run's bases.

#include "core/Paths.h"

#include <functional>
#include <string>
#include <string_view>

namespace plavun::cli {

// The current directory of a drive (a letter), empty when there is none.
using DriveDirectoryFn = std::function<std::string(char drive)>;

// `path` made absolute against the working directory `cwd`: a relative path is
// joined to it. With Windows paths also "\dir" (the root of cwd's drive or share) and
// "X:dir" (the current directory of drive X: cwd itself when it is on X, else what
// `driveDirectory` tells, else X's root). An absolute path, or any path when cwd is
// empty (not known), stays as it is.
std::string AbsolutePath(std::string_view path, std::string_view cwd,
                         const DriveDirectoryFn& driveDirectory,
                         paths::Style style = paths::kNativeStyle);

} // namespace plavun::cli
