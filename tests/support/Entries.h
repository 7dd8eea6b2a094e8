#pragma once
// The entries a test tree needs beyond files and directories, made the platform's way
// (EntriesPosix.cpp, EntriesWin.cpp), so that one test runs on both.

#include <cstdint>
#include <string>

namespace plavun::test {

// Hides an entry the platform's way: on Windows with the hidden attribute; on POSIX
// systems a name that begins with '.' is hidden already (false for any other name).
bool MakeHidden(const std::string& path);

// Makes `link` a link to the directory `target` (absolute): a symbolic link on POSIX
// systems, a junction on Windows. False when none can be made (kNoDirectoryLink).
bool MakeDirectoryLink(const std::string& link, const std::string& target);
// Why a test that needs such a link skips when none can be made.
inline constexpr const char* kNoDirectoryLink =
    "no junction could be made here (Wine 8 makes none: it refuses FSCTL_SET_REPARSE_POINT, "
    "and its mklink /J fails)";

// Makes `link` a symbolic link to the directory `target` (absolute): on Windows a
// directory symbolic link (CreateSymbolicLinkW, as an unprivileged user may make one in
// developer mode), not a junction. False when none can be made (kNoDirectorySymbolicLink).
bool MakeDirectorySymbolicLink(const std::string& link, const std::string& target);
inline constexpr const char* kNoDirectorySymbolicLink =
    "neither a directory symbolic link nor a junction could be made here (Wine 8's "
    "CreateSymbolicLinkW answers success and makes nothing; it refuses "
    "FSCTL_SET_REPARSE_POINT, and its mklink /J fails)";

// Makes an entry that is neither a file, a directory nor a link: a FIFO on POSIX
// systems; on Windows, which has none, a file with the system attribute.
bool MakeSpecial(const std::string& path);

// Marks a file the way the enumeration shows one to be archived: on Windows with the
// archive attribute (Wine makes files without it); every regular file on POSIX systems.
bool MarkArchived(const std::string& path);

// Takes away (or gives back) the right to write an entry: the owner's write bit on
// POSIX systems, the read-only attribute on Windows.
bool MarkReadOnly(const std::string& path, bool readOnly = true);

// Sets an entry's last write to `unixSeconds` (UTC).
bool SetWriteTime(const std::string& path, std::int64_t unixSeconds);

// The CPUs the process may run on (its affinity mask), asked of the system itself.
unsigned AffinityCpus();

} // namespace plavun::test
