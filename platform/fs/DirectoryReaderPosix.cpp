// Stand-in for the Windows directory enumeration: getdents64 on a descriptor opened
// with openat, and fstatat relative to it for each entry (through the system-call
// seam, so that a test can make it fail).

#include "fs/DirectoryOpen.h"
#include "fs/DirectoryReader.h"
#include "fs/SysCalls.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace plavun::fs {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

// The attributes of an entry as far as the directory's own type field tells them
// (not read-only, which needs the mode); false when the type is not known.
bool AttributesFromType(unsigned char type, std::string_view name, unsigned& attributes) {
    mode_t mode = 0;
    switch (type) {
    case DT_DIR:
        mode = S_IFDIR;
        break;
    case DT_REG:
        mode = S_IFREG;
        break;
    case DT_LNK:
        mode = S_IFLNK;
        break;
    case DT_FIFO:
        mode = S_IFIFO;
        break;
    case DT_SOCK:
        mode = S_IFSOCK;
        break;
    case DT_CHR:
        mode = S_IFCHR;
        break;
    case DT_BLK:
        mode = S_IFBLK;
        break;
    default:
        return false;
    }
    attributes = AttributesOf(mode | S_IWUSR, name);
    return true;
}

} // namespace

DirectoryHandle& DirectoryHandle::operator=(DirectoryHandle&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.Release();
    }
    return *this;
}

bool DirectoryHandle::Valid() const {
    return fd_ >= 0;
}

void DirectoryHandle::Close() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

DirectoryHandle OpenDirectory(const std::string& path) {
    return DirectoryHandle(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

DirectoryHandle OpenChildDirectory(const DirectoryHandle& parent, const char* name) {
    return DirectoryHandle(
        openat(parent.Fd(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

DirectoryHandle DuplicateDirectory(const DirectoryHandle& directory) {
    return DirectoryHandle(fcntl(directory.Fd(), F_DUPFD_CLOEXEC, 0));
}

bool IdentityOf(const DirectoryHandle& directory, DirectoryIdentity& identity) {
    struct stat st {};
    if (fstat(directory.Fd(), &st) != 0) {
        return false;
    }
    identity.Volume = static_cast<std::uint64_t>(st.st_dev);
    identity.File = static_cast<std::uint64_t>(st.st_ino);
    return true;
}

bool DirectoryReader::Read(const DirectoryHandle& directory, DirectoryContents& out) {
    out.clear();
    error_ = 0;
    const int dirFd = directory.Fd();
    if (!buffer_) {
        buffer_.reset(new char[kBufferSize]);
    }
    bool readSome = false;
    for (;;) {
        const ssize_t got = getdents64(dirFd, buffer_.get(), kBufferSize);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error_ = errno;
        }
        if (got <= 0) {
            return readSome || got == 0;
        }
        readSome = true;
        for (ssize_t at = 0; at < got;) {
            const auto* d = reinterpret_cast<const dirent64*>(buffer_.get() + at);
            at += d->d_reclen;
            const char* name = d->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
                continue;
            }
            const std::string_view nameView(name, std::strlen(name));
            if (Excluded(nameView)) {
                continue;
            }
            unsigned attributes = 0;
            if (AttributesFromType(d->d_type, nameView, attributes) && !Wanted(attributes)) {
                continue;
            }
            struct stat st {};
            if (Sys().FStatAt(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                // Gone meanwhile is as if never there; anything else (a directory that
                // may be read but not searched, an I/O error) is told.
                if (errno != ENOENT) {
                    out.AddUnexamined(nameView, errno);
                }
                continue;
            }
            attributes = AttributesOf(st.st_mode, nameView);
            if (!Wanted(attributes)) {
                continue;
            }
            const auto written = static_cast<WriteTime>(st.st_mtim.tv_sec);
            out.Add(nameView, attributes, static_cast<std::uint64_t>(st.st_size), written,
                    clock_.DateTime(written), S_ISLNK(st.st_mode));
        }
    }
}

} // namespace plavun::fs
