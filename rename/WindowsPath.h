#pragma once
// Private to the rename engine and its dry run: a UTF-8 path as the wide Win32 calls take
// it. A path that fits in MAX_PATH goes as it is (the system then treats '/' as '\' and
// resolves "." and ".."); a longer one is made full (GetFullPathNameW) and given the
// "\\?\" or "\\?\UNC\" prefix, the spelling that lifts the limit.

#ifdef _WIN32

#include <optional>
#include <string>
#include <string_view>

namespace plavun::rename::windows {

// Empty when the path is not valid UTF-8, or when its full form cannot be made.
std::optional<std::wstring> WidePath(std::string_view path);

} // namespace plavun::rename::windows

#endif
