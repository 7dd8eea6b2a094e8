// Files read on POSIX systems: open, read and close.

#include "fs/InputFile.h"

#include "core/SystemError.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plavun::fs {

// Wraps one C library descriptor: Open yields an owned one, StandardInput a borrowed one, and
// Close acts on that difference. Successive reads continue from the descriptor's own position,
// which the size queries leave alone.
Result<InputFile> InputFile::Open(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return ErrnoFailure(errno);
    }
    return InputFile(fd, true);
}

InputFile InputFile::StandardInput() {
    return InputFile(STDIN_FILENO, false);
}

// Clearing both fields makes a second call do nothing, so a moved-from object can be destroyed.
void InputFile::Close() {
    if (owned_ && fd_ >= 0) {
        close(fd_);
    }
    fd_ = -1;
    owned_ = false;
}

// False also when fstat fails or for a pipe, so a reader must still count its bytes. A size equal
// to the limit passes.
bool InputFile::LargerThan(std::size_t limit) const {
    struct stat st {};
    return fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) &&
           static_cast<unsigned long long>(st.st_size) > limit;
}

std::size_t InputFile::SizeHint() const {
    struct stat st {};
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        static_cast<unsigned long long>(st.st_size) > SIZE_MAX) {
        return 0;
    }
    return static_cast<std::size_t>(st.st_size);
}

Result<std::size_t> InputFile::Read(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = read(fd_, buffer, size);
        if (got >= 0) {
            // May be less than asked; only 0 means the end.
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            return ErrnoFailure(errno);
        }
    }
}

} // namespace plavun::fs
