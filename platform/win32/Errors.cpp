/*
 * Turns Win32 error codes into the error values the program's failures carry, with a readable text
 * where one is wanted. One switch decides the value, and the other two functions go through it, so
 * a code gets the same value by either way. For a full failure the system is asked for its text,
 * and ErrnoFailure supplies the failure when there is none to use. The last error has to be read
 * straight after the call that failed, since later Win32 calls on the thread can replace it.
 */
#include "win32/Errors.h"

#include "core/SystemError.h"
#include "win32/Wide.h"
#include "win32/Win32.h"

#include <cerrno>
#include <string>
#include <string_view>

namespace plavun {

int LastWin32Errno() {
    return ErrnoFromWin32(GetLastError());
}

// Several codes share one value, so the way back is lost: ERROR_FILE_NOT_FOUND and
// ERROR_PATH_NOT_FOUND both become ENOENT. A caller that must tell them apart has to keep the
// Win32 code.
int ErrnoFromWin32(unsigned long code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return ENOENT;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_ACCESS_DENIED:
        return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_CURRENT_DIRECTORY:
        return EBUSY;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_NO_UNICODE_TRANSLATION:
        return kBadNameError;
    case ERROR_INVALID_PARAMETER:
        return EINVAL;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_PRIVILEGE_NOT_HELD:
        return EPERM;
    case ERROR_USER_MAPPED_FILE:
        return EBUSY;
    case ERROR_BUFFER_OVERFLOW: // "The file name is too long."
        return ENAMETOOLONG;
    case ERROR_DEV_NOT_EXIST:
        return ENODEV;
    case ERROR_SEM_TIMEOUT:
        return ETIMEDOUT;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_NOT_SUPPORTED:
    case ERROR_CALL_NOT_IMPLEMENTED:
        return ENOSYS;
    case ERROR_CANT_RESOLVE_FILENAME:
        return ELOOP;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return EPIPE;
    case ERROR_SUCCESS: // a call that failed without saying why
        return EIO;
    default:
        // Told with its number: the system's own code, which no errno value means.
        return SystemError(code);
    }
}

Failure Win32Failure(unsigned long code) {
    wchar_t* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // through the buffer argument, hence the cast of &text. Inserts such as %1 stay as they are,
    // because no arguments are passed for them.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason;
    if (length > 0 && text != nullptr) {
        std::wstring_view view(text, length);
        // The system's texts end in a line break.
        while (!view.empty() &&
               (view.back() == L'\n' || view.back() == L'\r' || view.back() == L' ')) {
            view.remove_suffix(1);
        }
        // The text is copied out while the buffer still exists, since the view only points into
        // it. A text that can't be converted becomes empty and takes the fallback below.
        reason = utf16::Utf8FromWide(view).value_or(std::string());
    }
    // The buffer belongs to this function and came from the local heap, so LocalFree is its
    // counterpart.
    if (text != nullptr) {
        LocalFree(text);
    }
    const int error = ErrnoFromWin32(code);
    if (reason.empty()) {
        return ErrnoFailure(error);
    }
    return Failure{error, reason};
}

} // namespace plavun
