// Stand-in for the Windows directory enumeration: getdents64 on a descriptor opened
// with openat, and fstatat relative to it for each entry.

#include "fs/DirectoryReader.h"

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

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.Release();
    }
    return *this;
}

void UniqueFd::Close() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

UniqueFd OpenDirectory(const std::string& path) {
    return UniqueFd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

namespace {
OpenSubdirectoryHook& Hook() {
    static OpenSubdirectoryHook hook;
    return hook;
}
} // namespace

void SetOpenSubdirectoryHook(OpenSubdirectoryHook hook) {
    Hook() = std::move(hook);
}

UniqueFd OpenSubdirectory(int parentFd, const char* name) {
    if (const OpenSubdirectoryHook& hook = Hook()) {
        if (const int refused = hook(parentFd, name); refused != 0) {
            errno = refused;
            return UniqueFd();
        }
    }
    return UniqueFd(openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

void DirectoryContents::Add(std::string_view name, unsigned attributes, std::uint64_t size,
                            std::int64_t writeSeconds) {
    DirEntry e;
    e.Size = size;
    e.WriteSeconds = writeSeconds;
    e.NameOffset = names_.size();
    e.NameLength = static_cast<std::uint16_t>(name.size());
    e.Attributes = static_cast<std::uint8_t>(attributes);
    names_.insert(names_.end(), name.begin(), name.end());
    names_.push_back('\0');
    entries_.push_back(e);
}

DirectoryReader::DirectoryReader(std::initializer_list<unsigned> masks)
    : DirectoryReader(std::vector<unsigned>(masks)) {}

DirectoryReader::DirectoryReader(const std::vector<unsigned>& masks)
    : buffer_(new char[kBufferSize]) {
    for (const unsigned mask : masks) {
        if (maskCount_ < std::size(masks_)) {
            masks_[maskCount_++] = mask;
        }
    }
}

bool DirectoryReader::Wanted(unsigned attributes) const {
    for (std::size_t i = 0; i < maskCount_; ++i) {
        if (Delivered(attributes, masks_[i])) {
            return true;
        }
    }
    return false;
}

bool DirectoryReader::Read(int dirFd, DirectoryContents& out) {
    out.clear();
    error_ = 0;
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
            unsigned attributes = 0;
            if (AttributesFromType(d->d_type, nameView, attributes) && !Wanted(attributes)) {
                continue;
            }
            struct stat st {};
            if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                continue;
            }
            attributes = AttributesOf(st.st_mode, nameView);
            if (!Wanted(attributes)) {
                continue;
            }
            out.Add(nameView, attributes, static_cast<std::uint64_t>(st.st_size),
                    static_cast<std::int64_t>(st.st_mtim.tv_sec));
        }
    }
}

} // namespace plavun::fs
