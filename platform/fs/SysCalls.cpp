/*
 * Fills the table of system calls that Sys() hands out. The constant kReal keeps the system's own
 * calls, while activeSysCalls starts as a copy of it, so an override changes the copy alone.
 */
#include "fs/SysCalls.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace plavun::fs {

namespace {

int RealRenameAt2(int oldDir, const char* oldName, int newDir, const char* newName,
                  unsigned flags) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 28))
    return renameat2(oldDir, oldName, newDir, newName, flags);
#else
    return static_cast<int>(syscall(SYS_renameat2, oldDir, oldName, newDir, newName, flags));
#endif
}

// openat takes its mode as a variadic argument, so its address does not fit the table's
// four-argument pointer; this gives it a fixed signature.
int RealOpenAt(int dir, const char* name, int flags, mode_t mode) {
    return openat(dir, name, flags, mode);
}

int RealOpenAt2(int dir, const char* name, const struct open_how* how, std::size_t size) {
#ifdef SYS_openat2
    return static_cast<int>(syscall(SYS_openat2, dir, name, how, size));
#else
    (void)dir;
    (void)name;
    (void)how;
    (void)size;
    errno = ENOSYS;
    return -1;
#endif
}

// Matched to the fields of SysCalls by position: a new field needs its entry at the same place.
constexpr SysCalls kReal = {
    &RealRenameAt2, &linkat,    &unlinkat,   &RealOpenAt,  &RealOpenAt2,
    &mkdirat,       &symlinkat, &readlinkat, &fstatat,     &close,
    &fsetxattr,     &getxattr,  &setxattr,   &removexattr, &fstatfs,
};

} // namespace

const SysCalls& RealSysCalls() {
    return kReal;
}

namespace detail {
SysCalls activeSysCalls = kReal;
} // namespace detail

} // namespace plavun::fs
