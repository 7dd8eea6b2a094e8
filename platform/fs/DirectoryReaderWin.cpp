// The directory enumeration on Windows: FindFirstFileExW and FindNextFileW over
// "path\*" (basic information, large fetches), which give each entry's attributes,
// size and last-write time with its name, so nothing is asked of an entry on its own.

#include "fs/DirectoryOpen.h"
#include "fs/DirectoryReader.h"
#include "fs/Win32.h"

#include "core/SystemError.h"
#include "core/Utf16.h"

#include <cerrno>
#include <utility>

namespace plavun::fs {

DirectoryHandle& DirectoryHandle::operator=(DirectoryHandle&& other) noexcept {
    if (this != &other) {
        Close();
        path_ = std::move(other.path_);
        handle_ = other.handle_;
        valid_ = other.valid_;
        other.path_.clear();
        other.handle_ = nullptr;
        other.valid_ = false;
    }
    return *this;
}

bool DirectoryHandle::Valid() const {
    return valid_;
}

void DirectoryHandle::Close() {
    if (handle_ != nullptr) {
        CloseHandle(handle_);
        handle_ = nullptr;
    }
    path_.clear();
    path_.shrink_to_fit();
    valid_ = false;
}

namespace {

// Opens the directory at `path` and holds it (FILE_SHARE_DELETE left out, see
// DirectoryReader.h). With `asItself` a reparse point is opened as itself and refused
// (ENOTDIR, as a symbolic link is by openat with O_DIRECTORY | O_NOFOLLOW); without,
// a junction or a directory symbolic link is followed.
DirectoryHandle Held(std::wstring path, bool asItself) {
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (asItself ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    const HANDLE handle =
        CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = LastWin32Errno();
        return DirectoryHandle();
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) {
        errno = LastWin32Errno();
        CloseHandle(handle);
        return DirectoryHandle();
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (asItself && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)) {
        CloseHandle(handle);
        errno = ENOTDIR;
        return DirectoryHandle();
    }
    return DirectoryHandle(std::move(path), handle);
}

// The path a handle leads to, with links resolved ("\\?\C:\..."); empty when the
// system cannot tell.
std::wstring FinalPath(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length + 1);
    }
}

} // namespace

DirectoryHandle OpenDirectory(const std::string& path) {
    std::optional<std::wstring> wide = win::ExtendedPath(path);
    if (!wide) {
        return DirectoryHandle();
    }
    DirectoryHandle root = Held(std::move(*wide), false);
    if (!root.Valid()) {
        return root;
    }
    // Below the chosen directory, paths go from where its links lead now, so that the
    // link itself changing later leads nowhere else.
    std::wstring final = FinalPath(root.NativeHandle());
    if (final.rfind(L"\\\\?\\", 0) != 0) {
        return root;
    }
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), root.NativeHandle(), GetCurrentProcess(), &copy, 0,
                         FALSE, DUPLICATE_SAME_ACCESS)) {
        return root;
    }
    return DirectoryHandle(std::move(final), copy);
}

DirectoryHandle OpenChildDirectory(const DirectoryHandle& parent, const char* name) {
    std::optional<std::wstring> wide = utf16::WideFromUtf8(name);
    if (!wide) {
        errno = EILSEQ;
        return DirectoryHandle();
    }
    if (wide->empty() || *wide == L"." || *wide == L".." ||
        wide->find_first_of(L"\\/") != std::wstring::npos) {
        errno = EINVAL;
        return DirectoryHandle();
    }
    return Held(win::Join(parent.WidePath(), *wide), true);
}

DirectoryHandle DuplicateDirectory(const DirectoryHandle& directory) {
    if (!directory.Valid()) {
        errno = EBADF;
        return DirectoryHandle();
    }
    if (directory.NativeHandle() == nullptr) {
        return DirectoryHandle(std::wstring(directory.WidePath()));
    }
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), directory.NativeHandle(), GetCurrentProcess(), &copy,
                         0, FALSE, DUPLICATE_SAME_ACCESS)) {
        errno = LastWin32Errno();
        return DirectoryHandle();
    }
    return DirectoryHandle(std::wstring(directory.WidePath()), copy);
}

bool IdentityOf(const DirectoryHandle& directory, DirectoryIdentity& identity) {
    HANDLE handle = directory.NativeHandle();
    const bool own = handle == nullptr;
    if (own) {
        handle = CreateFileW(directory.WidePath().c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            errno = LastWin32Errno();
            return false;
        }
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = GetFileInformationByHandle(handle, &info) != 0;
    if (own) {
        CloseHandle(handle);
    }
    if (!ok) {
        return false;
    }
    identity.Volume = info.dwVolumeSerialNumber;
    identity.File = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    return true;
}

bool DirectoryReader::Read(const DirectoryHandle& directory, DirectoryContents& out) {
    out.clear();
    error_ = 0;
    const std::wstring pattern = win::Join(directory.WidePath(), L"*");
    WIN32_FIND_DATAW data{};
    const HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_NO_MORE_FILES) {
            return true; // a root with nothing in it: no "." or ".." either
        }
        error_ = ErrnoFromWin32(code);
        return false;
    }
    for (;;) {
        const std::wstring_view name = data.cFileName;
        if (name != L"." && name != L"..") {
            const unsigned attributes = AttributesFromWin32(data.dwFileAttributes);
            if (Wanted(attributes)) {
                std::optional<std::string> utf8 = utf16::Utf8FromWide(name);
                if (utf8 && Excluded(*utf8)) {
                    // left out, as if not there
                } else if (utf8) {
                    const std::uint64_t size =
                        (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
                    const std::uint64_t written =
                        (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                        data.ftLastWriteTime.dwLowDateTime;
                    out.Add(*utf8, attributes, size, written, clock_.DateTime(written),
                            (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0);
                } else {
                    // No UTF-8 form: never mangled into one; the directory is reported
                    // as not read whole.
                    error_ = EILSEQ;
                }
            }
        }
        if (!FindNextFileW(find, &data)) {
            const DWORD code = GetLastError();
            if (code != ERROR_NO_MORE_FILES) {
                error_ = ErrnoFromWin32(code);
            }
            break;
        }
    }
    FindClose(find);
    return true;
}

} // namespace plavun::fs
