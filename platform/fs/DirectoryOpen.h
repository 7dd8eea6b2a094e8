#pragma once
// What the enumeration and the read-ahead do with open directories below the public
// interface, on each platform.

#include "fs/DirectoryReader.h"

#include <cerrno>

namespace plavun::fs {

// OpenSubdirectory without the test seam (the read-ahead's way back down to a
// directory it read before).
DirectoryHandle OpenChildDirectory(const DirectoryHandle& parent, const char* name);

// A second handle of the same open directory; errno tells why when it is not valid.
DirectoryHandle DuplicateDirectory(const DirectoryHandle& directory);

} // namespace plavun::fs
