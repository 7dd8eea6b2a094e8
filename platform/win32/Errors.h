#pragma once
// Win32 error codes as the program carries failures: each given the errno value that
// means the same to the program (ERROR_ALREADY_EXISTS is EEXIST, ERROR_ACCESS_DENIED is
// EACCES, ...), with the system's text.

#include "core/Result.h"

namespace plavun {

// The errno value for Win32 error code `code` (EIO for a code with no closer one).
int ErrnoFromWin32(unsigned long code);
// The errno value of the calling thread's last Win32 error (GetLastError()).
int LastWin32Errno();
// The failure for Win32 error code `code`: its errno value and the system's text.
Failure Win32Failure(unsigned long code);

} // namespace plavun
