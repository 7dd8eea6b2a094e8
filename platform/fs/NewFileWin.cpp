// A new file and its directories on Windows: CreateFileW(CREATE_NEW), WriteFile,
// FlushFileBuffers, CreateDirectoryW.

#include "fs/NewFile.h"

#include "core/Paths.h"
#include "core/SystemError.h"
#include "fs/Win32.h"

#include <algorithm>
#include <cerrno>
#include <optional>

namespace plavun::fs {

namespace {

HANDLE HandleOf(void* native) {
    return static_cast<HANDLE>(native);
}

} // namespace

NewFile::~NewFile() {
    CloseHandle(HandleOf(native_));
}

// A path that has no UTF-16 form gives EINVAL before the file system is touched.
Result<std::unique_ptr<NewFile>> NewFile::Create(const std::string& path) {
    const std::optional<std::wstring> wide = utf16::WideFromUtf8(path);
    if (!wide) {
        return ErrnoFailure(EINVAL);
    }
    // CREATE_NEW fails on an existing entry, whatever it is. Readers may look in while
    // the run goes on; the handle is not inherited.
    HANDLE file = CreateFileW(wide->c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileW signals failure with INVALID_HANDLE_VALUE, not with null, so a null test would
    // let a failure through.
    if (file == INVALID_HANDLE_VALUE) {
        return Win32Failure(GetLastError());
    }
    return std::unique_ptr<NewFile>(new NewFile(file));
}

// The handle is not opened for appending: its file position starts at 0 and moves on with each
// write, which keeps the bytes in call order.
Result<void> NewFile::Write(std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        // WriteFile counts in a 32-bit DWORD, so one call asks for at most 1 GiB: 2.5 GiB goes out
        // as 1, 1 and 0.5 when each call writes all it is asked to. The loop advances by what was
        // written, not by what was asked.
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

Result<void> NewFile::SyncData() {
    if (FlushFileBuffers(HandleOf(native_)) == 0) {
        return Win32Failure(GetLastError());
    }
    return {};
}

// FlushFileBuffers already writes out the file's metadata along with its data, so there is nothing
// to add here.
Result<void> NewFile::Sync() {
    return SyncData();
}

int MakeDirectories(const std::string& directory) {
    int error = 0;
    paths::ForEachLevel(directory, [&error](std::string_view level) {
        const std::optional<std::wstring> wide = utf16::WideFromUtf8(level);
        if (!wide) {
            error = EINVAL;
        } else if (CreateDirectoryW(wide->c_str(), nullptr) == 0) {
            const DWORD code = GetLastError();
            // A level that already exists is no failure; other codes become errno values, and the
            // first one ends the walk.
            error = code == ERROR_ALREADY_EXISTS ? 0 : ErrnoFromWin32(code);
        }
        return error == 0;
    });
    return error;
}

void SyncDirectory(const std::string&) {}

} // namespace plavun::fs
