// A new file and its directories on POSIX systems: open(O_EXCL), write, fdatasync,
// mkdir.

#include "fs/NewFile.h"

#include "core/Paths.h"
#include "core/SystemError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plavun::fs {

// The result of close is dropped, so a caller that must know its bytes reached the disk calls
// SyncData or Sync first.
NewFile::~NewFile() {
    close(native_);
}

Result<std::unique_ptr<NewFile>> NewFile::Create(const std::string& path) {
    // O_EXCL makes open fail with EEXIST on any existing entry, even a dangling symbolic link;
    // O_APPEND puts each write at the end.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_APPEND, 0600);
    if (fd < 0) {
        return ErrnoFailure(errno);
    }
    return std::unique_ptr<NewFile>(new NewFile(fd));
}

Result<void> NewFile::Write(std::string_view bytes) {
    std::size_t written = 0;
    // write may take fewer bytes than asked: if it takes 4 of 10, the next call starts at offset 4
    // and asks for 6.
    while (written < bytes.size()) {
        const ssize_t n = write(native_, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return ErrnoFailure(errno);
        }
        written += static_cast<std::size_t>(n);
    }
    return {};
}

Result<void> NewFile::SyncData() {
    if (fdatasync(native_) != 0) {
        return ErrnoFailure(errno);
    }
    return {};
}

Result<void> NewFile::Sync() {
    if (fsync(native_) != 0) {
        return ErrnoFailure(errno);
    }
    return {};
}

int MakeDirectories(const std::string& directory) {
    int error = 0;
    paths::ForEachLevel(directory, [&error](std::string_view level) {
        const std::string part(level);
        // An existing level counts as success and keeps its mode. A real failure returns false, so
        // no later level resets the error to 0.
        error = mkdir(part.c_str(), 0700) != 0 && errno != EEXIST ? errno : 0;
        return error == 0;
    });
    return error;
}

void SyncDirectory(const std::string& directory) {
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

} // namespace plavun::fs
