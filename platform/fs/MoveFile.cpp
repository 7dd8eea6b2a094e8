// Stand-in for the Windows move-file operation: a rename that never replaces an
// existing entry, through renameat2 with RENAME_NOREPLACE where the file system
// takes the flag, and a hard link or a checked rename where it does not.

#include "MoveFallback.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace plavun::fs {

namespace {

int RenameNoReplace(const char* oldPath, const char* newPath) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 28))
    return renameat2(AT_FDCWD, oldPath, AT_FDCWD, newPath, RENAME_NOREPLACE);
#else
    return static_cast<int>(
        syscall(SYS_renameat2, AT_FDCWD, oldPath, AT_FDCWD, newPath, RENAME_NOREPLACE));
#endif
}

bool FlagRefused(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// The file system keeps no second names (or will not give this file one).
bool LinkRefused(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

RenameResult Success() {
    return {true, 0, {}};
}

} // namespace

RenameResult RenameFailure(int error) {
    char buffer[256];
    // The GNU strerror_r returns the text, which need not be in the buffer.
    const char* text = strerror_r(error, buffer, sizeof buffer);
    return {false, error, text};
}

RenameResult MoveByCheckedRename(const std::string& oldPath, const std::string& newPath) {
    struct stat st {};
    if (lstat(newPath.c_str(), &st) == 0) {
        return RenameFailure(EEXIST);
    }
    if (rename(oldPath.c_str(), newPath.c_str()) != 0) {
        return RenameFailure(errno);
    }
    return Success();
}

RenameResult MoveByLink(const std::string& oldPath, const std::string& newPath) {
    if (linkat(AT_FDCWD, oldPath.c_str(), AT_FDCWD, newPath.c_str(), 0) != 0) {
        return RenameFailure(errno);
    }
    if (unlink(oldPath.c_str()) != 0) {
        const int error = errno;
        unlink(newPath.c_str());
        return RenameFailure(error);
    }
    return Success();
}

RenameResult MoveFile(const std::string& oldPath, const std::string& newPath) {
    if (oldPath == newPath) {
        struct stat st {};
        return lstat(oldPath.c_str(), &st) == 0 ? Success() : RenameFailure(errno);
    }
    if (RenameNoReplace(oldPath.c_str(), newPath.c_str()) == 0) {
        return Success();
    }
    const int error = errno;
    if (!FlagRefused(error)) {
        return RenameFailure(error);
    }
    struct stat st {};
    if (lstat(oldPath.c_str(), &st) != 0) {
        return RenameFailure(errno);
    }
    if (!S_ISDIR(st.st_mode)) {
        RenameResult linked = MoveByLink(oldPath, newPath);
        if (linked.Ok || !LinkRefused(linked.Error)) {
            return linked;
        }
    }
    return MoveByCheckedRename(oldPath, newPath);
}

} // namespace plavun::fs
