#pragma once
// Failures of system calls as the program carries them: an errno value, which the
// program's logic and its messages are written against, and the system's own text.
// On Windows a Win32 error code is first given the errno that means the same to the
// program (ERROR_ALREADY_EXISTS is EEXIST, ERROR_ACCESS_DENIED is EACCES, ...).

#include "core/Result.h"

namespace plavun {

// The failure for errno value `error`, with the C library's text for it.
Failure ErrnoFailure(int error);

#ifdef _WIN32
// The errno value for Win32 error code `code` (EIO for a code with no closer one).
int ErrnoFromWin32(unsigned long code);
// The errno value of the calling thread's last Win32 error (GetLastError()).
int LastWin32Errno();
// The failure for Win32 error code `code`: its errno value and the system's text.
Failure Win32Failure(unsigned long code);
#endif

} // namespace plavun
