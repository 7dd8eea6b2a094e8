#pragma once
// How paths are spelled on the platform the program runs on. On POSIX systems '/' is
// the only separator and a path is absolute when it begins with one. On Windows both
// '\' and '/' separate names, '\' is the one the program writes, and a path may begin
// with a root that is not a name: a drive ("C:\", or "C:" for the drive's current
// directory), a UNC share ("\\server\share\"), a device or long-path prefix
// ("\\?\C:\", "\\?\UNC\server\share\", "\\.\"), or a lone separator (the current
// drive's root).

#include "core/NativeStyle.h"

#include <cstddef>
#include <string_view>

namespace plavun::paths {

// Every function takes the platform's own style (kNativeStyle) unless told.
inline constexpr bool kWindows = kNativeStyle == Style::Windows;

// The separator the program writes.
constexpr char Separator(Style style = kNativeStyle) {
    return style == Style::Windows ? '\\' : '/';
}
inline constexpr char kSeparator = Separator();

// True for a character that separates names.
constexpr bool IsSeparator(char c, Style style = kNativeStyle) {
    return c == '/' || (style == Style::Windows && c == '\\');
}

namespace detail {

constexpr bool IsDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The length of the name at `from` up to (not including) the next separator.
constexpr std::size_t NameEnd(std::string_view path, std::size_t from) {
    while (from < path.size() && !IsSeparator(path[from], Style::Windows)) {
        ++from;
    }
    return from;
}

// After "\\server" or "\\?\UNC\server": the share name and the separator after it.
constexpr std::size_t ShareEnd(std::string_view path, std::size_t serverEnd) {
    if (serverEnd >= path.size()) {
        return serverEnd;
    }
    const std::size_t shareEnd = NameEnd(path, serverEnd + 1);
    return shareEnd < path.size() ? shareEnd + 1 : shareEnd;
}

constexpr bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        x = (x >= 'a' && x <= 'z') ? static_cast<char>(x - 'a' + 'A') : x;
        y = (y >= 'a' && y <= 'z') ? static_cast<char>(y - 'a' + 'A') : y;
        if (x != y) {
            return false;
        }
    }
    return true;
}

} // namespace detail

// The length of the root a path begins with: the part that names no file or
// directory of its own and that renaming never touches, its trailing separator
// included. 0 for a relative path. On POSIX systems: 1 for a path beginning with '/'
// (a run of leading '/' counts as the root too).
constexpr std::size_t RootLength(std::string_view path, Style style = kNativeStyle) {
    using detail::IsDriveLetter;
    using detail::NameEnd;
    using detail::ShareEnd;
    if (style == Style::Posix) {
        std::size_t n = 0;
        while (n < path.size() && path[n] == '/') {
            ++n;
        }
        return n;
    }
    const auto sep = [&](std::size_t i) {
        return i < path.size() && IsSeparator(path[i], Style::Windows);
    };
    const auto drive = [&](std::size_t i) {
        return i + 1 < path.size() && IsDriveLetter(path[i]) && path[i + 1] == ':';
    };
    if (sep(0) && sep(1)) {
        // "\\?\..." and "\\.\...": a prefix, then a drive, a UNC share or a device.
        if (path.size() >= 3 && (path[2] == '?' || path[2] == '.') && sep(3)) {
            const std::size_t rest = 4;
            if (drive(rest)) {
                return sep(rest + 2) ? rest + 3 : rest + 2;
            }
            const std::size_t nameEnd = NameEnd(path, rest);
            if (detail::EqualsIgnoringCase(path.substr(rest, nameEnd - rest), "UNC") &&
                nameEnd < path.size()) {
                return ShareEnd(path, NameEnd(path, nameEnd + 1));
            }
            // A device ("\\.\COM1", "\\?\Volume{...}"): the device is the root.
            return nameEnd < path.size() ? nameEnd + 1 : nameEnd;
        }
        return ShareEnd(path, NameEnd(path, 2));
    }
    if (drive(0)) {
        return sep(2) ? 3 : 2;
    }
    return sep(0) ? 1 : 0;
}

// True for a path that does not depend on the current directory (on Windows, nor on
// the current drive: "\dir" and "C:dir" are not absolute).
constexpr bool IsAbsolute(std::string_view path, Style style = kNativeStyle) {
    const std::size_t root = RootLength(path, style);
    if (root == 0) {
        return false;
    }
    if (style == Style::Posix) {
        return true;
    }
    // "\\server\share" and "\\?\..." stand alone; "\" alone and "C:" without a
    // separator still depend on the current drive or directory.
    const bool doubled =
        IsSeparator(path[0], style) && path.size() > 1 && IsSeparator(path[1], style);
    return doubled || (root == 3 && path[1] == ':');
}

// The position of the last separator after the root, or npos when the path past its
// root is a single name.
constexpr std::size_t LastSeparator(std::string_view path, Style style = kNativeStyle) {
    const std::size_t root = RootLength(path, style);
    for (std::size_t i = path.size(); i > root; --i) {
        if (IsSeparator(path[i - 1], style)) {
            return i - 1;
        }
    }
    return std::string_view::npos;
}

// The last name of a path (after its root and its last separator).
constexpr std::string_view LastName(std::string_view path, Style style = kNativeStyle) {
    const std::size_t last = LastSeparator(path, style);
    return last == std::string_view::npos ? path.substr(RootLength(path, style))
                                          : path.substr(last + 1);
}

// Calls onName with each name of a path delimited by the style's separators ('/'; on
// Windows '\' and '/'), first to last, empty names included ("/a//b" gives "", "a", "",
// "b"), until onName returns false. Returns whether it went through the whole path.
// The path is taken as it is: a caller that keeps roots apart passes what follows the
// root (RootLength). The one way the program takes a path apart into its names.
template <typename OnName>
constexpr bool ForEachPathName(std::string_view path, OnName&& onName, Style style = kNativeStyle) {
    std::size_t start = 0;
    for (;;) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end], style)) {
            ++end;
        }
        if (end == path.size()) {
            return onName(path.substr(start));
        }
        if (!onName(path.substr(start, end - start))) {
            return false;
        }
        start = end + 1;
    }
}

// Calls onLevel with each leading part of a path that ends a name below its root, first
// to last, as each directory on the way down to the path itself would be made
// ("/a//b/" gives "/a" and "/a//b"), until onLevel returns false. Returns whether it
// went through the whole path.
template <typename OnLevel>
constexpr bool ForEachLevel(std::string_view path, OnLevel&& onLevel, Style style = kNativeStyle) {
    const std::size_t root = RootLength(path, style);
    std::size_t end = root;
    return ForEachPathName(
        path.substr(root),
        [&](std::string_view name) {
            end += name.size();
            const bool more = name.empty() || onLevel(path.substr(0, end));
            ++end; // the separator after the name
            return more;
        },
        style);
}

// True when the path ends in a separator that is not part of its root.
constexpr bool EndsWithSeparator(std::string_view path, Style style = kNativeStyle) {
    return path.size() > RootLength(path, style) && IsSeparator(path.back(), style);
}

} // namespace plavun::paths
