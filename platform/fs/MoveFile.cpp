// Stand-in for the Windows move-file operation: a rename that never replaces an
// existing entry.
//
// The normal way is renameat2 with RENAME_NOREPLACE: the kernel checks that the new
// name is free and renames in one step, so nothing can come in between.
//
// Where the file system refuses the flag (FUSE file systems such as bindfs answer
// EINVAL, some network file systems likewise), a plain rename would replace whatever
// the new name holds, so it is never used on its own. Instead the new name is first
// taken by an operation that fails with EEXIST when the name is taken:
// - files (anything but a directory): linkat makes the new name a second name of the
//   file, then the old name is removed. The link step is atomic and never replaces, and
//   the unlink step removes only the old name, so there is no moment at which an entry
//   that existed before the move, or appeared during it, could be replaced;
// - files where the file system refuses hard links: an exclusive create of an empty
//   file (O_CREAT|O_EXCL|O_NOFOLLOW) reserves the new name, then a plain rename goes
//   over that reservation. An entry that existed before makes the create fail. After
//   the create the name holds our reservation, so another process can no longer create
//   an entry there (its own create, mkdir, link or no-replace rename fails with EEXIST);
//   what the plain rename replaces is therefore our reservation;
// - directories: mkdirat reserves the new name, then a plain rename goes over that
//   empty directory. rename(2) replaces a directory only by a directory and only when
//   that one is empty, so an entry put into the reservation makes the rename fail
//   (ENOTEMPTY) and loses nothing, and a non-directory there makes it fail (ENOTDIR).
// When the rename fails, the reservation is removed again, but only while it still is
// ours (same device and inode, a file still empty; a directory is removed by rmdir,
// which takes only an empty one).
//
// What is left to chance is what another process does to our own reservation:
// - one that removes (or renames away) a reserved file and puts a file of its own at
//   that name, or opens the reserved file and writes into it, in the moment between our
//   last check of the reservation (same inode, still empty: made right before the plain
//   rename) and the rename, has that file replaced. Before that moment the check finds
//   it and the move fails with EEXIST;
// - one that removes a reserved directory and makes an empty directory of its own at
//   that name before the rename has that empty directory replaced (a directory with
//   anything in it is never replaced: the rename fails with ENOTEMPTY).
// Such a process has first destroyed, or written into, an entry it did not make;
// nothing that existed before the move, and nothing that was made in a free name
// during it, is ever replaced. The same holds for the removal of a reservation after a
// failed rename, for removing the old name in the link way (done only while both names
// still lead to one file: another process's entry renamed onto the old name after the
// link makes the move fail with EBUSY, both names left as they are), and for taking
// back the new name there when the old name cannot be removed: each checks first that
// the name still is ours, and only the moment after that check is left to chance.
//
// An interrupted move (the process killed between its two steps) leaves one of two
// states, and the next move of the same entry to the same name finishes it instead of
// failing on it:
// - link made, old name not yet removed: both names lead to one inode. A move onto a
//   name that is another name of the same non-directory (same st_dev and st_ino, at
//   least two links) only removes the old name; nothing is lost, since the inode, and
//   so the data, stays reachable by the new name.
// - reservation made, rename not yet done: the old name is intact and the new name
//   holds an empty file or directory marked with the extended attribute
//   kReservationAttribute, whose value names the inode number of the entry it was made
//   for. A move of that very entry onto such a marked, empty reservation renames over
//   it. (The device is left out of the mark, since a FUSE mount gets a new one each
//   time it is mounted; within the one file system both names must share for the
//   rename, inode numbers are unique. At worst an inode number freed and given again
//   meets an old reservation of ours: an empty entry this program made.) Where the file system
//   keeps no extended attributes the reservation is unmarked, is never taken for one, and the move
//   fails with EEXIST; the old name is intact, the new name empty, and a journal of the run tells
//   which move it was.

#include "MoveFallback.h"
#include "SysCalls.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace plavun::fs {

namespace {

bool FlagRefused(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// The file system keeps no second names (or will not give this file one).
bool LinkRefused(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

RenameResult Success() {
    return {true, 0, {}};
}

bool SameInode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool LinkStat(int dir, const char* name, struct stat& st) {
    return Sys().FStatAt(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// The directory a name lies in (as path resolution reaches it) and its last component.
bool ParentOf(int dir, std::string_view name, struct stat& parent, std::string& last) {
    while (name.size() > 1 && name.back() == '/') {
        name.remove_suffix(1);
    }
    const std::size_t slash = name.rfind('/');
    std::string parentPath;
    if (slash == std::string_view::npos) {
        parentPath = ".";
        last = name;
    } else {
        parentPath = slash == 0 ? "/" : std::string(name.substr(0, slash));
        last = name.substr(slash + 1);
    }
    return Sys().FStatAt(dir, parentPath.c_str(), &parent, 0) == 0;
}

// Whether the two names are one directory entry (the same name in the same directory).
bool SameEntry(int oldDir, const char* oldName, int newDir, const char* newName) {
    struct stat oldParent {};
    struct stat newParent {};
    std::string oldLast, newLast;
    return ParentOf(oldDir, oldName, oldParent, oldLast) &&
           ParentOf(newDir, newName, newParent, newLast) && SameInode(oldParent, newParent) &&
           oldLast == newLast;
}

// Whether newDir/newName, described by `target`, is a reservation marked for `source`.
bool IsReservationFor(int newDir, const char* newName, const struct stat& source,
                      const struct stat& target) {
    const bool fits = S_ISDIR(source.st_mode)
                          ? S_ISDIR(target.st_mode)
                          : S_ISREG(target.st_mode) && target.st_size == 0 && target.st_nlink == 1;
    if (!fits) {
        return false;
    }
    // Opened as a path only, so that nothing (a device swapped in, say) is really opened.
    const int fd = Sys().OpenAt(newDir, newName, O_PATH | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    struct stat opened {};
    bool marked = false;
    if (Sys().FStatAt(fd, "", &opened, AT_EMPTY_PATH) == 0 && SameInode(opened, target) &&
        opened.st_mode == target.st_mode) {
        char path[64];
        std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
        const std::string expected = ReservationMark(source);
        char value[128];
        const ssize_t size = Sys().GetXattr(path, kReservationAttribute, value, sizeof value);
        marked = size >= 0 && std::string_view(value, static_cast<std::size_t>(size)) == expected;
    }
    Sys().Close(fd);
    return marked;
}

// Called when newName is taken: finishes an interrupted move of this same entry (see
// the opening comment), or fails with EEXIST.
RenameResult FinishInterrupted(int oldDir, const char* oldName, int newDir, const char* newName) {
    struct stat from {};
    struct stat to {};
    if (!LinkStat(oldDir, oldName, from) || !LinkStat(newDir, newName, to)) {
        return RenameFailure(EEXIST);
    }
    if (SameInode(from, to)) {
        if (SameEntry(oldDir, oldName, newDir, newName)) {
            return Success();
        }
        if (S_ISDIR(from.st_mode) || from.st_nlink < 2) {
            return RenameFailure(EEXIST);
        }
        if (Sys().UnlinkAt(oldDir, oldName, 0) != 0) {
            return RenameFailure(errno);
        }
        return Success();
    }
    if (IsReservationFor(newDir, newName, from, to)) {
        if (Sys().RenameAt2(oldDir, oldName, newDir, newName, 0) != 0) {
            return RenameFailure(errno);
        }
        return Success();
    }
    return RenameFailure(EEXIST);
}

// Whether newDir/newName still is the reservation described by `reserved`.
bool StillReserved(int newDir, const char* newName, const struct stat& reserved) {
    struct stat now {};
    return LinkStat(newDir, newName, now) && SameInode(now, reserved) &&
           (S_ISDIR(now.st_mode) || now.st_size == 0);
}

} // namespace

std::string ReservationMark(const struct stat& source) {
    return "reserved for inode " + std::to_string(static_cast<unsigned long long>(source.st_ino));
}

RenameResult RenameFailure(int error) {
    char buffer[256];
    // The GNU strerror_r returns the text, which need not be in the buffer.
    const char* text = strerror_r(error, buffer, sizeof buffer);
    return {false, error, text};
}

RenameResult MoveByLinkAt(int oldDir, const char* oldName, int newDir, const char* newName) {
    if (Sys().LinkAt(oldDir, oldName, newDir, newName, 0) != 0) {
        const int error = errno;
        return error == EEXIST ? FinishInterrupted(oldDir, oldName, newDir, newName)
                               : RenameFailure(error);
    }
    // The old name is removed only while both names still lead to the same file: an
    // entry another process put at the old name in the meantime is not ours to remove
    // (both names are then left as they are; the file is whole under the new one).
    struct stat from {};
    struct stat to {};
    if (!LinkStat(oldDir, oldName, from) || !LinkStat(newDir, newName, to) ||
        !SameInode(from, to)) {
        return RenameFailure(EBUSY);
    }
    if (Sys().UnlinkAt(oldDir, oldName, 0) != 0) {
        const int error = errno;
        if (LinkStat(oldDir, oldName, from) && LinkStat(newDir, newName, to) &&
            SameInode(from, to)) {
            Sys().UnlinkAt(newDir, newName, 0);
        }
        return RenameFailure(error);
    }
    return Success();
}

RenameResult MoveByReservationAt(int oldDir, const char* oldName, int newDir, const char* newName) {
    struct stat source {};
    if (!LinkStat(oldDir, oldName, source)) {
        return RenameFailure(errno);
    }
    const bool directory = S_ISDIR(source.st_mode);
    int fd = -1;
    if (directory) {
        if (Sys().MkdirAt(newDir, newName, 0700) != 0) {
            const int error = errno;
            return error == EEXIST ? FinishInterrupted(oldDir, oldName, newDir, newName)
                                   : RenameFailure(error);
        }
        fd = Sys().OpenAt(newDir, newName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
    } else {
        fd = Sys().OpenAt(newDir, newName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0600);
        if (fd < 0) {
            const int error = errno;
            return error == EEXIST ? FinishInterrupted(oldDir, oldName, newDir, newName)
                                   : RenameFailure(error);
        }
    }
    struct stat reserved {};
    bool known = false;
    if (fd >= 0) {
        known = Sys().FStatAt(fd, "", &reserved, AT_EMPTY_PATH) == 0;
        // Best effort: an unmarked reservation is only never taken for one.
        const std::string mark = ReservationMark(source);
        Sys().FSetXattr(fd, kReservationAttribute, mark.data(), mark.size(), 0);
        Sys().Close(fd);
    } else {
        known = LinkStat(newDir, newName, reserved) && S_ISDIR(reserved.st_mode);
    }
    if (!known) {
        return RenameFailure(EEXIST);
    }
    // Last check that the name still holds our reservation (see the opening comment).
    if (!StillReserved(newDir, newName, reserved)) {
        return RenameFailure(EEXIST);
    }
    if (Sys().RenameAt2(oldDir, oldName, newDir, newName, 0) == 0) {
        return Success();
    }
    const int error = errno;
    if (StillReserved(newDir, newName, reserved)) {
        Sys().UnlinkAt(newDir, newName, directory ? AT_REMOVEDIR : 0);
    }
    return RenameFailure(error);
}

RenameResult MoveAt(int oldDir, const char* oldName, int newDir, const char* newName) {
    if (Sys().RenameAt2(oldDir, oldName, newDir, newName, RENAME_NOREPLACE) == 0) {
        return Success();
    }
    const int error = errno;
    if (error == EEXIST) {
        return FinishInterrupted(oldDir, oldName, newDir, newName);
    }
    if (!FlagRefused(error)) {
        return RenameFailure(error);
    }
    struct stat st {};
    if (!LinkStat(oldDir, oldName, st)) {
        return RenameFailure(errno);
    }
    if (!S_ISDIR(st.st_mode)) {
        RenameResult linked = MoveByLinkAt(oldDir, oldName, newDir, newName);
        if (linked.Ok || !LinkRefused(linked.Error)) {
            return linked;
        }
    }
    return MoveByReservationAt(oldDir, oldName, newDir, newName);
}

RenameResult MoveByLink(const std::string& oldPath, const std::string& newPath) {
    return MoveByLinkAt(AT_FDCWD, oldPath.c_str(), AT_FDCWD, newPath.c_str());
}

RenameResult MoveByReservation(const std::string& oldPath, const std::string& newPath) {
    return MoveByReservationAt(AT_FDCWD, oldPath.c_str(), AT_FDCWD, newPath.c_str());
}

RenameResult MoveFile(const std::string& oldPath, const std::string& newPath) {
    if (oldPath == newPath) {
        struct stat st {};
        return LinkStat(AT_FDCWD, oldPath.c_str(), st) ? Success() : RenameFailure(errno);
    }
    return MoveAt(AT_FDCWD, oldPath.c_str(), AT_FDCWD, newPath.c_str());
}

} // namespace plavun::fs
