/*
 * Converts in stages that can each end the work: decode, leave short or already prefixed paths
 * alone, expand, then choose the prefix by how the full path begins.
 */
#include "rename/WindowsPath.h"

#ifdef _WIN32

#include "core/Utf16.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#undef MoveFile // the file-system layer's own name

namespace plavun::rename::windows {

std::optional<std::wstring> WidePath(std::string_view path) {
    std::optional<std::wstring> wide = utf16::WideFromUtf8(path);
    // MAX_PATH (260) counts the ending null, so 259 characters pass unchanged and 260 are
    // expanded.
    if (!wide || wide->size() < MAX_PATH || wide->starts_with(L"\\\\?\\")) {
        return wide;
    }
    const DWORD size = GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        return std::nullopt;
    }
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(wide->c_str(), size, full.data(), nullptr);
    // On success the length leaves out the ending null, so size or more means the path outgrew the
    // buffer between the two calls.
    if (length == 0 || length >= size) {
        return std::nullopt;
    }
    full.resize(length);
    if (full.starts_with(L"\\\\.\\") || full.starts_with(L"\\\\?\\")) {
        return full;
    }
    // \\srv\d\a becomes \\?\UNC\srv\d\a: the two leading backslashes give way to the prefix.
    if (full.starts_with(L"\\\\")) {
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return L"\\\\?\\" + full;
}

} // namespace plavun::rename::windows

#endif
