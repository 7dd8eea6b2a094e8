/*
 * Turns an error value into one translated text. Reason tries the refused-name value first, then
 * the system's own codes, then a table of errno texts, and falls back to the bare number, so a
 * caller gets a text for whatever value it passes. The table is constant and nothing is kept
 * between calls.
 */
#include "cli/Reasons.h"

#include "cli/Messages.h"
#include "core/SystemError.h"

#include <cerrno>

namespace plavun::cli {

namespace {

// Pairs an errno value with its untranslated text; Reason passes the text through Translated at
// each lookup, so the table itself can be constexpr.
struct ReasonText {
    int error;
    const char* text;
};

// The guards leave out rows for macros a platform does not define. Where EOPNOTSUPP equals ENOTSUP
// only the ENOTSUP row is kept, so the value has no second row.
constexpr ReasonText kReasons[] = {
    {EEXIST, N_("the target exists already")},
    {ENOENT, N_("no such entry")},
    {EACCES, N_("permission denied")},
    {EPERM, N_("operation not permitted")},
    {EROFS, N_("read-only file system")},
    {EXDEV, N_("the target is on another file system")},
    {ENOSPC, N_("no space left on the device")},
#ifdef EDQUOT
    {EDQUOT, N_("disk quota exceeded")},
#endif
    {ENAMETOOLONG, N_("name or path too long")},
    {ENOTDIR, N_("a part of the path is not a directory")},
    {EISDIR, N_("the target is a directory")},
    {ENOTEMPTY, N_("the directory is not empty")},
#ifdef ELOOP
    {ELOOP, N_("too many symbolic links, or a link in the path")},
#endif
    {EBUSY, N_("the entry is in use")},
    {EINVAL, N_("invalid operation (a directory into itself?)")},
    {EIO, N_("input/output error")},
    {EMLINK, N_("too many links")},
#ifdef ETXTBSY
    {ETXTBSY, N_("the file is being run")},
#endif
    {ENOMEM, N_("out of memory")},
    {EMFILE, N_("too many open files")},
    {ENFILE, N_("too many open files in the system")},
#ifdef ESTALE
    {ESTALE, N_("stale file handle on a network file system")},
#endif
    {EINTR, N_("interrupted by a signal")},
    {EPIPE, N_("the other end of the pipe was closed")},
    {EBADF, N_("bad file descriptor")},
    {EFBIG, N_("the file is too large")},
    {EAGAIN, N_("resource temporarily unavailable")},
    {ENODEV, N_("no such device")},
    {ENXIO, N_("no such device or address")},
    {EFAULT, N_("bad address")},
    {ENOSYS, N_("the file system or the system does not support this operation")},
#if defined(EOPNOTSUPP) && (!defined(ENOTSUP) || EOPNOTSUPP != ENOTSUP)
    {EOPNOTSUPP, N_("the file system does not support this operation")},
#endif
#ifdef ENOTSUP
    {ENOTSUP, N_("the file system does not support this operation")},
#endif
    {EILSEQ,
     N_("the name is no valid text (bytes that are not UTF-8, or a lone UTF-16 surrogate)")},
#ifdef ETIMEDOUT
    {ETIMEDOUT, N_("timed out waiting for an answer (a network drive?)")},
#endif
#ifdef ENOTCONN
    {ENOTCONN, N_("the connection to the file system was lost")},
#endif
#ifdef ENOMEDIUM
    {ENOMEDIUM, N_("no medium in the drive")},
#endif
    {EDEADLK, N_("a deadlock was avoided")},
    {ENOLCK, N_("no lock available")},
    {ERANGE, N_("result out of range")},
};

} // namespace

std::string Reason(int error) {
    if (error == kBadNameError) {
        return std::string(_("the system takes no such name or path (a wildcard * or ?, or a "
                             "character or form Windows does not allow in a name)"));
    }
    // The number shown is the one SystemErrorCode gives, not the raw `error`.
    if (IsSystemError(error)) {
        return Format(_("unknown system error no. %1"), {std::to_string(SystemErrorCode(error))});
    }
    // A linear search where the first match wins: EACCES gives "permission denied", and a value in
    // no row drops through to the numbered text below.
    for (const ReasonText& reason : kReasons) {
        if (reason.error == error) {
            return std::string(Translated(reason.text));
        }
    }
    return Format(_("unknown error no. %1"), {std::to_string(error)});
}

} // namespace plavun::cli
