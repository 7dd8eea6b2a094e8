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
// failing on it. Each is known by an extended attribute the move set before its first
// step, never by the names alone: another name of the same file, or an empty entry, may
// just as well be the user's own, and a move onto a taken name fails with EEXIST
// whatever that name leads to (so does the Windows move onto another hard link of the
// same file).
// - link made, old name not yet removed: both names lead to one regular file, which
//   carries the extended attribute kMovingAttribute naming this very move: the old and
//   the new directory by inode number, the old and the new name. The link way sets it
//   on the file before the link, through a descriptor opened as a path only (reached
//   through /proc/self/fd, as fsetxattr takes no such descriptor), and only after it
//   found the new name free, so a mark met on a taken name is never the move's own. It
//   removes the mark through that descriptor, so from the file it set it on, once the
//   old name is removed, and likewise when the move is abandoned. A move of the same
//   old name onto another name of the same file that carries this mark only removes
//   the old name (while both names still lead to that file) and then the mark; nothing
//   is lost, since the inode, and so the data, stays reachable by the new name. Any
//   other name of the same file (the user's own hard link, or one whose mark names
//   another move) makes the move fail with EEXIST, both names left as they are.
//   Where the mark cannot be set the move goes on unmarked: a symbolic link or any
//   other entry but a regular file (they take no user attributes), a file system
//   without extended attributes, a file the user may not write, or no /proc. One such
//   move interrupted between its steps fails with EEXIST the next time, both names
//   intact, the file whole under each.
//   Killed after the old name was removed but before the mark was, the file keeps a
//   stale mark. It is harmless: it names a move whose new name now is the file itself
//   and whose old name is gone, so it is matched only when another name of this file
//   is made with exactly that old name in that directory and moved to exactly that new
//   name again, which is that same move, and even then only a name of a file that stays
//   whole under the other is removed. The next move of the file by the link way
//   replaces the mark and removes it, as a finished interrupted move does.
// - reservation made, rename not yet done: the old name is intact and the new name
//   holds an empty file or directory marked with the extended attribute
//   kReservationAttribute, whose value names the inode number of the entry it was made
//   for. A move of that very entry onto such a marked, empty reservation renames over
//   it. Where the file system keeps no extended attributes the reservation is unmarked,
//   is never taken for one, and the move fails with EEXIST; the old name is intact, the
//   new name empty, and a journal of the run tells which move it was.
// Neither mark holds a device number, since a FUSE mount gets a new one each time it is
// mounted, and a move left through such a mount should be known again after a remount
// or below the mount; within the one file system that both names must share for a
// link or a rename, inode numbers are unique. At worst an inode number freed and given
// again meets an old mark of ours: on an empty entry this program made, or on a file
// that stays whole under the name the mark leads to.
//
// Left to chance in the link way besides: another process that makes the new name a
// second name of the file itself in the moment between the check that the name is free
// and the link, while this process is killed right then, leaves a state that the next
// move takes for its own interrupted one; it removes the old name, and the file stays
// whole under the other.

#include "fs/MoveFallback.h"
#include "fs/SysCalls.h"

#include "core/SystemError.h"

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

Result<void> Success() {
    return {};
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

// The path through which the inode an O_PATH descriptor leads to is reached by the
// calls that take a path (the extended-attribute ones do not take such a descriptor).
std::string ProcPath(int fd) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    return path;
}

// dir/name opened as a path only, so that nothing (a device swapped in, say) is really
// opened, when it still is the entry `expected` describes (same device, inode and
// type); -1 otherwise.
int OpenPathTo(int dir, const char* name, const struct stat& expected) {
    const int fd = Sys().OpenAt(dir, name, O_PATH | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    struct stat opened {};
    if (Sys().FStatAt(fd, "", &opened, AT_EMPTY_PATH) == 0 && SameInode(opened, expected) &&
        (opened.st_mode & S_IFMT) == (expected.st_mode & S_IFMT)) {
        return fd;
    }
    Sys().Close(fd);
    return -1;
}

// Whether the inode `fd` leads to carries `attribute` with exactly the value `expected`.
bool Carries(int fd, const char* attribute, const std::string& expected) {
    // One byte more, so that a longer value is not read as a match.
    std::string value(expected.size() + 1, '\0');
    const ssize_t size =
        Sys().GetXattr(ProcPath(fd).c_str(), attribute, value.data(), value.size());
    return size >= 0 && static_cast<std::size_t>(size) == expected.size() &&
           value.compare(0, expected.size(), expected) == 0;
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
    const int fd = OpenPathTo(newDir, newName, target);
    if (fd < 0) {
        return false;
    }
    const bool marked = Carries(fd, kReservationAttribute, ReservationMark(source));
    Sys().Close(fd);
    return marked;
}

// The kMovingAttribute value for moving oldDir/oldName to newDir/newName; empty when a
// directory of the two cannot be reached.
std::string MovingMarkAt(int oldDir, const char* oldName, int newDir, const char* newName) {
    struct stat oldParent {};
    struct stat newParent {};
    std::string oldLast, newLast;
    if (!ParentOf(oldDir, oldName, oldParent, oldLast) ||
        !ParentOf(newDir, newName, newParent, newLast)) {
        return {};
    }
    return MovingMark(oldParent.st_ino, oldLast, newParent.st_ino, newLast);
}

// A regular file held by a descriptor opened as a path only, for its kMovingAttribute
// mark. A mark this holder set is removed again when it goes (the move is over, done
// or abandoned), through the descriptor, so from the file it was set on, whatever the
// names lead to by then.
class MovingFile {
public:
    MovingFile() = default;
    ~MovingFile() {
        if (set_) {
            RemoveMark();
        }
        if (fd_ >= 0) {
            Sys().Close(fd_);
        }
    }
    MovingFile(const MovingFile&) = delete;
    MovingFile& operator=(const MovingFile&) = delete;

    // Holds dir/name while it is the regular file `expected` describes.
    bool Hold(int dir, const char* name, const struct stat& expected) {
        if (!S_ISREG(expected.st_mode)) {
            return false;
        }
        fd_ = OpenPathTo(dir, name, expected);
        return fd_ >= 0;
    }
    // Best effort: where the attribute is refused the move goes on unmarked.
    void SetMark(const std::string& value) {
        set_ = fd_ >= 0 && !value.empty() &&
               Sys().SetXattr(ProcPath(fd_).c_str(), kMovingAttribute, value.data(), value.size(),
                              0) == 0;
    }
    bool HasMark(const std::string& value) const {
        return fd_ >= 0 && !value.empty() && Carries(fd_, kMovingAttribute, value);
    }
    void RemoveMark() {
        if (fd_ >= 0) {
            Sys().RemoveXattr(ProcPath(fd_).c_str(), kMovingAttribute);
        }
        set_ = false;
    }

private:
    int fd_ = -1;
    bool set_ = false;
};

// Whether both names lead to the one inode `file` describes.
bool BothLeadTo(int oldDir, const char* oldName, int newDir, const char* newName,
                const struct stat& file) {
    struct stat from {};
    struct stat to {};
    return LinkStat(oldDir, oldName, from) && LinkStat(newDir, newName, to) &&
           SameInode(from, file) && SameInode(to, file);
}

// Called when newName is taken: finishes an interrupted move of this same entry (see
// the opening comment), or fails with EEXIST.
Result<void> FinishInterrupted(int oldDir, const char* oldName, int newDir, const char* newName) {
    struct stat from {};
    struct stat to {};
    if (!LinkStat(oldDir, oldName, from) || !LinkStat(newDir, newName, to)) {
        return RenameFailure(EEXIST);
    }
    if (SameInode(from, to)) {
        if (SameEntry(oldDir, oldName, newDir, newName)) {
            return Success();
        }
        // Another name of the same file is taken like any other entry, unless the file
        // carries the mark of this very move: then the link was made and the old name
        // not yet removed.
        MovingFile file;
        if (from.st_nlink < 2 || !file.Hold(newDir, newName, to) ||
            !file.HasMark(MovingMarkAt(oldDir, oldName, newDir, newName)) ||
            !BothLeadTo(oldDir, oldName, newDir, newName, to)) {
            return RenameFailure(EEXIST);
        }
        if (Sys().UnlinkAt(oldDir, oldName, 0) != 0) {
            return RenameFailure(errno);
        }
        file.RemoveMark();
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

std::string MovingMark(ino_t oldParent, std::string_view oldName, ino_t newParent,
                       std::string_view newName) {
    // Names hold no '/', so the value is read one way only.
    std::string mark = "moving " + std::to_string(static_cast<unsigned long long>(oldParent));
    mark += '/';
    mark += oldName;
    mark += " to ";
    mark += std::to_string(static_cast<unsigned long long>(newParent));
    mark += '/';
    mark += newName;
    return mark;
}

Result<void> RenameFailure(int error) {
    return ErrnoFailure(error);
}

Result<void> MoveByLinkAt(int oldDir, const char* oldName, int newDir, const char* newName) {
    // A taken name is looked at before the file is marked, so that a mark met there is
    // one left by an earlier move, never this one's own.
    struct stat taken {};
    if (LinkStat(newDir, newName, taken)) {
        return FinishInterrupted(oldDir, oldName, newDir, newName);
    }
    MovingFile file;
    struct stat source {};
    if (LinkStat(oldDir, oldName, source) && file.Hold(oldDir, oldName, source)) {
        file.SetMark(MovingMarkAt(oldDir, oldName, newDir, newName));
    }
    if (Sys().LinkAt(oldDir, oldName, newDir, newName, 0) != 0) {
        const int error = errno;
        // The name was taken in the meantime: by nothing this move made.
        file.RemoveMark();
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

Result<void> MoveByReservationAt(int oldDir, const char* oldName, int newDir, const char* newName) {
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

Result<void> MoveAt(int oldDir, const char* oldName, int newDir, const char* newName) {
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
        Result<void> linked = MoveByLinkAt(oldDir, oldName, newDir, newName);
        if (linked.Ok() || !LinkRefused(linked.Error().Code)) {
            return linked;
        }
    }
    return MoveByReservationAt(oldDir, oldName, newDir, newName);
}

Result<void> MoveByLink(const std::string& oldPath, const std::string& newPath) {
    return MoveByLinkAt(AT_FDCWD, oldPath.c_str(), AT_FDCWD, newPath.c_str());
}

Result<void> MoveByReservation(const std::string& oldPath, const std::string& newPath) {
    return MoveByReservationAt(AT_FDCWD, oldPath.c_str(), AT_FDCWD, newPath.c_str());
}

Result<void> MoveFile(const std::string& oldPath, const std::string& newPath) {
    if (oldPath == newPath) {
        struct stat st {};
        return LinkStat(AT_FDCWD, oldPath.c_str(), st) ? Success() : RenameFailure(errno);
    }
    return MoveAt(AT_FDCWD, oldPath.c_str(), AT_FDCWD, newPath.c_str());
}

} // namespace plavun::fs
