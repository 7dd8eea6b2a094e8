#include "cli/PathList.h"

#include "cli/Reasons.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>

#ifdef _WIN32
#include "win32/Wide.h"

#include <io.h>
#else
#include <unistd.h>
#endif

namespace plavun::cli {

namespace {

// A file read with the C library's descriptors: on Windows opened by its UTF-16 name
// and in binary mode (a ^Z is a byte like any other), standard input switched to
// binary mode by main.
constexpr int kStandardInput = 0;

int OpenForReading(const std::string& name) {
#ifdef _WIN32
    const std::optional<std::wstring> wide = utf16::WideFromUtf8(name);
    if (!wide) {
        errno = EINVAL;
        return -1;
    }
    return _wopen(wide->c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
#else
    return open(name.c_str(), O_RDONLY | O_CLOEXEC);
#endif
}

// read(2): the bytes read, 0 at the end, -1 with errno set.
long ReadSome(int fd, char* buffer, std::size_t size) {
#ifdef _WIN32
    return _read(fd, buffer, static_cast<unsigned>(size));
#else
    return static_cast<long>(read(fd, buffer, size));
#endif
}

void Close(int fd) {
#ifdef _WIN32
    _close(fd);
#else
    close(fd);
#endif
}

} // namespace

std::vector<std::string> SplitPathList(std::string_view bytes, bool nul) {
    const char separator = nul || bytes.find('\0') != std::string_view::npos ? '\0' : '\n';
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find(separator, start);
        if (end == std::string_view::npos) {
            end = bytes.size();
        }
        if (end > start) {
            paths.emplace_back(bytes.substr(start, end - start));
        }
        start = end + 1;
    }
    return paths;
}

bool ReadWholeFile(const std::string& name, std::string& contents, std::string& error) {
    const bool standardInput = name == "-";
    const int fd = standardInput ? kStandardInput : OpenForReading(name);
    if (fd < 0) {
        error = SlovakReason(errno);
        return false;
    }
    contents.clear();
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        const long got = ReadSome(fd, buffer, sizeof buffer);
        if (got > 0) {
            contents.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            error = SlovakReason(errno);
            ok = false;
            break;
        }
    }
    if (!standardInput) {
        Close(fd);
    }
    return ok;
}

} // namespace plavun::cli

namespace plavun::cli {

ReadStatus ReadBoundedFile(const std::string& name, std::size_t limit, std::string& contents,
                           int& error) {
    const bool standardInput = name == "-";
    const int fd = standardInput ? kStandardInput : OpenForReading(name);
    if (fd < 0) {
        error = errno;
        return ReadStatus::Failed;
    }
    contents.clear();
    char buffer[1 << 16];
    ReadStatus status = ReadStatus::Ok;
    for (;;) {
        // Never asks for more than one byte past the limit.
        const std::size_t room = limit + 1 - contents.size();
        const long got = ReadSome(fd, buffer, room < sizeof buffer ? room : sizeof buffer);
        if (got > 0) {
            contents.append(buffer, static_cast<std::size_t>(got));
            if (contents.size() > limit) {
                status = ReadStatus::TooLarge;
                break;
            }
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            error = errno;
            status = ReadStatus::Failed;
            break;
        }
    }
    if (!standardInput) {
        Close(fd);
    }
    return status;
}

std::size_t FirstPathLongerThan(const std::vector<std::string>& paths, std::size_t longest) {
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (paths[i].size() > longest) {
            return i;
        }
    }
    return paths.size();
}

} // namespace plavun::cli
