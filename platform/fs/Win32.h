#pragma once
// What the Windows implementation of the file-system layer shares: the Win32 headers,
// errors and wide strings (win32/), the wide paths (fs/WidePath.h) and a helper.
// Private to the layer.

#include "fs/WidePath.h"
#include "win32/Errors.h"
#include "win32/Wide.h"
#include "win32/Win32.h"

#include <optional>
#include <string>
#include <string_view>

namespace plavun::fs::win {

// `parent` (a path as ExtendedPath gives it) with one more component.
std::wstring Join(const std::wstring& parent, std::wstring_view name);

} // namespace plavun::fs::win
