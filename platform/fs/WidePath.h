#pragma once
// How a path crosses to the wide-character Win32 calls, for every part of the program
// that calls them (Windows only).

#ifdef _WIN32

#include <optional>
#include <string>
#include <string_view>

namespace plavun::fs::win {

// The wide path the Win32 calls take for a UTF-8 path as the program spells it: made
// absolute (from the current directory or the current drive's), '/' turned into
// '\', repeated separators, "." and ".." components resolved by their spelling
// (never through the file system), then given the "\\?\" prefix ("\\?\UNC\" for a
// share), so no path-length limit applies and no name is changed (a name that ends
// in a dot or a space stays as it is). A path that already begins "\\?\" or "\\.\"
// is taken as it stands. A trailing separator goes, except a root's. Empty when the
// path is not UTF-8 or cannot be made absolute (errno tells why).
std::optional<std::wstring> ExtendedPath(std::string_view utf8);

} // namespace plavun::fs::win

#endif
