#pragma once
// Stand-in for the Windows move-file operation, at directory descriptors: the atomic
// no-replace rename and the two slower ways it falls back to where the file system
// refuses RENAME_NOREPLACE. None of them ever replaces an entry that existed before
// the move or appeared during it (MoveFile.cpp says why, and what is left to chance).

#include "fs/BeneathMover.h"
#include "fs/FileSystem.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace plavun::fs {

// A reservation is the entry a fallback move makes at the new name before it renames
// over it: a symbolic link for anything but a directory (an empty file where the file
// system takes no symbolic links), an empty directory for a directory. One is left
// behind only when the move is killed between those two steps (next to its old name),
// or between a failed rename and the reservation's removal. It is known by what this
// program alone gives it:
// - a symbolic link reads kReservationLinkPrefix and the inode number of the entry it
//   was made for (ReservationLink), set by the call that makes it;
// - an empty file or directory carries the extended attribute kReservationAttribute,
//   "reserved for inode <st_ino>" of that entry (ReservationMark), set right after it
//   was made; and it is made with kReservationFileMode or kReservationDirectoryMode
//   (S_ISVTX, no rights but the owner's), which no one has a use for: the sticky bit
//   means nothing on a file, and on a directory it matters only where others may write.
//   The mode is set by the call that makes it, and is what tells an unmarked one (the
//   move killed before the mark, or a file system without extended attributes) from an
//   entry of the user's, together with a journal that says a move to that name was
//   under way since a time no later than the entry was made; MoveAt takes such a one
//   only when told that time.
inline constexpr const char* kReservationAttribute = "user.plavun.reservation";
inline constexpr std::string_view kReservationMarkPrefix = "reserved for inode ";
inline constexpr std::string_view kReservationLinkPrefix = "plavun-reservation:";
inline constexpr mode_t kReservationFileMode = S_ISVTX | S_IRUSR | S_IWUSR;
inline constexpr mode_t kReservationDirectoryMode = S_ISVTX | S_IRWXU;

// The value of kReservationAttribute for a reservation made for `source`.
std::string ReservationMark(const struct stat& source);
// The target of a symbolic link reserved for `source`.
std::string ReservationLink(const struct stat& source);

// No time since which an unmarked reservation is taken: such a one never is.
inline constexpr std::int64_t kNoUnmarkedReservations = INT64_MAX;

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
// reservation made for this entry (a link naming it, or an empty entry marked for it),
// or an unmarked reservation (its mode) whose change time is `unmarkedSince` or later.
// Any other name of the same file is taken, as any other entry is: EEXIST, both names
// left as they are.
Result<void> MoveAt(int oldDir, const char* oldName, int newDir, const char* newName,
                    std::int64_t unmarkedSince = kNoUnmarkedReservations);

// A second name for the entry (not a directory), then the old name removed; a regular
// file carries the kMovingAttribute mark in between, where it takes one (MoveAt takes
// the reservation way for an entry that cannot carry it). Fails with EEXIST when
// newName exists; when the old name cannot be removed the new one is taken back.
Result<void> MoveByLinkAt(int oldDir, const char* oldName, int newDir, const char* newName);

// The new name reserved exclusively (a symbolic link, or an empty file where the file
// system takes none, for a non-directory; an empty directory for a directory), then a
// plain rename over that reservation, which is removed again when the rename fails.
Result<void> MoveByReservationAt(int oldDir, const char* oldName, int newDir, const char* newName);

// What a move from oldDir/oldName to newDir/newName, which may have been killed between
// its steps, left (see MoveLeft), unmarked reservations counted from `unmarkedSince`.
MoveLeft LeftAt(int oldDir, const char* oldName, int newDir, const char* newName,
                std::int64_t unmarkedSince = kNoUnmarkedReservations);
// Takes back what such a move left at the new name: for SecondName that name (while
// both still lead to the file) and the mark; for Reserved and ReservedAlone the
// reservation (while it still is the one looked at); for Nothing a mark of the move
// left on the file. Returns what it found.
Result<MoveLeft> TakeBackAt(int oldDir, const char* oldName, int newDir, const char* newName,
                            std::int64_t unmarkedSince = kNoUnmarkedReservations);

// The two fallbacks on whole paths.
Result<void> MoveByLink(const std::string& oldPath, const std::string& newPath);
Result<void> MoveByReservation(const std::string& oldPath, const std::string& newPath);

// The result of a failure with errno value `error`.
Result<void> RenameFailure(int error);

} // namespace plavun::fs
