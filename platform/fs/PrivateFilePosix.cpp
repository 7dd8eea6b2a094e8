// A private file on POSIX systems (PrivateFile.h).

#include "fs/PrivateFile.h"

#include "core/SystemError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plavun::fs {

namespace {

// On false, errno still holds the failure of write, which CreatePrivateFile reads.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void SyncDirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // The directory part of the path: "key" gives ".", "/key" gives "/", and "/a/b/key" gives
    // "/a/b".
    const std::string directory =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

} // namespace

Result<void> CreatePrivateFile(const std::string& path, std::string_view bytes) {
    // The temporary name is in the same directory as the final one because link cannot cross file
    // systems.
    const std::string temporary = path + ".new-" + std::to_string(getpid());
    unlink(temporary.c_str()); // left by a run of this same process number that was killed
    const int fd =
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return ErrnoFailure(errno);
    }
    int error = 0;
    // The bytes are synced before the file gets its name, so the name never stands for a
    // half-written file. errno is saved at once, since close and unlink may change it.
    if (!WriteAll(fd, bytes) || fsync(fd) != 0) {
        error = errno;
    }
    close(fd);
    if (error == 0 && link(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
    }
    // This runs on success too: the file then lives on under its final name, and only the extra
    // link goes.
    unlink(temporary.c_str());
    if (error != 0) {
        return ErrnoFailure(error);
    }
    SyncDirectoryOf(path);
    return {};
}

Result<std::string> ReadPrivateFile(const std::string& path, std::size_t limit) {
    // O_NONBLOCK keeps open from waiting on a FIFO, which the check below then refuses; O_NOFOLLOW
    // turns a symbolic link into ELOOP, reported as EPERM.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return ErrnoFailure(errno == ELOOP ? EPERM : errno);
    }
    struct stat st {};
    // The checks use the open descriptor, so they hold for the very file that is read. Mode 0640
    // leaves 040 under the mask and is refused; 0600 leaves 0.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & 077) != 0) {
        close(fd);
        return ErrnoFailure(EPERM);
    }
    if (static_cast<unsigned long long>(st.st_size) > limit) {
        close(fd);
        return ErrnoFailure(EFBIG);
    }
    // The spare byte reveals a file that grew after fstat: with a limit of 32, reading a 33rd byte
    // ends in EFBIG.
    std::string contents(limit + 1, '\0');
    std::size_t got = 0;
    while (got <= limit) {
        const ssize_t n = read(fd, contents.data() + got, contents.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            const int error = errno;
            close(fd);
            return ErrnoFailure(error);
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    close(fd);
    if (got > limit) {
        return ErrnoFailure(EFBIG);
    }
    contents.resize(got);
    return contents;
}

} // namespace plavun::fs
