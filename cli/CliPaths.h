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

// The directory a run is over, for `directory` as the user gave it: as it is, but that
// with Windows paths one relative to a drive's current directory ("D:", "D:Účty") is
// spelt so that every path of the run names its entry by itself (joined to its names,
// a drive alone would be its root, "D:\x"). On the working directory's drive it is the
// path relative to the working directory that Windows takes it for ("." and "Účty"),
// so that the window's order keeps the directory's own name, as for "."; on another
// drive, which no relative path reaches, the whole path from that drive's current
// directory (what `driveDirectory` tells, else the drive's root).
std::string RunDirectory(std::string_view directory, std::string_view cwd,
                         const DriveDirectoryFn& driveDirectory,
                         paths::Style style = paths::kNativeStyle);

} // namespace plavun::cli
