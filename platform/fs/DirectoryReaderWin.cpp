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
        path_ = std::move(other.path_);
        valid_ = other.valid_;
        other.path_.clear();
        other.valid_ = false;
    }
    return *this;
}

bool DirectoryHandle::Valid() const {
    return valid_;
}

void DirectoryHandle::Close() {
    path_.clear();
    path_.shrink_to_fit();
    valid_ = false;
}

namespace {

// The handle of a directory at `path`, checked with GetFileAttributesW; when
// `noReparse` is set a reparse point counts as no directory.
DirectoryHandle Checked(std::wstring path, bool noReparse) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        errno = win::LastErrno();
        return DirectoryHandle();
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (noReparse && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)) {
        errno = ENOTDIR;
        return DirectoryHandle();
    }
    return DirectoryHandle(std::move(path));
}

} // namespace

DirectoryHandle OpenDirectory(const std::string& path) {
    std::optional<std::wstring> wide = win::ExtendedPath(path);
    if (!wide) {
        return DirectoryHandle();
    }
    return Checked(std::move(*wide), false);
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
    return Checked(win::Join(parent.WidePath(), *wide), true);
}

DirectoryHandle DuplicateDirectory(const DirectoryHandle& directory) {
    if (!directory.Valid()) {
        errno = EBADF;
        return DirectoryHandle();
    }
    return DirectoryHandle(std::wstring(directory.WidePath()));
}

bool IdentityOf(const DirectoryHandle& directory, DirectoryIdentity& identity) {
    const HANDLE handle =
        CreateFileW(directory.WidePath().c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = win::LastErrno();
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    if (!ok) {
        return false;
    }
    identity.Volume = info.dwVolumeSerialNumber;
    identity.File = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    return true;
}

DirectoryReader::DirectoryReader(const std::vector<unsigned>& masks) {
    for (const unsigned mask : masks) {
        if (maskCount_ < std::size(masks_)) {
            masks_[maskCount_++] = mask;
        }
    }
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
                if (std::optional<std::string> utf8 = utf16::Utf8FromWide(name)) {
                    const std::uint64_t size =
                        (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
                    const std::uint64_t written =
                        (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                        data.ftLastWriteTime.dwLowDateTime;
                    out.AddWithFileTime(*utf8, attributes, size, written);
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
