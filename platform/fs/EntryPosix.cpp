// What an entry is and what its directory allows, on POSIX and Linux calls: statx,
// fstatvfs, faccessat and fpathconf, fstatfs and the FS_IOC_GETFLAGS ioctl, relative to
// descriptors opened along a path that is too long for one call.

#include "fs/Entry.h"

#include "core/SystemError.h"
#include "fs/SysCalls.h"

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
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

// The file systems (statfs's f_type) whose names never differ by case alone, those that
// decide it directory by directory (the casefold attribute), and those whose names always
// do. Any other does not say: most do, but one that passes names on to another system
// (NFS, SMB through FUSE, 9p, virtiofs) or has a setting of its own (ZFS) may not.
constexpr unsigned long kInsensitiveTypes[] = {
    0x4d44,     // vfat, msdos
    0x2011BAB0, // exFAT
    0x5346544e, // ntfs
    0x7366746e, // ntfs3
    0xFF534D42, // cifs
    0xFE534D42, // smb2 (smb3)
    0x517B,     // smbfs
    0x482b,     // HFS+
    0x4244,     // HFS
    0x9660,     // ISO 9660
};
constexpr unsigned long kCasefoldTypes[] = {
    0xEF53,     // ext2, ext3, ext4
    0xF2F52010, // f2fs
    0x01021994, // tmpfs
    0xca451a4e, // bcachefs
};
constexpr unsigned long kSensitiveTypes[] = {
    0x9123683E, // btrfs
    0x58465342, // xfs
    0x3434,     // nilfs
    0x52654973, // reiserfs
    0x794c7630, // overlay (its layers refuse casefolding)
    0x858458f6, // ramfs
};

template <std::size_t N> bool OneOf(unsigned long type, const unsigned long (&types)[N]) {
    for (const unsigned long t : types) {
        if (t == type) {
            return true;
        }
    }
    return false;
}

// The name case of the open directory `fd` (O_PATH will do).
NameCase NameCaseOfDirectory(int fd) {
    struct statfs fs {};
    if (Sys().FStatFs(fd, &fs) != 0) {
        return NameCase::Unknown;
    }
    const auto type = static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFUL;
    if (OneOf(type, kInsensitiveTypes)) {
        return NameCase::Insensitive;
    }
    if (OneOf(type, kSensitiveTypes)) {
        return NameCase::Sensitive;
    }
    if (!OneOf(type, kCasefoldTypes)) {
        return NameCase::Unknown;
    }
    // The attribute is read through a descriptor opened for reading.
    const int dir = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        return NameCase::Unknown;
    }
    int flags = 0;
    const bool got = ioctl(dir, FS_IOC_GETFLAGS, &flags) == 0;
    close(dir);
    if (!got) {
        // ENOTTY: the file system keeps no attributes at all, so no casefolding either.
        return errno == ENOTTY ? NameCase::Sensitive : NameCase::Unknown;
    }
    return (static_cast<unsigned>(flags) & FS_CASEFOLD_FL) != 0 ? NameCase::Insensitive
                                                                : NameCase::Sensitive;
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
        probe.Case = NameCaseOfDirectory(fd);
        const int error = faccessat(fd, ".", W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
        close(fd);
        return error;
    });
    return probe;
}

Result<std::string> ReadLink(const std::string& path) {
    std::string target;
    const int error = AtPath(path, [&](int dir, const char* name) {
        // A buffer as large as the link says its target is, and larger while it grows.
        for (std::size_t size = 256;; size *= 2) {
            target.resize(size);
            const ssize_t got = readlinkat(dir, name, target.data(), size);
            if (got < 0) {
                return errno;
            }
            if (static_cast<std::size_t>(got) < size) {
                target.resize(static_cast<std::size_t>(got));
                return 0;
            }
        }
    });
    if (error != 0) {
        return ErrnoFailure(error);
    }
    return target;
}

bool MayMoveAway(const std::string&, const EntryStatus& entry, const DirectoryProbe& from) {
    // In a sticky directory only the entry's owner, the directory's or root may move it.
    if (!from.Sticky) {
        return true;
    }
    const uid_t user = geteuid();
    return user == 0 || entry.Owner == user || from.Owner == user;
}

NameCase NameCaseOf(const std::string& directory, std::string_view name) {
    std::string other(name);
    bool changed = false;
    for (char& c : other) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            c = static_cast<char>(c ^ 0x20);
            changed = true;
        }
    }
    if (!changed || name.find('/') != std::string_view::npos) {
        return NameCase::Unknown;
    }
    NameCase found = NameCase::Unknown;
    AtPath(directory, [&](int dir, const char* path) {
        const int fd = openat(dir, path, O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            return errno;
        }
        struct stat entry {};
        struct stat variant {};
        if (fstatat(fd, std::string(name).c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
            if (fstatat(fd, other.c_str(), &variant, AT_SYMLINK_NOFOLLOW) == 0) {
                found = variant.st_dev == entry.st_dev && variant.st_ino == entry.st_ino
                            ? NameCase::Insensitive
                            : NameCase::Sensitive;
            } else if (errno == ENOENT) {
                found = NameCase::Sensitive;
            }
        }
        close(fd);
        return 0;
    });
    return found;
}

int ForEachName(const std::string& directory, const NameSink& name) {
    return AtPath(directory, [&](int dir, const char* path) {
        const int fd = openat(dir, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            return errno;
        }
        DIR* stream = fdopendir(fd);
        if (stream == nullptr) {
            const int error = errno;
            close(fd);
            return error;
        }
        int error = 0;
        for (;;) {
            errno = 0;
            const dirent* entry = readdir(stream);
            if (entry == nullptr) {
                error = errno;
                break;
            }
            const std::string_view entryName = entry->d_name;
            if (entryName == "." || entryName == "..") {
                continue;
            }
            std::optional<EntryKind> kind;
            switch (entry->d_type) {
            case DT_REG:
                kind = EntryKind::File;
                break;
            case DT_DIR:
                kind = EntryKind::Directory;
                break;
            case DT_LNK:
                kind = EntryKind::Link;
                break;
            case DT_UNKNOWN:
                break;
            default:
                kind = EntryKind::Other;
                break;
            }
            name(entryName, kind);
        }
        closedir(stream);
        return error;
    });
}

std::size_t NameLength(std::string_view name) {
    return name.size();
}

} // namespace plavun::fs
