// Files read on Windows: the C library's _wopen (by the UTF-16 name, in binary mode),
// _read and _close.

#include "fs/InputFile.h"

#include "core/SystemError.h"
#include "win32/Wide.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <io.h>
#include <optional>
#include <sys/stat.h>

namespace plavun::fs {

// Does the reading through the C runtime's integer descriptors, so failures come back as errno
// values. Open makes an owned descriptor, StandardInput borrows descriptor 0, and Close releases
// only an owned one. Read continues where the last call stopped.
Result<InputFile> InputFile::Open(const std::string& path) {
    const std::optional<std::wstring> wide = utf16::WideFromUtf8(path);
    // A name that does not convert fails here, before any call that would set errno.
    if (!wide) {
        return ErrnoFailure(EINVAL);
    }
    const int fd = _wopen(wide->c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        return ErrnoFailure(errno);
    }
    return InputFile(fd, true);
}

InputFile InputFile::StandardInput() {
    return InputFile(0, false);
}

void InputFile::Close() {
    if (owned_ && fd_ >= 0) {
        _close(fd_);
    }
    fd_ = -1;
    owned_ = false;
}

bool InputFile::LargerThan(std::size_t limit) const {
    struct _stat64 st {};
    return _fstat64(fd_, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG &&
           static_cast<unsigned long long>(st.st_size) > limit;
}

std::size_t InputFile::SizeHint() const {
    struct _stat64 st {};
    // With a 32-bit size_t, a 5 GiB file gives 0 here, where the cast below would cut it to 1 GiB.
    if (_fstat64(fd_, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG || st.st_size < 0 ||
        static_cast<unsigned long long>(st.st_size) > SIZE_MAX) {
        return 0;
    }
    return static_cast<std::size_t>(st.st_size);
}

Result<std::size_t> InputFile::Read(char* buffer, std::size_t size) {
    // _read returns an int, so one call asks for at most INT_MAX bytes: 3000000000 becomes
    // 2147483647, and the caller gets the rest by reading again.
    const unsigned ask = size < INT_MAX ? static_cast<unsigned>(size) : INT_MAX;
    for (;;) {
        const int got = _read(fd_, buffer, ask);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            return ErrnoFailure(errno);
        }
    }
}

} // namespace plavun::fs
