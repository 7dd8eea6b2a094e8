#pragma once
// The Win32 headers for the Windows implementation of the file-system layer, and how
// its paths cross to the wide-character calls. Private to the layer: <windows.h>
// defines MoveFile and friends as macros, which must not reach the program's own
// MoveFile.

#ifndef _WIN32
#error "Win32.h is for the Windows build only"
#endif

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#undef MoveFile
#undef CreateFile
#undef GetFileAttributes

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

// `parent` (a path as ExtendedPath gives it) with one more component.
std::wstring Join(const std::wstring& parent, std::wstring_view name);

// The errno value of GetLastError() right now.
int LastErrno();

} // namespace plavun::fs::win
