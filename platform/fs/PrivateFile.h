#pragma once
// A small file for this user's eyes only (the secret that authenticates journals):
// made whole or not at all, never in the place of an existing entry, and read only
// while nobody else may read or change it.
//   POSIX:   made under a temporary name with mode 0600, synced, then given its name by
//            link(2) (which fails on an existing one) and the directory synced; read
//            only when it is a regular file of this user with no group or other bits.
//   Windows: made under a temporary name with a protected DACL that lets in this user
//            alone, then MoveFileExW without replacing; read as it is.
// Failures carry errno values.

#include "core/Result.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace plavun::fs {

// Creates `path` holding `bytes`; EEXIST when the name is taken.
Result<void> CreatePrivateFile(const std::string& path, std::string_view bytes);

// Reads `path`, at most `limit` bytes (EFBIG past that). ENOENT when it is missing,
// EPERM when (on POSIX) it is no regular file of this user or others may read or
// write it.
Result<std::string> ReadPrivateFile(const std::string& path, std::size_t limit);

} // namespace plavun::fs
