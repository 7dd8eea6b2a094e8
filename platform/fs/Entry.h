#pragma once
// What an entry a path names is, and what its directory allows, asked of the file
// system without changing anything: the one way the program looks whether an entry is
// there, and the looks a dry run takes to foresee a rename's refusals.
//   POSIX:   statx (the link itself unless links are followed), statvfs, faccessat,
//            pathconf, readlinkat, on descriptors opened along the path: a path longer than
//            PATH_MAX is followed piece by piece, as the rename engine's mover follows
//            it; whether names differ by case: statfs's file-system type and the
//            casefold attribute (FS_IOC_GETFLAGS), or an entry looked up by another
//            case of its name.
//   Windows: GetFileAttributesW of the path made absolute with the "\\?\" prefix
//            (fs/WidePath.h), a reparse point followed by opening what it leads to;
//            GetVolumeInformationW; directories and entries opened for the rights a
//            rename needs; names never differ by case alone; a link's target from
//            FSCTL_GET_REPARSE_POINT.

#include "core/Result.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plavun::fs {

enum class EntryKind {
    File,
    Directory,
    Link,  // a symbolic link, or on Windows any reparse point (a junction...)
    Other, // a device, a FIFO, a socket
};

// Whether a link the path ends in is looked at itself or followed to what it leads to.
enum class Links { Own, Follow };

struct EntryStatus {
    EntryKind Kind = EntryKind::File;
    unsigned long Owner = 0; // the owner's user id (POSIX; 0 on Windows)
    bool MountRoot = false;  // a file system is mounted on it (POSIX; not told on Windows)
};

// What the entry `path` names is: ENOENT when there is none (an empty path names
// none), or the errno value of the failure to look.
Result<EntryStatus> Probe(const std::string& path, Links links = Links::Own);

// True when the entry a path names is there (a link itself, not what it leads to).
bool Exists(const std::string& path);

// What the symbolic link `path` holds, as it holds it: its bytes on POSIX systems
// (readlink); on Windows the path a symbolic link or a junction shows (its print name,
// as UTF-8). EINVAL when the entry is no such link, or the errno of the failure to read
// it.
Result<std::string> ReadLink(const std::string& path);

// Whether two names of a directory that differ only in the case of their letters name
// one entry (vfat, exFAT, NTFS, SMB shares, HFS+, ext4 and f2fs directories with
// casefolding, every directory on Windows) or two.
enum class NameCase {
    Sensitive,
    Insensitive,
    Unknown, // the file system does not say (NFS, FUSE, 9p...): NameCaseOf may tell
};

// What a directory allows and the file system it is on, as a rename into or out of it
// meets them.
struct DirectoryProbe {
    int WriteError = 0;    // the errno of adding entries to it, 0 when the user may
    bool ReadOnly = false; // the file system is mounted (or the volume is) read-only
    bool Sticky = false;   // only an entry's owner may move it away (POSIX)
    unsigned long Owner = 0;
    unsigned long long Device = 0; // tells file systems (volumes) apart
    long NameMax = -1;             // the longest name it takes (NameLength); -1 unknown
    // From the file system's type, or for a file system that decides it directory by
    // directory (casefolding), from the directory's own attribute.
    NameCase Case = NameCase::Unknown;
};
DirectoryProbe ProbeDirectory(const std::string& path);

// Whether the directory's names differ by case, told by its existing entry `name`: the
// same name with the case of each ASCII letter changed is looked up, and names the same
// entry or not. Unknown when the name has no ASCII letter or the lookups fail. Only
// looks; nothing is made.
NameCase NameCaseOf(const std::string& directory, std::string_view name);

// Calls `name` for the name of each entry of the directory ("." and ".." left out, and
// on Windows a name without a UTF-8 form), with its kind where the reading tells it
// (d_type, the attributes); 0, or the errno of the failure to read it.
using NameSink = std::function<void(std::string_view name, std::optional<EntryKind> kind)>;
int ForEachName(const std::string& directory, const NameSink& name);

// Whether the user may move the entry `path` (as Probe told it) out of its directory
// `from`: on POSIX systems a sticky directory lets only the entry's owner, the
// directory's or root move it; on Windows the entry must open for DELETE (a sharing
// violation is not a refusal: it may be over by the time the rename comes).
bool MayMoveAway(const std::string& path, const EntryStatus& entry, const DirectoryProbe& from);

// The length of a name as the file system counts it against its limit: bytes on POSIX
// systems, UTF-16 units on Windows.
std::size_t NameLength(std::string_view name);

} // namespace plavun::fs
