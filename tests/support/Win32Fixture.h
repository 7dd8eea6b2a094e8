#pragma once
// What the Windows tests need beyond TempTree: attributes set and read with the Win32
// calls, trees past MAX_PATH ("\\?\" paths, which std::filesystem does not use here),
// junctions, and whether the tests run under Wine, which is not Windows in a few
// places the tests say. For the Windows build's own test files and support only.

#include "win32/Win32.h"
#include <winioctl.h>

#include "support/Entries.h"
#include "win32/Wide.h"

#include <cstring>
#include <string>
#include <vector>

namespace plavun::test {

// True under Wine (its ntdll answers wine_get_version).
inline bool UnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The "\\?\" form of an absolute UTF-8 path with '\' separators.
inline std::wstring Long(const std::string& path) {
    std::wstring wide = utf16::WideFromUtf8(path).value();
    for (wchar_t& c : wide) {
        c = c == L'/' ? L'\\' : c;
    }
    return L"\\\\?\\" + wide;
}

inline DWORD Attributes(const std::string& path) {
    return GetFileAttributesW(Long(path).c_str());
}

// Adds (and takes away) Win32 attribute bits.
inline bool SetAttributes(const std::string& path, DWORD add, DWORD remove = 0) {
    const DWORD now = Attributes(path);
    if (now == INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    DWORD wanted = (now | add) & ~remove;
    wanted &= ~static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
    return SetFileAttributesW(Long(path).c_str(), wanted == 0 ? FILE_ATTRIBUTE_NORMAL : wanted) !=
           0;
}

// Makes `link` a junction (a mount-point reparse point) to the directory `target`
// (both absolute), with FSCTL_SET_REPARSE_POINT; false when the file system (or
// Wine) will not have one.
inline bool MakeJunction(const std::string& link, const std::string& target) {
    if (!CreateDirectoryW(Long(link).c_str(), nullptr)) {
        return false;
    }
    const HANDLE handle =
        CreateFileW(Long(link).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        RemoveDirectoryW(Long(link).c_str());
        return false;
    }
    // The mount-point reparse buffer: the substitute name (\??\C:\...) and the print
    // name, each NUL-terminated.
    const std::wstring substitute = L"\\??\\" + utf16::WideFromUtf8(target).value();
    const std::wstring print = utf16::WideFromUtf8(target).value();
    const std::size_t nameBytes = (substitute.size() + 1 + print.size() + 1) * sizeof(wchar_t);
    std::vector<unsigned char> buffer(8 + 8 + nameBytes);
    const auto put16 = [&](std::size_t at, std::size_t value) {
        const auto v = static_cast<unsigned short>(value);
        std::memcpy(&buffer[at], &v, 2);
    };
    const auto tag = static_cast<unsigned long>(IO_REPARSE_TAG_MOUNT_POINT);
    std::memcpy(&buffer[0], &tag, 4);
    put16(4, 8 + nameBytes);                              // ReparseDataLength
    put16(8, 0);                                          // SubstituteNameOffset
    put16(10, substitute.size() * sizeof(wchar_t));       // SubstituteNameLength
    put16(12, (substitute.size() + 1) * sizeof(wchar_t)); // PrintNameOffset
    put16(14, print.size() * sizeof(wchar_t));            // PrintNameLength
    std::memcpy(&buffer[16], substitute.c_str(), (substitute.size() + 1) * sizeof(wchar_t));
    std::memcpy(&buffer[16 + (substitute.size() + 1) * sizeof(wchar_t)], print.c_str(),
                (print.size() + 1) * sizeof(wchar_t));
    DWORD returned = 0;
    const bool made =
        DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, buffer.data(),
                        static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr) != 0;
    CloseHandle(handle);
    if (!made) {
        RemoveDirectoryW(Long(link).c_str());
    }
    return made && (Attributes(link) & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Why a test that needs a junction skips when MakeJunction fails.
inline constexpr const char* kNoJunction = kNoDirectoryLink;

// Creates a directory or an empty file by its "\\?\" path.
inline bool MakeDirectory(const std::wstring& path) {
    return CreateDirectoryW(path.c_str(), nullptr) != 0;
}
inline bool MakeFile(const std::wstring& path) {
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(handle);
    return true;
}

// Removes a tree by "\\?\" paths, read-only entries included, never entering a
// reparse point (it is removed as itself).
inline void RemoveTree(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return;
    }
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        DeleteFileW(path.c_str());
        return;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        WIN32_FIND_DATAW data{};
        const HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = data.cFileName;
                if (name != L"." && name != L"..") {
                    RemoveTree(path + L"\\" + name);
                }
            } while (FindNextFileW(find, &data));
            FindClose(find);
        }
    }
    RemoveDirectoryW(path.c_str());
}

} // namespace plavun::test
