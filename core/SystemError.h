#pragma once
// Failures of system calls as the program carries them: an errno value, which the
// program's logic and its messages are written against, and the system's own text.
// The platform layer gives a system's own codes the errno value that means the same to
// the program (on Windows: win32/Errors.h).

#include "core/Result.h"

namespace plavun {

// The failure for errno value `error`, with the C library's text for it.
Failure ErrnoFailure(int error);

} // namespace plavun
