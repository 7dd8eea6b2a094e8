/*
 * Puts journals on disk, with one half for POSIX and one for Windows, chosen at compile time
 * behind the same functions. CreateNew opens the file and hands the handle to a JournalFile, which
 * owns it until its destructor closes it; Write, SyncData and Sync share nothing but that handle.
 * CreateNew makes no directories, so MakeJournalDirectories has to come before it, and
 * SyncJournalDirectory is of use only once the file exists. The remaining functions keep no state
 * and give the default directory, a UTC time and the name of an error value.
 */
#include "rename/JournalFiles.h"

#include "core/Paths.h"
#include "core/SystemError.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include "core/Utf16.h"

#include "win32/Errors.h"
#include "win32/Wide.h"
#include "win32/Win32.h"
#include <algorithm>
#include <optional>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace plavun::rename {

namespace {

// Calls `make(prefix)` for each directory from the first below the root of
// `directory` down to `directory` itself; stops at the first failure.
template <class Make> int ForEachLevel(const std::string& directory, Make make) {
    const std::size_t root = paths::RootLength(directory);
    // Runs one past the last character, so that a path without a trailing separator still yields
    // its last level. With a root of length 1, "/a//b/" gives "/a" at 2 and "/a//b" at 5; 3 and 6
    // are skipped because a separator stands before them.
    for (std::size_t at = root; at <= directory.size(); ++at) {
        if (at == directory.size() || paths::IsSeparator(directory[at])) {
            // The test against the root comes first: it keeps the root itself from being made, and
            // at 0 in a relative path it prevents reading before the string.
            if (at > root && !paths::IsSeparator(directory[at - 1])) {
                if (const int error = make(directory.substr(0, at)); error != 0) {
                    return error;
                }
            }
        }
    }
    return 0;
}

} // namespace

#ifndef _WIN32

JournalFile::~JournalFile() {
    // Closing does not sync, and its result is dropped, so a caller that must know the data
    // reached the disk calls Sync first.
    close(native_);
}

Result<std::unique_ptr<JournalFile>> JournalFile::CreateNew(const std::string& path) {
    // O_EXCL refuses a symbolic link at the path too, even a dangling one. O_APPEND puts each
    // write at the current end, and 0600 keeps the recorded paths from other users.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_APPEND, 0600);
    if (fd < 0) {
        return ErrnoFailure(errno);
    }
    return std::unique_ptr<JournalFile>(new JournalFile(fd));
}

Result<void> JournalFile::Write(std::string_view bytes) {
    std::size_t written = 0;
    // write may take only part of the bytes: if it takes 40 of 100, the next turn offers the 60
    // from offset 40. An error after that leaves the first 40 in the file.
    while (written < bytes.size()) {
        const ssize_t n = write(native_, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            // A signal came before any byte was taken, so the same range is offered again.
            if (errno == EINTR) {
                continue;
            }
            return ErrnoFailure(errno);
        }
        written += static_cast<std::size_t>(n);
    }
    return {};
}

Result<void> JournalFile::SyncData() {
    // fdatasync leaves out metadata not needed to read the data back, such as the modification
    // time, but includes a changed file size.
    if (fdatasync(native_) != 0) {
        return ErrnoFailure(errno);
    }
    return {};
}

Result<void> JournalFile::Sync() {
    if (fsync(native_) != 0) {
        return ErrnoFailure(errno);
    }
    return {};
}

int MakeJournalDirectories(const std::string& directory) {
    return ForEachLevel(directory, [](const std::string& part) {
        // A level that exists already counts as made, so a half-present path is completed. Levels
        // made before a failure stay.
        return mkdir(part.c_str(), 0700) != 0 && errno != EEXIST ? errno : 0;
    });
}

void SyncJournalDirectory(const std::string& directory) {
    // Syncing a file need not save its name, which is kept in the directory.
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

std::string PlatformJournalDirectory() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative value is passed over like an unset or empty one, and HOME is tried instead.
    if (state != nullptr && state[0] == '/') {
        return std::string(state) + "/plavun";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return std::string(home) + "/.local/state/plavun";
    }
    return {};
}

std::tm UtcTimeOf(std::time_t time) {
    std::tm utc{};
    gmtime_r(&time, &utc);
    return utc;
}

std::string ErrnoNameOf(int error) {
    // Null for an unknown value, from which a std::string must not be built.
    const char* name = strerrorname_np(error);
    return name != nullptr ? std::string(name) : std::string();
}

#else // _WIN32

namespace {

HANDLE HandleOf(void* native) {
    return static_cast<HANDLE>(native);
}

} // namespace

JournalFile::~JournalFile() {
    CloseHandle(HandleOf(native_));
}

Result<std::unique_ptr<JournalFile>> JournalFile::CreateNew(const std::string& path) {
    const std::optional<std::wstring> wide = utf16::WideFromUtf8(path);
    if (!wide) {
        return ErrnoFailure(EINVAL);
    }
    // CREATE_NEW fails on an existing entry, whatever it is. Readers may look in while
    // the run goes on; the handle is not inherited.
    HANDLE file = CreateFileW(wide->c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileW reports failure with this value, not with null.
    if (file == INVALID_HANDLE_VALUE) {
        return Win32Failure(GetLastError());
    }
    return std::unique_ptr<JournalFile>(new JournalFile(file));
}

Result<void> JournalFile::Write(std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        // WriteFile counts in 32 bits, so the size is capped before the cast: 3 GiB goes out in
        // pieces of at most 1 GiB.
        const DWORD ask =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
        DWORD put = 0;
        if (WriteFile(HandleOf(native_), bytes.data() + written, ask, &put, nullptr) == 0) {
            return Win32Failure(GetLastError());
        }
        written += put;
    }
    return {};
}

Result<void> JournalFile::SyncData() {
    if (FlushFileBuffers(HandleOf(native_)) == 0) {
        return Win32Failure(GetLastError());
    }
    return {};
}

Result<void> JournalFile::Sync() {
    // FlushFileBuffers writes out the file's metadata as well as its data, so both kinds of sync
    // are the same call here.
    return SyncData();
}

int MakeJournalDirectories(const std::string& directory) {
    return ForEachLevel(directory, [](const std::string& part) {
        const std::optional<std::wstring> wide = utf16::WideFromUtf8(part);
        if (!wide) {
            return EINVAL;
        }
        if (CreateDirectoryW(wide->c_str(), nullptr) != 0) {
            return 0;
        }
        // Read straight after the failed call, since a later API call may overwrite it.
        const DWORD error = GetLastError();
        return error == ERROR_ALREADY_EXISTS ? 0 : ErrnoFromWin32(error);
    });
}

void SyncJournalDirectory(const std::string&) {}

namespace {

// An environment variable (UTF-8) when it holds an absolute path, else empty.
std::string AbsoluteFromEnvironment(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    if (value == nullptr) {
        return {};
    }
    // Text that cannot be converted becomes empty, and so counts as no usable value.
    std::string text = utf16::Utf8FromWide(value).value_or(std::string());
    return paths::IsAbsolute(text) ? text : std::string();
}

std::string Below(std::string directory, std::string_view name) {
    // `directory` must not be empty, which both callers check. "D:\" already ends in a separator
    // and gets no second one.
    if (!paths::IsSeparator(directory.back())) {
        directory.push_back(paths::kSeparator);
    }
    directory.append(name);
    return directory;
}

} // namespace

std::string PlatformJournalDirectory() {
    const std::string local = AbsoluteFromEnvironment(L"LOCALAPPDATA");
    if (!local.empty()) {
        return Below(local, "plavun");
    }
    // Where LOCALAPPDATA points on every Windows that sets it.
    const std::string profile = AbsoluteFromEnvironment(L"USERPROFILE");
    if (!profile.empty()) {
        return Below(profile, "AppData\\Local\\plavun");
    }
    return {};
}

std::tm UtcTimeOf(std::time_t time) {
    std::tm utc{};
    // The Windows gmtime_s takes the result first and the time second, the reverse of gmtime_r.
    gmtime_s(&utc, &time);
    return utc;
}

std::string ErrnoNameOf(int error) {
    struct Name {
        int Error;
        const char* Text;
    };
    // The errno values of the Windows C library that a journal's renames can meet.
    static constexpr Name kNames[] = {
        {EPERM, "EPERM"},     {ENOENT, "ENOENT"},
        {EINTR, "EINTR"},     {EIO, "EIO"},
        {ENXIO, "ENXIO"},     {EBADF, "EBADF"},
        {EAGAIN, "EAGAIN"},   {ENOMEM, "ENOMEM"},
        {EACCES, "EACCES"},   {EFAULT, "EFAULT"},
        {EBUSY, "EBUSY"},     {EEXIST, "EEXIST"},
        {EXDEV, "EXDEV"},     {ENODEV, "ENODEV"},
        {ENOTDIR, "ENOTDIR"}, {EISDIR, "EISDIR"},
        {EINVAL, "EINVAL"},   {ENFILE, "ENFILE"},
        {EMFILE, "EMFILE"},   {EFBIG, "EFBIG"},
        {ENOSPC, "ENOSPC"},   {EROFS, "EROFS"},
        {EMLINK, "EMLINK"},   {EPIPE, "EPIPE"},
        {ERANGE, "ERANGE"},   {ENAMETOOLONG, "ENAMETOOLONG"},
        {ENOSYS, "ENOSYS"},   {ENOTEMPTY, "ENOTEMPTY"},
        {EILSEQ, "EILSEQ"},
#ifdef ELOOP
        {ELOOP, "ELOOP"},
#endif
    };
    for (const Name& name : kNames) {
        if (name.Error == error) {
            return name.Text;
        }
    }
    // A value outside the table has no name here, even if the C library defines one.
    return {};
}

#endif

} // namespace plavun::rename
