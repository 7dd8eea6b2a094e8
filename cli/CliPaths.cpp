/*
 * Works out paths as text, without touching the disk itself; only the callback is asked, for
 * another drive's current directory. Both public functions cut off a drive prefix, compare its
 * letter with the working directory's and fall back to the drive's root. On the working
 * directory's own drive they part: one gives the full path, the other a relative one.
 */
#include "cli/CliPaths.h"

namespace plavun::cli {

namespace {

std::string Join(std::string_view directory, std::string_view rest, paths::Style style) {
    std::string joined(directory);
    // No separator is added for an empty rest, so "D:" gives the drive's directory exactly as it
    // was told.
    if (rest.empty()) {
        return joined;
    }
    if (!joined.empty() && !paths::IsSeparator(joined.back(), style)) {
        joined.push_back(paths::Separator(style));
    }
    joined.append(rest);
    return joined;
}

// ASCII letters only, whatever the locale; enough for "c:" and "C:" to compare equal.
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

std::string AbsolutePath(std::string_view path, std::string_view cwd,
                         const DriveDirectoryFn& driveDirectory, paths::Style style) {
    if (cwd.empty() || path.empty() || paths::IsAbsolute(path, style)) {
        return std::string(path);
    }
    const std::size_t root = paths::RootLength(path, style);
    if (style == paths::Style::Posix || root == 0) {
        return Join(cwd, path, style);
    }
    if (root == 2 && path[1] == ':') {
        // "X:dir": relative to the current directory of drive X.
        const char drive = path[0];
        const std::string_view rest = path.substr(2);
        // The root length is tested first, so that cwd[1] is not read from a shorter string.
        if (paths::RootLength(cwd, style) >= 2 && cwd[1] == ':' && Upper(cwd[0]) == Upper(drive)) {
            return Join(cwd, rest, style);
        }
        std::string there = driveDirectory ? driveDirectory(drive) : std::string();
        if (!paths::IsAbsolute(there, style)) {
            there = std::string{drive, ':', paths::Separator(style)};
        }
        return Join(there, rest, style);
    }
    // "\dir": below the root of the working directory's drive or share.
    const std::size_t cwdRoot = paths::RootLength(cwd, style);
    // Without a root in cwd there is nothing to put "\dir" below; past this test joined is not
    // empty, as back() needs.
    if (cwdRoot == 0) {
        return std::string(path);
    }
    std::string joined(cwd.substr(0, cwdRoot));
    if (!paths::IsSeparator(joined.back(), style)) {
        joined.push_back(paths::Separator(style));
    }
    joined.append(path.substr(root));
    return joined;
}

std::string RunDirectory(std::string_view directory, std::string_view cwd,
                         const DriveDirectoryFn& driveDirectory, paths::Style style) {
    const bool driveRelative = style == paths::Style::Windows &&
                               paths::RootLength(directory, style) == 2 && directory[1] == ':';
    if (!driveRelative) {
        return std::string(directory);
    }
    const char drive = directory[0];
    const std::string_view rest = directory.substr(2);
    if (paths::RootLength(cwd, style) >= 2 && cwd[1] == ':' && Upper(cwd[0]) == Upper(drive)) {
        // "D:" becomes ".", since an empty string would name no directory; "D:x" becomes "x".
        return rest.empty() ? std::string(".") : std::string(rest);
    }
    std::string there = driveDirectory ? driveDirectory(drive) : std::string();
    if (!paths::IsAbsolute(there, style)) {
        there = std::string{drive, ':', paths::Separator(style)};
    }
    return Join(there, rest, style);
}

} // namespace plavun::cli
