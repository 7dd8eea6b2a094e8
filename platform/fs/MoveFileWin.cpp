// The move-file operation on Windows: MoveFileExW without MOVEFILE_REPLACE_EXISTING,
// which renames in one step and fails when the new name is taken, and without
// MOVEFILE_COPY_ALLOWED, so a move to another volume fails instead of copying.

#include "fs/MoveFileWin.h"
#include "fs/FileSystem.h"
#include "fs/Win32.h"

#include "core/SystemError.h"

#include <cerrno>
#include <utility>

namespace plavun::fs {

namespace win {

namespace {
BeforeMoveHook& Hook() {
    static BeforeMoveHook hook;
    return hook;
}
} // namespace

void SetBeforeMoveHook(BeforeMoveHook hook) {
    Hook() = std::move(hook);
}

Result<void> MoveExtended(const std::wstring& oldPath, const std::wstring& newPath) {
    if (oldPath == newPath) {
        if (GetFileAttributesW(oldPath.c_str()) == INVALID_FILE_ATTRIBUTES) {
            return Win32Failure(GetLastError());
        }
        return {};
    }
    if (const BeforeMoveHook& hook = Hook()) {
        hook(oldPath, newPath);
    }
    if (!MoveFileExW(oldPath.c_str(), newPath.c_str(), 0)) {
        return Win32Failure(GetLastError());
    }
    return {};
}

} // namespace win

Result<void> MoveFile(const std::string& oldPath, const std::string& newPath) {
    const std::optional<std::wstring> from = win::ExtendedPath(oldPath);
    if (!from) {
        return ErrnoFailure(errno);
    }
    const std::optional<std::wstring> to = win::ExtendedPath(newPath);
    if (!to) {
        return ErrnoFailure(errno);
    }
    return win::MoveExtended(*from, *to);
}

} // namespace plavun::fs
