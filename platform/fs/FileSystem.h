#pragma once
// Stand-in for the Windows file-system services reached through the run-time
// library: file attributes, directory enumeration, file-time conversion and the
// move-file operation, built on POSIX and Linux system calls.

#include <string>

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

// True when the path's attributes can be read (following a symbolic link) and it is
// a directory.
bool DirectoryExists(const std::string& path);

struct RenameResult {
    bool Ok = false;
    int Error = 0;      // errno of the failure, 0 on success
    std::string Reason; // the system's text for Error, empty on success
};

// Renames (or moves within one file system) oldPath to newPath and never replaces an
// existing entry. Fails when oldPath is missing, newPath exists, the two lie on
// different file systems or newPath's directory is missing. oldPath == newPath
// succeeds and changes nothing when oldPath exists.
RenameResult MoveFile(const std::string& oldPath, const std::string& newPath);

} // namespace plavun::fs
