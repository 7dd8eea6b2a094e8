#pragma once
// Stand-in for the Windows move-file operation where the file system refuses an
// atomic no-replace rename: the two slower ways MoveFile falls back to. Each one
// still never replaces an existing entry.

#include "FileSystem.h"

namespace plavun::fs {

// A second name for the file, then the old name removed. Fails with EEXIST when
// newPath exists; when the old name cannot be removed the new one is taken back.
RenameResult MoveByLink(const std::string& oldPath, const std::string& newPath);

// A check that newPath does not exist right before a plain rename (for directories,
// and for files on file systems without hard links).
RenameResult MoveByCheckedRename(const std::string& oldPath, const std::string& newPath);

// The result of a failure with errno value `error`.
RenameResult RenameFailure(int error);

} // namespace plavun::fs
