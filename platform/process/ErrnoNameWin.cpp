// The names of errno values on Windows, whose C library has no call for them: those
// a rename, a journal or a directory read can meet.

#include "process/ErrnoName.h"

#include <cerrno>

namespace plavun::process {

std::string ErrnoName(int error) {
    struct Name {
        int Error;
        const char* Text;
    };
    static constexpr Name kNames[] = {
        {EPERM, "EPERM"},     {ENOENT, "ENOENT"},
        {EINTR, "EINTR"},     {EIO, "EIO"},
        {ENXIO, "ENXIO"},     {EBADF, "EBADF"},
        {EAGAIN, "EAGAIN"},   {ENOMEM, "ENOMEM"},
        {EACCES, "EACCES"},   {EFAULT, "EFAULT"},
        {EBUSY, "EBUSY"},     {EEXIST, "EEXIST"},
        {EXDEV, "EXDEV"},     {ENODEV, "ENODEV"},
        {ENOTDIR, "ENOTDIR"}, {EISDIR, "EISDIR"},
        {EINVAL, "EINVAL"},   {ENFILE, "ENFILE"},
        {EMFILE, "EMFILE"},   {EFBIG, "EFBIG"},
        {ENOSPC, "ENOSPC"},   {EROFS, "EROFS"},
        {EMLINK, "EMLINK"},   {EPIPE, "EPIPE"},
        {ERANGE, "ERANGE"},   {ENAMETOOLONG, "ENAMETOOLONG"},
        {ENOSYS, "ENOSYS"},   {ENOTEMPTY, "ENOTEMPTY"},
        {EILSEQ, "EILSEQ"},   {ELOOP, "ELOOP"},
    };
    for (const Name& name : kNames) {
        if (name.Error == error) {
            return name.Text;
        }
    }
    return {};
}

} // namespace plavun::process
