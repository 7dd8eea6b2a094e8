// The directories of a process on Windows: GetCurrentDirectoryW, GetFullPathNameW of
// "X:", and the environment's LOCALAPPDATA or USERPROFILE.

#include "process/Directories.h"

#include "core/Paths.h"
#include "win32/Wide.h"
#include "win32/Win32.h"

#include <cstdlib>

namespace plavun::process {

namespace {

// The text a Win32 call fills in, with `fill(buffer, size)` giving the length it
// needs (with its NUL) when the buffer is too small, else the length it wrote; 0 on
// failure.
template <class Fill> std::string WideCallText(Fill fill) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD got = fill(buffer.data(), static_cast<DWORD>(buffer.size()));
        if (got == 0) {
            return {};
        }
        if (got < buffer.size()) {
            buffer.resize(got);
            // A name with an unpaired surrogate has no UTF-8 form: not known, then.
            return utf16::Utf8FromWide(buffer).value_or(std::string());
        }
        buffer.assign(got, L'\0');
    }
    return {};
}

// An environment variable (UTF-8) when it holds an absolute path, else empty.
std::string AbsoluteFromEnvironment(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    if (value == nullptr) {
        return {};
    }
    std::string text = utf16::Utf8FromWide(value).value_or(std::string());
    return paths::IsAbsolute(text) ? text : std::string();
}

} // namespace

std::string CurrentDirectory() {
    return WideCallText(
        [](wchar_t* buffer, DWORD size) { return GetCurrentDirectoryW(size, buffer); });
}

std::string DriveDirectory(char drive) {
    if (!((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z'))) {
        return {};
    }
    const wchar_t relative[] = {static_cast<wchar_t>(drive), L':', L'\0'};
    // "X:" alone is the drive's current directory, as the system keeps it for the
    // process.
    return WideCallText([&](wchar_t* buffer, DWORD size) {
        return GetFullPathNameW(relative, size, buffer, nullptr);
    });
}

std::string StateDirectory() {
    std::string local = AbsoluteFromEnvironment(L"LOCALAPPDATA");
    if (!local.empty()) {
        return local;
    }
    // Where LOCALAPPDATA points on every Windows that sets it.
    std::string profile = AbsoluteFromEnvironment(L"USERPROFILE");
    if (!profile.empty()) {
        if (!paths::IsSeparator(profile.back())) {
            profile.push_back(paths::kSeparator);
        }
        return profile + "AppData\\Local";
    }
    return {};
}

} // namespace plavun::process
