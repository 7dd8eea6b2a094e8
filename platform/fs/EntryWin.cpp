// What an entry is and what its directory allows, on Windows: GetFileAttributesW, what
// a reparse point leads to through a handle of it, GetVolumeInformationW, and opens for
// the rights a rename needs, which the system grants or refuses by the access control
// lists as it does for the rename.

#include "fs/Entry.h"

#include "core/SystemError.h"
#include "core/Utf16.h"
#include "fs/Win32.h"

#include <winioctl.h> // FSCTL_GET_REPARSE_POINT

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace plavun::fs {

namespace {

EntryKind KindOfAttributes(DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return EntryKind::Link;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::Directory : EntryKind::File;
}

// Opens `path` (a directory, or any entry) for `access` without following a reparse
// point, sharing it with everyone; 0 when the system grants it, else an errno.
int OpenFor(const std::string& path, DWORD access) {
    const std::optional<std::wstring> wide = win::ExtendedPath(path);
    if (!wide) {
        return EINVAL;
    }
    const HANDLE handle = CreateFileW(
        wide->c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return LastWin32Errno();
    }
    CloseHandle(handle);
    return 0;
}

} // namespace

Result<EntryStatus> Probe(const std::string& path, Links links) {
    if (path.empty()) {
        return ErrnoFailure(ENOENT);
    }
    const std::optional<std::wstring> wide = win::ExtendedPath(path);
    if (!wide) {
        return ErrnoFailure(EINVAL);
    }
    DWORD attributes = GetFileAttributesW(wide->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return Win32Failure(GetLastError());
    }
    if (links == Links::Follow && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // A link or junction: what it leads to.
        const HANDLE target =
            CreateFileW(wide->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (target == INVALID_HANDLE_VALUE) {
            return Win32Failure(GetLastError());
        }
        BY_HANDLE_FILE_INFORMATION info{};
        const BOOL got = GetFileInformationByHandle(target, &info);
        const DWORD error = GetLastError();
        CloseHandle(target);
        if (got == 0) {
            return Win32Failure(error);
        }
        attributes = info.dwFileAttributes;
    }
    EntryStatus status;
    status.Kind = KindOfAttributes(attributes);
    return status;
}

DirectoryProbe ProbeDirectory(const std::string& path) {
    DirectoryProbe probe;
    const std::optional<std::wstring> wide = win::ExtendedPath(path);
    if (!wide) {
        probe.WriteError = EINVAL;
        return probe;
    }
    // The volume: its serial number tells volumes apart, its flags a read-only one, and
    // it gives the longest component in UTF-16 units. (Its case-sensitivity flag is not
    // taken: NTFS sets FILE_CASE_SENSITIVE_SEARCH, yet the Win32 calls compare names
    // without case.)
    std::wstring volume(std::max<std::size_t>(wide->size(), MAX_PATH) + 2, L'\0');
    if (GetVolumePathNameW(wide->c_str(), volume.data(), static_cast<DWORD>(volume.size()))) {
        volume.resize(volume.find(L'\0'));
        DWORD serial = 0;
        DWORD maxComponent = 0;
        DWORD flags = 0;
        if (GetVolumeInformationW(volume.c_str(), nullptr, 0, &serial, &maxComponent, &flags,
                                  nullptr, 0)) {
            probe.Device = serial;
            probe.NameMax = static_cast<long>(maxComponent);
            probe.ReadOnly = (flags & FILE_READ_ONLY_VOLUME) != 0;
        }
    }
    // Whether the user may add entries to the directory: it is opened for adding files
    // and subdirectories. The read-only attribute of a directory refuses nothing on
    // Windows (Explorer uses it to mark special folders), so it is not looked at.
    probe.WriteError = OpenFor(path, FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY);
    // The Win32 calls compare names without case on every volume.
    probe.Case = NameCase::Insensitive;
    return probe;
}

namespace {

// REPARSE_DATA_BUFFER, which only the driver kit's headers declare: its header, then
// for a symbolic link and a junction (a mount point) where the names lie in PathBuffer.
struct ReparseHeader {
    ULONG Tag;
    USHORT DataLength;
    USHORT Reserved;
};
struct ReparseNames {
    USHORT SubstituteOffset;
    USHORT SubstituteLength;
    USHORT PrintOffset;
    USHORT PrintLength;
};
constexpr ULONG kSymbolicLinkTag = 0xA000000CUL; // IO_REPARSE_TAG_SYMLINK
constexpr ULONG kMountPointTag = 0xA0000003UL;   // IO_REPARSE_TAG_MOUNT_POINT

} // namespace

Result<std::string> ReadLink(const std::string& path) {
    const std::optional<std::wstring> wide = win::ExtendedPath(path);
    if (!wide) {
        return ErrnoFailure(EINVAL);
    }
    const HANDLE handle = CreateFileW(
        wide->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return Win32Failure(GetLastError());
    }
    // MAXIMUM_REPARSE_DATA_BUFFER_SIZE, 16 KiB, holds any.
    std::vector<unsigned char> buffer(16 * 1024);
    DWORD got = 0;
    const BOOL read = DeviceIoControl(handle, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(),
                                      static_cast<DWORD>(buffer.size()), &got, nullptr);
    const DWORD error = GetLastError();
    CloseHandle(handle);
    if (read == 0) {
        return error == ERROR_NOT_A_REPARSE_POINT ? ErrnoFailure(EINVAL) : Win32Failure(error);
    }
    ReparseHeader header{};
    if (got < sizeof header) {
        return ErrnoFailure(EINVAL);
    }
    std::memcpy(&header, buffer.data(), sizeof header);
    // The names follow a symbolic link's flags (one ULONG more than a junction has).
    std::size_t names = sizeof header;
    if (header.Tag == kSymbolicLinkTag) {
        names += sizeof(ReparseNames) + sizeof(ULONG);
    } else if (header.Tag == kMountPointTag) {
        names += sizeof(ReparseNames);
    } else {
        return ErrnoFailure(EINVAL);
    }
    ReparseNames offsets{};
    if (got < names) {
        return ErrnoFailure(EINVAL);
    }
    std::memcpy(&offsets, buffer.data() + sizeof header, sizeof offsets);
    // The print name, or where a tool left it empty the substitute name without its
    // "\??\" prefix.
    const bool print = offsets.PrintLength != 0;
    const std::size_t from = names + (print ? offsets.PrintOffset : offsets.SubstituteOffset);
    const std::size_t length = print ? offsets.PrintLength : offsets.SubstituteLength;
    if (length == 0 || from + length > got) {
        return ErrnoFailure(EINVAL);
    }
    std::wstring name(length / sizeof(wchar_t), L'\0');
    std::memcpy(name.data(), buffer.data() + from, name.size() * sizeof(wchar_t));
    if (!print && name.starts_with(L"\\??\\")) {
        name.erase(0, 4);
    }
    std::optional<std::string> utf8 = utf16::Utf8FromWide(name);
    if (!utf8) {
        return ErrnoFailure(EILSEQ);
    }
    return *utf8;
}

bool MayMoveAway(const std::string& path, const EntryStatus&, const DirectoryProbe&) {
    // Moving an entry away takes the right to delete it (or to delete the directory's
    // children), which the system checks when it opens the entry for DELETE.
    const int error = OpenFor(path, DELETE);
    return error != EACCES && error != EPERM;
}

NameCase NameCaseOf(const std::string&, std::string_view) {
    return NameCase::Insensitive;
}

int ForEachName(const std::string& directory, const NameSink& name) {
    const std::optional<std::wstring> wide = win::ExtendedPath(directory);
    if (!wide) {
        return EINVAL;
    }
    const std::wstring pattern = win::Join(*wide, L"*");
    WIN32_FIND_DATAW data{};
    const HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_NO_MORE_FILES ? 0
                                                                           : ErrnoFromWin32(code);
    }
    int error = 0;
    for (;;) {
        const std::wstring_view entry = data.cFileName;
        if (entry != L"." && entry != L"..") {
            if (const std::optional<std::string> utf8 = utf16::Utf8FromWide(entry)) {
                name(*utf8, KindOfAttributes(data.dwFileAttributes));
            }
        }
        if (!FindNextFileW(find, &data)) {
            const DWORD code = GetLastError();
            error = code == ERROR_NO_MORE_FILES ? 0 : ErrnoFromWin32(code);
            break;
        }
    }
    FindClose(find);
    return error;
}

std::size_t NameLength(std::string_view name) {
    return utf16::Units(name);
}

} // namespace plavun::fs
