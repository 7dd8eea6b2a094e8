#pragma once
// Failures of system calls as the program carries them: an error value, which the
// program's logic and its messages are written against, and the system's own text.
// Error values are errno values, and the platform layer gives a system's own codes the
// errno value that means the same to the program (on Windows: win32/Errors.h). A code
// that no errno value means gets a value of its own, past every errno value:
// - kBadNameError: a name or a path the system does not take as it is written (on
//   Windows a wildcard, or a character or a form its names may not hold);
// - SystemError(code): the system's own code, which the program knows no meaning for
//   (its messages tell the number).
// Where an errno value is due (a journal, --json), ErrnoOf gives the one nearest in
// meaning.

#include "core/Result.h"

#include <cerrno>

namespace plavun {

inline constexpr int kBadNameError = 0x10000;
inline constexpr int kSystemErrorBase = 0x20000;
// The largest system code that has a value of its own; a larger one is EIO.
inline constexpr unsigned long kMaxSystemCode = 0x3FFFFFFF - kSystemErrorBase;

constexpr int SystemError(unsigned long code) {
    return code <= kMaxSystemCode ? kSystemErrorBase + static_cast<int>(code) : EIO;
}
constexpr bool IsSystemError(int error) {
    return error >= kSystemErrorBase;
}
// The system's own code of a SystemError value.
constexpr unsigned long SystemErrorCode(int error) {
    return static_cast<unsigned long>(error - kSystemErrorBase);
}

// The errno value nearest in meaning to an error value: EINVAL for a name the system
// refuses (as POSIX file systems that refuse names say), EIO for a code of the system's
// own, the errno value itself for every other.
constexpr int ErrnoOf(int error) {
    if (error == kBadNameError) {
        return EINVAL;
    }
    return IsSystemError(error) ? EIO : error;
}

// The failure for errno value `error`, with the C library's text for it.
Failure ErrnoFailure(int error);

} // namespace plavun
