#pragma once
// What the Windows implementation of the file-system layer shares: the Win32 headers
// (core/Win32.h), the wide paths (fs/WidePath.h) and a helper. Private to the
// layer.

#ifndef _WIN32
#error "Win32.h is for the Windows build only"
#endif

#include "core/Win32.h"
#include "fs/WidePath.h"

#include <optional>
#include <string>
#include <string_view>

namespace plavun::fs::win {

// `parent` (a path as ExtendedPath gives it) with one more component.
std::wstring Join(const std::wstring& parent, std::wstring_view name);

} // namespace plavun::fs::win
