#pragma once
// The file-system services the program was written against, reached through the
// run-time library: file attributes, directory enumeration, file-time conversion and
// the move-file operation. On Windows they are the Win32 calls themselves (wide
// characters, UTF-8 inside the program); elsewhere a stand-in built on POSIX and
// Linux system calls.

#include <string>
#include <string_view>

#include "core/Result.h"

namespace plavun::fs {

// Attribute bits, with the values the program's logic was written against.
enum : unsigned {
    faReadOnly = 0x01,
    faHidden = 0x02,
    faSysFile = 0x04,
    faVolumeID = 0x08,
    faDirectory = 0x10,
    faArchive = 0x20,
};

// True when the path names a directory, or a link (on Windows a junction) to one
// (fs/Entry.h's Probe, links followed).
bool DirectoryExists(const std::string& path);

#ifdef _WIN32
// The attributes of an entry with the given Win32 attributes (dwFileAttributes):
// read-only, hidden, system, archive and directory are the Win32 bits of those
// names, except that a reparse point (a junction, a symbolic link) is never a
// directory: it is listed like a file and never entered, as a symbolic link is on
// POSIX systems. No entry is a volume label.
unsigned AttributesFromWin32(unsigned long win32Attributes);
#else
// The attributes of an entry with the given mode (st_mode, as lstat gives it, so a symbolic
// link is itself, never its target) and name:
// - directory: the entry is a real directory (a symbolic link never is one);
// - hidden: the name begins with '.';
// - read-only: the owner may not write it;
// - system: neither a regular file, a directory nor a symbolic link (devices, FIFOs,
//   sockets);
// - archive: a regular file.
// No entry is a volume label.
unsigned AttributesOf(unsigned mode, std::string_view name);
#endif

// The attributes of the entry a path names (the link itself for a symbolic link or a
// reparse point), its last component being its name; -1 when they cannot be read.
int FileGetAttr(const std::string& path);

// The enumeration's skipping rule: an entry is delivered for an attribute mask unless
// it carries one of the special attributes hidden, system, volume label or directory
// that the mask does not name.
constexpr bool Delivered(unsigned attributes, unsigned mask) {
    constexpr unsigned special = faHidden | faSysFile | faVolumeID | faDirectory;
    return (attributes & special & ~mask) == 0;
}

// Renames (or moves within one file system) oldPath to newPath and never replaces an
// existing entry, on any file system. Fails when oldPath is missing, newPath exists,
// the two lie on different file systems or newPath's directory is missing. oldPath ==
// newPath succeeds and changes nothing when oldPath exists. A newPath that only holds
// what an interrupted move of this same entry left (another name of the same file, or
// a reservation marked for it; see MoveFallback.h) does not make it fail: the move is
// finished. On Windows it is MoveFileExW without MOVEFILE_REPLACE_EXISTING (nor
// MOVEFILE_COPY_ALLOWED, so a move to another volume fails with EXDEV), which leaves
// nothing half done; a rename that changes only the case of the name (a.txt to A.txt)
// is allowed there, the two being one entry.
Result<void> MoveFile(const std::string& oldPath, const std::string& newPath);

} // namespace plavun::fs
