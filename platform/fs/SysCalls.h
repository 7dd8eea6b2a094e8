#pragma once
// The system calls the moves of the file-system layer are made of (and the look at a
// directory's file-system type), reached through one table of function pointers. On the normal path
// each entry is the system's own call (one indirect call more than calling it directly); a test
// puts its own functions in their place, through SysCallsOverride, to make the kernel refuse a flag
// or a hard link, or to run code of its own between two steps of a move.

#include <cstddef>
#include <sys/stat.h>
#include <sys/types.h>

struct open_how;
struct statfs;

namespace plavun::fs {

struct SysCalls {
    // renameat2(2); flags as RENAME_NOREPLACE.
    int (*RenameAt2)(int oldDir, const char* oldName, int newDir, const char* newName,
                     unsigned flags);
    // linkat(2).
    int (*LinkAt)(int oldDir, const char* oldName, int newDir, const char* newName, int flags);
    // unlinkat(2).
    int (*UnlinkAt)(int dir, const char* name, int flags);
    // openat(2).
    int (*OpenAt)(int dir, const char* name, int flags, mode_t mode);
    // openat2(2), -1 with ENOSYS where the kernel does not have it.
    int (*OpenAt2)(int dir, const char* name, const struct open_how* how, std::size_t size);
    // mkdirat(2).
    int (*MkdirAt)(int dir, const char* name, mode_t mode);
    // symlinkat(2) and readlinkat(2).
    int (*SymlinkAt)(const char* target, int dir, const char* name);
    ssize_t (*ReadLinkAt)(int dir, const char* name, char* buffer, std::size_t size);
    // fstatat(2) (AT_EMPTY_PATH with "" for the descriptor itself).
    int (*FStatAt)(int dir, const char* name, struct stat* st, int flags);
    // close(2).
    int (*Close)(int fd);
    // fsetxattr(2) and getxattr(2).
    int (*FSetXattr)(int fd, const char* attribute, const void* value, std::size_t size, int flags);
    ssize_t (*GetXattr)(const char* path, const char* attribute, void* value, std::size_t size);
    // setxattr(2) and removexattr(2), on a path (a descriptor opened as a path only is
    // reached through /proc/self/fd, as fsetxattr takes no such descriptor).
    int (*SetXattr)(const char* path, const char* attribute, const void* value, std::size_t size,
                    int flags);
    int (*RemoveXattr)(const char* path, const char* attribute);
    // fstatfs(2): the file system's type tells whether names differ by case (Entry.h).
    int (*FStatFs)(int fd, struct statfs* fs);
};

// The system's own calls.
const SysCalls& RealSysCalls();

namespace detail {
extern SysCalls activeSysCalls;
} // namespace detail

// The calls in use: the system's own unless a test has put others in.
inline const SysCalls& Sys() {
    return detail::activeSysCalls;
}

// Puts a table of calls in use for its lifetime (tests only; not for use while another
// thread moves entries). The table starts as the calls in use, so a test replaces only
// the entries it cares about and calls Saved() for the rest.
class SysCallsOverride {
public:
    SysCallsOverride() : saved_(detail::activeSysCalls) {}
    ~SysCallsOverride() { detail::activeSysCalls = saved_; }
    SysCallsOverride(const SysCallsOverride&) = delete;
    SysCallsOverride& operator=(const SysCallsOverride&) = delete;

    // The table in use; change its entries.
    SysCalls& Calls() { return detail::activeSysCalls; }
    // The calls that were in use before.
    const SysCalls& Saved() const { return saved_; }

private:
    SysCalls saved_;
};

} // namespace plavun::fs
