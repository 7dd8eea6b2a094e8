#pragma once
// Win32 error codes as the program carries failures (core/SystemError.h): each given the
// errno value that means the same to the program (ERROR_ALREADY_EXISTS is EEXIST,
// ERROR_ACCESS_DENIED is EACCES, ...), a name Windows refuses (ERROR_INVALID_NAME, a
// wildcard say) kBadNameError, and every other code a value of its own
// (SystemError(code)), with the system's text.

#include "core/Result.h"

namespace plavun {

// The error value for Win32 error code `code`.
int ErrnoFromWin32(unsigned long code);
// The error value of the calling thread's last Win32 error (GetLastError()).
int LastWin32Errno();
// The failure for Win32 error code `code`: its error value and the system's text.
Failure Win32Failure(unsigned long code);

} // namespace plavun
