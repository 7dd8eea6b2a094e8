// What an entry is and what its directory allows, on POSIX and Linux calls: statx,
// fstatvfs, faccessat and fpathconf, relative to descriptors opened along a path that
// is too long for one call.

#include "fs/Entry.h"

#include "core/SystemError.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace plavun::fs {

namespace {

// Calls use(dirFd, name) for `path` and returns what it returns (0, or an errno): a
// path shorter than PATH_MAX as it is, a longer one with its leading directories
// opened piece by piece, each piece shorter than PATH_MAX. ENAMETOOLONG when a
// single name does not fit.
template <typename Use> int AtPath(const std::string& path, Use&& use) {
    if (path.size() < PATH_MAX) {
        return use(AT_FDCWD, path.c_str());
    }
    int dir = AT_FDCWD;
    std::size_t start = 0;
    int error = 0;
    while (error == 0 && path.size() - start >= PATH_MAX) {
        const std::size_t cut = path.rfind('/', start + PATH_MAX - 1);
        if (cut == std::string::npos || cut <= start) {
            error = ENAMETOOLONG;
            break;
        }
        const std::string piece = path.substr(start, cut - start);
        const int fd = openat(dir, piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            error = errno;
        }
        if (dir != AT_FDCWD) {
            close(dir);
        }
        dir = fd;
        start = cut + 1;
    }
    if (error == 0) {
        error = use(dir, path.c_str() + start);
    }
    if (dir >= 0 && dir != AT_FDCWD) {
        close(dir);
    }
    return error;
}

EntryKind KindOfMode(unsigned mode) {
    if (S_ISDIR(mode)) {
        return EntryKind::Directory;
    }
    if (S_ISREG(mode)) {
        return EntryKind::File;
    }
    if (S_ISLNK(mode)) {
        return EntryKind::Link;
    }
    return EntryKind::Other;
}

} // namespace

Result<EntryStatus> Probe(const std::string& path, Links links) {
    if (path.empty()) {
        return ErrnoFailure(ENOENT);
    }
    const int flags = links == Links::Own ? AT_SYMLINK_NOFOLLOW : 0;
    struct statx stx {};
    const int error = AtPath(path, [&](int dir, const char* name) {
        return statx(dir, name, flags, STATX_TYPE | STATX_MODE | STATX_UID, &stx) == 0 ? 0 : errno;
    });
    if (error != 0) {
        return ErrnoFailure(error);
    }
    EntryStatus status;
    status.Kind = KindOfMode(stx.stx_mode);
    status.Owner = stx.stx_uid;
    status.MountRoot = (stx.stx_attributes & stx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0;
    return status;
}

DirectoryProbe ProbeDirectory(const std::string& path) {
    DirectoryProbe probe;
    probe.WriteError = AtPath(path, [&probe](int dir, const char* name) {
        const int fd = openat(dir, name, O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            return errno;
        }
        struct statvfs vfs {};
        probe.ReadOnly = fstatvfs(fd, &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
        struct stat st {};
        if (fstat(fd, &st) == 0) {
            probe.Device = st.st_dev;
            probe.Owner = st.st_uid;
            probe.Sticky = (st.st_mode & S_ISVTX) != 0;
        }
        probe.NameMax = fpathconf(fd, _PC_NAME_MAX);
        const int error = faccessat(fd, ".", W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
        close(fd);
        return error;
    });
    return probe;
}

bool MayMoveAway(const std::string&, const EntryStatus& entry, const DirectoryProbe& from) {
    // In a sticky directory only the entry's owner, the directory's or root may move it.
    const uid_t user = geteuid();
    return !from.Sticky || user == 0 || entry.Owner == user || from.Owner == user;
}

std::size_t NameLength(std::string_view name) {
    return name.size();
}

} // namespace plavun::fs
