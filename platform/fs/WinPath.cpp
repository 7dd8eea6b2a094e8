// How the Windows file-system layer spells paths for the wide-character calls.

#include "fs/Win32.h"

#include "core/Paths.h"
#include "core/SystemError.h"
#include "core/Utf16.h"

#include <cerrno>
#include <vector>

namespace plavun::fs::win {

namespace {

bool IsSep(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// The current directory, or for "X:" the current directory of drive X, as Windows
// keeps it (GetFullPathNameW of "X:" answers that, touching nothing on disk).
std::optional<std::wstring> CurrentDirectory(std::wstring_view drive) {
    std::wstring query = drive.empty() ? std::wstring(L".") : std::wstring(drive);
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;) {
        const DWORD length = GetFullPathNameW(query.c_str(), static_cast<DWORD>(buffer.size()),
                                              buffer.data(), nullptr);
        if (length == 0) {
            errno = LastWin32Errno();
            return std::nullopt;
        }
        if (length < buffer.size()) {
            return std::wstring(buffer.data(), length);
        }
        buffer.resize(length + 1);
    }
}

} // namespace

std::optional<std::wstring> ExtendedPath(std::string_view utf8) {
    std::optional<std::wstring> converted = utf16::WideFromUtf8(utf8);
    if (!converted) {
        errno = EILSEQ;
        return std::nullopt;
    }
    std::wstring path = std::move(*converted);
    if (path.size() >= 4 && IsSep(path[0]) && IsSep(path[1]) &&
        (path[2] == L'?' || path[2] == L'.') && IsSep(path[3])) {
        // A drive's root keeps its separator ("\\?\C:" alone names the volume).
        while (path.size() > 4 && IsSep(path.back()) && path[path.size() - 2] != L':') {
            path.pop_back();
        }
        return path;
    }
    // The root the path keeps (drive "X:\", or "\\server\share\") and the components.
    std::wstring root;
    std::wstring_view rest;
    const std::wstring_view view = path;
    const bool drive =
        view.size() >= 2 && view[1] == L':' &&
        ((view[0] >= L'A' && view[0] <= L'Z') || (view[0] >= L'a' && view[0] <= L'z'));
    if (view.size() >= 2 && IsSep(view[0]) && IsSep(view[1])) {
        // "\\server\share\rest"
        std::size_t at = 2;
        std::size_t parts = 0;
        std::wstring share;
        while (parts < 2) {
            const std::size_t start = at;
            while (at < view.size() && !IsSep(view[at])) {
                ++at;
            }
            if (at == start) {
                errno = EINVAL;
                return std::nullopt;
            }
            share += L'\\';
            share.append(view.substr(start, at - start));
            ++parts;
            while (at < view.size() && IsSep(view[at])) {
                ++at;
            }
        }
        root = L"\\\\?\\UNC" + share + L'\\';
        rest = view.substr(at);
    } else if (drive && view.size() >= 3 && IsSep(view[2])) {
        root = L"\\\\?\\" + std::wstring(view.substr(0, 2)) + L'\\';
        rest = view.substr(3);
    } else {
        // Relative to the current directory (of the current drive, or of the drive
        // named), or to the current drive's root ("\dir").
        std::optional<std::wstring> base = CurrentDirectory(drive ? view.substr(0, 2) : L"");
        if (!base) {
            return std::nullopt;
        }
        std::optional<std::string> baseUtf8 = utf16::Utf8FromWide(*base);
        if (!baseUtf8 || paths::RootLength(*baseUtf8, paths::Style::Windows) == 0) {
            errno = EINVAL;
            return std::nullopt;
        }
        std::wstring combined;
        if (drive) {
            combined = *base + L'\\' + std::wstring(view.substr(2));
        } else if (!view.empty() && IsSep(view[0])) {
            // The current drive's root: the root of the current directory.
            const std::size_t rootLength = paths::RootLength(*baseUtf8, paths::Style::Windows);
            std::optional<std::wstring> baseRoot =
                utf16::WideFromUtf8(std::string_view(*baseUtf8).substr(0, rootLength));
            combined = baseRoot.value_or(std::wstring()) + std::wstring(view);
        } else {
            combined = *base + L'\\' + path;
        }
        std::optional<std::string> combinedUtf8 = utf16::Utf8FromWide(combined);
        if (!combinedUtf8 || !paths::IsAbsolute(*combinedUtf8, paths::Style::Windows)) {
            errno = EINVAL;
            return std::nullopt;
        }
        return ExtendedPath(*combinedUtf8);
    }
    // The components, "." dropped and ".." taking the one before away.
    std::optional<std::string> restUtf8 = utf16::Utf8FromWide(rest);
    if (!restUtf8) {
        errno = EILSEQ;
        return std::nullopt;
    }
    std::vector<std::string_view> parts;
    paths::ForEachPathName(
        *restUtf8,
        [&parts](std::string_view part) {
            if (part == "..") {
                if (!parts.empty()) {
                    parts.pop_back();
                }
            } else if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
            return true;
        },
        paths::Style::Windows);
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            joined += '\\';
        }
        joined.append(parts[i]);
    }
    std::optional<std::wstring> wide = utf16::WideFromUtf8(joined);
    if (!wide) {
        errno = EILSEQ;
        return std::nullopt;
    }
    return root + *wide;
}

std::wstring Join(const std::wstring& parent, std::wstring_view name) {
    std::wstring path;
    path.reserve(parent.size() + 1 + name.size());
    path = parent;
    if (path.empty() || path.back() != L'\\') {
        path += L'\\';
    }
    path.append(name);
    return path;
}

} // namespace plavun::fs::win
