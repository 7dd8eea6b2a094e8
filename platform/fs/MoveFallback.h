#pragma once
// Stand-in for the Windows move-file operation, at directory descriptors: the atomic
// no-replace rename and the two slower ways it falls back to where the file system
// refuses RENAME_NOREPLACE. None of them ever replaces an entry that existed before
// the move or appeared during it (MoveFile.cpp says why, and what is left to chance).

#include "fs/FileSystem.h"

#include <string>
#include <string_view>
#include <sys/stat.h>

namespace plavun::fs {

// The extended attribute a reservation carries: "reserved for inode <st_ino>" of the
// entry the move was taking there. A reservation is the empty file or directory
// that a fallback move makes at the new name before renaming over it; one is left
// behind only when the move is killed between those two steps, next to its old name,
// and the next move of that same entry to that same name renames over it. Where the
// file system keeps no extended attributes the reservation is unmarked: an empty entry
// that is never taken for one, so that move then fails with EEXIST (as it does where
// /proc, through which the mark is read, is not mounted).
inline constexpr const char* kReservationAttribute = "user.plavun.reservation";

// The value of kReservationAttribute for a reservation made for `source`.
std::string ReservationMark(const struct stat& source);

// The extended attribute a regular file carries while the link way moves it: "moving
// <old directory's st_ino>/<old name> to <new directory's st_ino>/<new name>", set
// before the second name is made and removed once the old one is gone. A file found
// under both names with this mark naming exactly that move is one whose move was
// killed between its steps, and the next move of the same old name to the same new
// name finishes it; without the mark (the user's own second name, a symbolic link or
// another kind of entry, which take no user attributes, a file system without extended
// attributes) a move onto another name of the same file fails with EEXIST.
inline constexpr const char* kMovingAttribute = "user.plavun.moving";

// The value of kMovingAttribute for a move from oldName in the directory with inode
// number oldParent to newName in the one with newParent (last components only).
std::string MovingMark(ino_t oldParent, std::string_view oldName, ino_t newParent,
                       std::string_view newName);

// Renames oldDir/oldName to newDir/newName (AT_FDCWD and whole paths work too):
// renameat2 with RENAME_NOREPLACE, or the fallbacks below where it is refused. Neither
// name is followed when it is a symbolic link. When newName exists, the move still
// succeeds if it only finishes an interrupted move of this same entry: newName is
// another name of the same regular file, which carries the kMovingAttribute mark of
// this very move (a link made, the old name not yet removed), or newName is a
// reservation marked for this entry. Any other name of the same file is taken, as any
// other entry is: EEXIST, both names left as they are.
Result<void> MoveAt(int oldDir, const char* oldName, int newDir, const char* newName);

// A second name for the entry (not a directory), then the old name removed; a regular
// file carries the kMovingAttribute mark in between. Fails with EEXIST when newName
// exists; when the old name cannot be removed the new one is taken back.
Result<void> MoveByLinkAt(int oldDir, const char* oldName, int newDir, const char* newName);

// The new name reserved exclusively (an empty file for a non-directory, an empty
// directory for a directory), then a plain rename over that reservation, which is
// removed again when the rename fails.
Result<void> MoveByReservationAt(int oldDir, const char* oldName, int newDir, const char* newName);

// The two fallbacks on whole paths.
Result<void> MoveByLink(const std::string& oldPath, const std::string& newPath);
Result<void> MoveByReservation(const std::string& oldPath, const std::string& newPath);

// The result of a failure with errno value `error`.
Result<void> RenameFailure(int error);

} // namespace plavun::fs
