// Stand-in for the Windows move-file operation: a rename that never replaces an
// existing entry.
//
// The normal way is renameat2 with RENAME_NOREPLACE: the kernel checks that the new
// name is free and renames in one step, so nothing can come in between.
//
// Where the file system refuses the flag (FUSE file systems such as bindfs answer
// EINVAL, NFS likewise), a plain rename would replace whatever the new name holds, so
// it is never used on its own. Instead the new name is first taken by an operation
// that fails with EEXIST when the name is taken:
// - files (anything but a directory) that can carry the move's mark (below): linkat
//   makes the new name a second name of the file, then the old name is removed. The
//   link step is atomic and never replaces, and the unlink step removes only the old
//   name, so there is no moment at which an entry that existed before the move, or
//   appeared during it, could be replaced;
// - other files (the file system refuses hard links, or the file takes no mark: a
//   symbolic link, a file the user may not write or read, a file system without
//   extended attributes): symlinkat makes the new name a symbolic link that names the
//   entry (the reservation), then a plain rename goes over it. Where the file system
//   makes no symbolic links either, an exclusive create of an empty file
//   (O_CREAT|O_EXCL|O_NOFOLLOW) is the reservation. An entry that existed before makes
//   the reservation fail. After it the name holds our reservation, so another process
//   can no longer create an entry there (its own create, mkdir, link or no-replace
//   rename fails with EEXIST); what the plain rename replaces is therefore our
//   reservation;
// - directories: mkdirat reserves the new name, then a plain rename goes over that
//   empty directory. rename(2) replaces a directory only by a directory and only when
//   that one is empty, so an entry put into the reservation makes the rename fail
//   (ENOTEMPTY) and loses nothing, and a non-directory there makes it fail (ENOTDIR).
// When the rename fails, the reservation is removed again, but only while it still is
// ours (same device and inode and type, a file still empty; a directory is removed by
// rmdir, which takes only an empty one).
//
// What is left to chance is what another process does to our own reservation:
// - one that removes (or renames away) a reservation that is no directory and puts a
//   file of its own at that name, or opens a reserved empty file and writes into it,
//   in the moment between our last check of the reservation (same inode, a file still
//   empty: made right before the plain rename) and the rename, has that file replaced.
//   Before that moment the check finds it and the move fails with EEXIST;
// - one that removes a reserved directory and makes an empty directory of its own at
//   that name before the rename has that empty directory replaced (a directory with
//   anything in it is never replaced: the rename fails with ENOTEMPTY).
// Such a process has first destroyed, or written into, an entry it did not make;
// nothing that existed before the move, and nothing that was made in a free name
// during it, is ever replaced. The same holds for the removal of a reservation after a
// failed rename, for removing the old name in the link way (done only while both names
// still lead to one file: another process's entry renamed onto the old name after the
// link makes the move fail with EBUSY, both names left as they are), for taking back
// the new name there when the old name cannot be removed, and for TakeBackAt: each
// checks first that the name still is ours, and only the moment after that check is
// left to chance.
//
// A move killed between its steps leaves one of these states (LeftAt tells which, from
// the two names alone):
// - the file marked, nothing linked yet (Nothing): the old name carries a mark that
//   names a move no longer under way. Harmless (see the stale mark below); TakeBackAt
//   removes it.
// - link made, old name not yet removed (SecondName): both names lead to one regular
//   file, which carries the extended attribute kMovingAttribute naming this very move:
//   the old and the new directory by inode number, the old and the new name. The link
//   way sets it on the file before the link, through a descriptor opened as a path
//   only (reached through /proc/self/fd, as fsetxattr takes no such descriptor), and
//   only after it found the new name free, so a mark met on a taken name is never the
//   move's own; it reads the mark back, and a file whose mark cannot be set or read
//   goes the reservation way instead, so that no second name is ever made that nothing
//   tells from the user's own. It removes the mark through that descriptor, so from
//   the file it set it on, once the old name is removed, and likewise when the move is
//   abandoned. The next move of the same old name onto another name of the same file
//   that carries this mark only removes the old name (while both names still lead to
//   that file) and then the mark; TakeBackAt removes the new name instead. Nothing is
//   lost either way, since the inode, and so the data, stays reachable by the other
//   name. Any other name of the same file (the user's own hard link, or one whose mark
//   names another move) is taken like any other entry: EEXIST, both names left.
//   Killed after the old name was removed but before the mark was (Made), the file
//   keeps a stale mark. It is harmless: it names a move whose new name now is the file
//   itself and whose old name is gone, so it is matched only when another name of this
//   file is made with exactly that old name in that directory and moved to exactly
//   that new name again, which is that same move, and even then only a name of a file
//   that stays whole under the other is removed. The next move of the file by the link
//   way replaces the mark and removes it, as a finished interrupted move does.
// - reservation made, rename not yet done (Reserved): the old name is intact and the
//   new name holds the reservation: a symbolic link reading kReservationLinkPrefix and
//   the inode number of the entry it was made for (set by symlinkat itself, so no
//   moment passes in which it is unknown), or an empty file or directory marked with
//   kReservationAttribute, naming that inode number, right after it was made. The next
//   move of that very entry renames over it. An empty one left unmarked (killed before
//   the mark, or no extended attributes) is known only by its mode
//   (kReservationFileMode, kReservationDirectoryMode), which mkdirat and the exclusive
//   create set with the entry: the sticky bit and no rights but the owner's, which
//   nobody gives an entry (the sticky bit means nothing on a file, and on a directory
//   it matters only where others may write). That alone proves nothing a user may not
//   have made, so the next run fails on it with EEXIST, as on any taken name; an undo
//   of the run's journal, which names this very move as left open and the time the run
//   began, counts it as the move's when its change time is no earlier (LeftAt's
//   `unmarkedSince`), and takes it back (TakeBackAt) or renames over it (MoveAt's).
//   Where the file system keeps neither the mark nor the mode (bindfs keeps no sticky
//   bit), an unmarked reservation is an empty entry like any (TakenByEmpty): the undo
//   says so and leaves it.
// - the rename failed (the entry taken elsewhere meanwhile), its reservation not yet
//   removed (ReservedAlone): the new name holds a reservation that a link or a mark
//   tells, the old name is gone. TakeBackAt removes it. The mode alone is not enough
//   here: the entry itself, moved there, may have that mode of its own.
// Neither mark holds a device number, since a FUSE mount gets a new one each time it is
// mounted, and a move left through such a mount should be known again after a remount
// or below the mount; within the one file system that both names must share for a
// link or a rename, inode numbers are unique. At worst an inode number freed and given
// again meets an old mark of ours: on an empty entry or a link this program made, or on
// a file that stays whole under the name the mark leads to.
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
#include <optional>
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

// The file system keeps no second names (or will not give this file one, or this
// file takes no mark, as MoveAt needs for the link way).
bool LinkRefused(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

// The file system makes no symbolic links.
bool SymlinkRefused(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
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

// The value of `attribute` on the inode `fd` leads to (up to 255 bytes); none when it
// has none or it cannot be read.
std::optional<std::string> AttributeOf(int fd, const char* attribute) {
    char value[256];
    const ssize_t size = Sys().GetXattr(ProcPath(fd).c_str(), attribute, value, sizeof value);
    if (size < 0) {
        return std::nullopt;
    }
    return std::string(value, static_cast<std::size_t>(size));
}

// Whether the inode `fd` leads to carries `attribute` with exactly the value `expected`.
bool Carries(int fd, const char* attribute, const std::string& expected) {
    const std::optional<std::string> value = AttributeOf(fd, attribute);
    return value && *value == expected;
}

// The target of the symbolic link dir/name (up to 255 bytes); none when it is none.
std::optional<std::string> LinkTargetOf(int dir, const char* name) {
    char target[256];
    const ssize_t size = Sys().ReadLinkAt(dir, name, target, sizeof target);
    if (size < 0 || static_cast<std::size_t>(size) == sizeof target) {
        return std::nullopt;
    }
    return std::string(target, static_cast<std::size_t>(size));
}

// Whether an entry has the mode a reservation is made with: S_ISVTX and no rights but
// the owner's (the umask may have taken some of those).
bool HasReservationMode(const struct stat& st) {
    return (st.st_mode & S_ISVTX) != 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// What an entry is as a reservation.
enum class Reservation {
    None,
    ForSource,  // made for the entry asked about
    ForAnother, // known as this program's, made for another entry (or one gone)
    Unmarked,   // an unmarked one with the reservation mode, made since the time asked about
};

// What dir/name, which `target` describes, is as a reservation for the entry `source`
// (null when that entry is gone: then only a link or a mark tells one, never the mode
// alone, which an entry moved there may have of its own), for a directory when
// `directory`.
Reservation ReservationAt(int dir, const char* name, const struct stat& target,
                          const struct stat* source, bool directory, std::int64_t unmarkedSince) {
    if (S_ISLNK(target.st_mode) && !directory) {
        const std::optional<std::string> link = LinkTargetOf(dir, name);
        if (!link || !link->starts_with(kReservationLinkPrefix)) {
            return Reservation::None;
        }
        return source != nullptr && *link == ReservationLink(*source) ? Reservation::ForSource
                                                                      : Reservation::ForAnother;
    }
    const bool fits = directory
                          ? S_ISDIR(target.st_mode)
                          : S_ISREG(target.st_mode) && target.st_size == 0 && target.st_nlink == 1;
    if (!fits) {
        return Reservation::None;
    }
    const int fd = OpenPathTo(dir, name, target);
    if (fd < 0) {
        return Reservation::None;
    }
    const std::optional<std::string> mark = AttributeOf(fd, kReservationAttribute);
    Sys().Close(fd);
    if (mark) {
        if (source != nullptr && *mark == ReservationMark(*source)) {
            return Reservation::ForSource;
        }
        return mark->starts_with(kReservationMarkPrefix) ? Reservation::ForAnother
                                                         : Reservation::None;
    }
    return source != nullptr && HasReservationMode(target) &&
                   static_cast<std::int64_t>(target.st_ctime) >= unmarkedSince
               ? Reservation::Unmarked
               : Reservation::None;
}

// Whether newDir/newName, described by `target`, may be renamed over by the move of
// `source`: a reservation made for it, or an unmarked one made since `unmarkedSince`.
bool IsReservationFor(int newDir, const char* newName, const struct stat& source,
                      const struct stat& target, std::int64_t unmarkedSince) {
    const Reservation reservation =
        ReservationAt(newDir, newName, target, &source, S_ISDIR(source.st_mode), unmarkedSince);
    return reservation == Reservation::ForSource || reservation == Reservation::Unmarked;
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
    // Best effort: where the attribute is refused, or cannot be read back (as a file
    // the user may write but not read), the file stays unmarked.
    void SetMark(const std::string& value) {
        set_ = fd_ >= 0 && !value.empty() &&
               Sys().SetXattr(ProcPath(fd_).c_str(), kMovingAttribute, value.data(), value.size(),
                              0) == 0;
        if (set_ && !HasMark(value)) {
            RemoveMark();
        }
    }
    bool Marked() const { return set_; }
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

// Whether the file both names lead to (`from` and `to` describe them) carries the mark
// of this very move, held by `file`: a second name made, the old one not yet removed.
bool IsSecondName(int oldDir, const char* oldName, int newDir, const char* newName,
                  const struct stat& from, const struct stat& to, MovingFile& file) {
    return SameInode(from, to) && from.st_nlink >= 2 && file.Hold(newDir, newName, to) &&
           file.HasMark(MovingMarkAt(oldDir, oldName, newDir, newName)) &&
           BothLeadTo(oldDir, oldName, newDir, newName, to);
}

// Called when newName is taken: finishes an interrupted move of this same entry (see
// the opening comment), or fails with EEXIST.
Result<void> FinishInterrupted(int oldDir, const char* oldName, int newDir, const char* newName,
                               std::int64_t unmarkedSince) {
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
        if (!IsSecondName(oldDir, oldName, newDir, newName, from, to, file)) {
            return RenameFailure(EEXIST);
        }
        if (Sys().UnlinkAt(oldDir, oldName, 0) != 0) {
            return RenameFailure(errno);
        }
        file.RemoveMark();
        return Success();
    }
    if (IsReservationFor(newDir, newName, from, to, unmarkedSince)) {
        if (Sys().RenameAt2(oldDir, oldName, newDir, newName, 0) != 0) {
            return RenameFailure(errno);
        }
        return Success();
    }
    return RenameFailure(EEXIST);
}

// Whether newDir/newName still is the reservation described by `reserved`: the same
// inode, and a link, a directory or a file still empty.
bool StillReserved(int newDir, const char* newName, const struct stat& reserved) {
    struct stat now {};
    return LinkStat(newDir, newName, now) && SameInode(now, reserved) &&
           (now.st_mode & S_IFMT) == (reserved.st_mode & S_IFMT) &&
           (!S_ISREG(now.st_mode) || now.st_size == 0);
}

// Removes the reservation newDir/newName while it still is the one `reserved` describes.
bool RemoveReservation(int newDir, const char* newName, const struct stat& reserved) {
    if (!StillReserved(newDir, newName, reserved)) {
        return false;
    }
    return Sys().UnlinkAt(newDir, newName, S_ISDIR(reserved.st_mode) ? AT_REMOVEDIR : 0) == 0;
}

// The link way; with `markRequired` it fails with EOPNOTSUPP, having made nothing, where
// the file cannot carry the mark that lets an interrupted move be known again.
Result<void> LinkWay(int oldDir, const char* oldName, int newDir, const char* newName,
                     bool markRequired, std::int64_t unmarkedSince) {
    // A taken name is looked at before the file is marked, so that a mark met there is
    // one left by an earlier move, never this one's own.
    struct stat taken {};
    if (LinkStat(newDir, newName, taken)) {
        return FinishInterrupted(oldDir, oldName, newDir, newName, unmarkedSince);
    }
    MovingFile file;
    struct stat source {};
    if (LinkStat(oldDir, oldName, source) && file.Hold(oldDir, oldName, source)) {
        file.SetMark(MovingMarkAt(oldDir, oldName, newDir, newName));
    }
    if (markRequired && !file.Marked()) {
        return RenameFailure(EOPNOTSUPP);
    }
    if (Sys().LinkAt(oldDir, oldName, newDir, newName, 0) != 0) {
        const int error = errno;
        // The name was taken in the meantime: by nothing this move made.
        file.RemoveMark();
        return error == EEXIST ? FinishInterrupted(oldDir, oldName, newDir, newName, unmarkedSince)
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

// The new name reserved for the non-directory `source` by a symbolic link naming it;
// its description in `reserved`. Fails with the errno of symlinkat (EEXIST: the name
// is taken; EPERM and the like: the file system makes no links).
int ReserveByLink(int newDir, const char* newName, const struct stat& source,
                  struct stat& reserved) {
    const std::string target = ReservationLink(source);
    if (Sys().SymlinkAt(target.c_str(), newDir, newName) != 0) {
        return errno;
    }
    // Known as this very link only while it reads so (another process may have put an
    // entry of its own there since).
    if (!LinkStat(newDir, newName, reserved) || !S_ISLNK(reserved.st_mode) ||
        LinkTargetOf(newDir, newName) != target) {
        return EEXIST;
    }
    return 0;
}

// The plain rename over the reservation `reserved` at newDir/newName, which is removed
// again when the rename fails.
Result<void> RenameOverReservation(int oldDir, const char* oldName, int newDir, const char* newName,
                                   const struct stat& reserved) {
    // Last check that the name still holds our reservation (see the opening comment).
    if (!StillReserved(newDir, newName, reserved)) {
        return RenameFailure(EEXIST);
    }
    if (Sys().RenameAt2(oldDir, oldName, newDir, newName, 0) == 0) {
        return Success();
    }
    const int error = errno;
    RemoveReservation(newDir, newName, reserved);
    return RenameFailure(error);
}

// The reservation way (MoveByReservationAt).
Result<void> ReservationWay(int oldDir, const char* oldName, int newDir, const char* newName,
                            std::int64_t unmarkedSince) {
    struct stat source {};
    if (!LinkStat(oldDir, oldName, source)) {
        return RenameFailure(errno);
    }
    const bool directory = S_ISDIR(source.st_mode);
    struct stat reserved {};
    if (!directory) {
        const int error = ReserveByLink(newDir, newName, source, reserved);
        if (error == EEXIST) {
            return FinishInterrupted(oldDir, oldName, newDir, newName, unmarkedSince);
        }
        if (error != 0 && !SymlinkRefused(error)) {
            return RenameFailure(error);
        }
        if (error == 0) {
            return RenameOverReservation(oldDir, oldName, newDir, newName, reserved);
        }
    }
    int fd = -1;
    if (directory) {
        if (Sys().MkdirAt(newDir, newName, kReservationDirectoryMode) != 0) {
            const int error = errno;
            return error == EEXIST
                       ? FinishInterrupted(oldDir, oldName, newDir, newName, unmarkedSince)
                       : RenameFailure(error);
        }
        fd = Sys().OpenAt(newDir, newName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
    } else {
        fd = Sys().OpenAt(newDir, newName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          kReservationFileMode);
        if (fd < 0) {
            const int error = errno;
            return error == EEXIST
                       ? FinishInterrupted(oldDir, oldName, newDir, newName, unmarkedSince)
                       : RenameFailure(error);
        }
    }
    bool known = false;
    if (fd >= 0) {
        known = Sys().FStatAt(fd, "", &reserved, AT_EMPTY_PATH) == 0;
        // Best effort: an unmarked reservation is known by its mode alone.
        const std::string mark = ReservationMark(source);
        Sys().FSetXattr(fd, kReservationAttribute, mark.data(), mark.size(), 0);
        Sys().Close(fd);
    } else {
        known = LinkStat(newDir, newName, reserved) && S_ISDIR(reserved.st_mode);
    }
    if (!known) {
        return RenameFailure(EEXIST);
    }
    return RenameOverReservation(oldDir, oldName, newDir, newName, reserved);
}

} // namespace

std::string ReservationMark(const struct stat& source) {
    return std::string(kReservationMarkPrefix) +
           std::to_string(static_cast<unsigned long long>(source.st_ino));
}

std::string ReservationLink(const struct stat& source) {
    return std::string(kReservationLinkPrefix) +
           std::to_string(static_cast<unsigned long long>(source.st_ino));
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
    return LinkWay(oldDir, oldName, newDir, newName, false, kNoUnmarkedReservations);
}

Result<void> MoveByReservationAt(int oldDir, const char* oldName, int newDir, const char* newName) {
    return ReservationWay(oldDir, oldName, newDir, newName, kNoUnmarkedReservations);
}

Result<void> MoveAt(int oldDir, const char* oldName, int newDir, const char* newName,
                    std::int64_t unmarkedSince) {
    if (Sys().RenameAt2(oldDir, oldName, newDir, newName, RENAME_NOREPLACE) == 0) {
        return Success();
    }
    const int error = errno;
    if (error == EEXIST) {
        return FinishInterrupted(oldDir, oldName, newDir, newName, unmarkedSince);
    }
    if (!FlagRefused(error)) {
        return RenameFailure(error);
    }
    struct stat st {};
    if (!LinkStat(oldDir, oldName, st)) {
        return RenameFailure(errno);
    }
    if (!S_ISDIR(st.st_mode)) {
        Result<void> linked = LinkWay(oldDir, oldName, newDir, newName, true, unmarkedSince);
        if (linked.Ok() || !LinkRefused(linked.Error().Code)) {
            return linked;
        }
    }
    return ReservationWay(oldDir, oldName, newDir, newName, unmarkedSince);
}

MoveLeft LeftAt(int oldDir, const char* oldName, int newDir, const char* newName,
                std::int64_t unmarkedSince) {
    struct stat from {};
    struct stat to {};
    const bool oldThere = LinkStat(oldDir, oldName, from);
    const bool newThere = LinkStat(newDir, newName, to);
    if (!newThere) {
        return oldThere ? MoveLeft::Nothing : MoveLeft::Gone;
    }
    if (!oldThere) {
        // The entry moved there, unless what is there is known as a reservation by more
        // than its mode (which an entry moved there may have of its own).
        return ReservationAt(newDir, newName, to, nullptr, S_ISDIR(to.st_mode),
                             kNoUnmarkedReservations) == Reservation::ForAnother
                   ? MoveLeft::ReservedAlone
                   : MoveLeft::Made;
    }
    if (SameInode(from, to)) {
        MovingFile file;
        return !SameEntry(oldDir, oldName, newDir, newName) &&
                       IsSecondName(oldDir, oldName, newDir, newName, from, to, file)
                   ? MoveLeft::SecondName
                   : MoveLeft::Taken;
    }
    if (IsReservationFor(newDir, newName, from, to, unmarkedSince)) {
        return MoveLeft::Reserved;
    }
    // An empty file, or a directory that may be empty (no subdirectory), of the kind
    // moved: maybe this move's reservation with neither mark nor mode to tell it.
    const bool empty = S_ISDIR(from.st_mode)
                           ? S_ISDIR(to.st_mode) && to.st_nlink <= 2
                           : S_ISREG(to.st_mode) && to.st_size == 0 && to.st_nlink == 1;
    return empty ? MoveLeft::TakenByEmpty : MoveLeft::Taken;
}

Result<MoveLeft> TakeBackAt(int oldDir, const char* oldName, int newDir, const char* newName,
                            std::int64_t unmarkedSince) {
    const MoveLeft left = LeftAt(oldDir, oldName, newDir, newName, unmarkedSince);
    struct stat from {};
    struct stat to {};
    switch (left) {
    case MoveLeft::SecondName: {
        // The new name goes only while both still lead to the marked file.
        MovingFile file;
        if (!LinkStat(oldDir, oldName, from) || !LinkStat(newDir, newName, to) ||
            !IsSecondName(oldDir, oldName, newDir, newName, from, to, file)) {
            return RenameFailure(EEXIST).Error();
        }
        if (Sys().UnlinkAt(newDir, newName, 0) != 0) {
            return RenameFailure(errno).Error();
        }
        file.RemoveMark();
        return left;
    }
    case MoveLeft::Reserved:
    case MoveLeft::ReservedAlone:
        if (!LinkStat(newDir, newName, to)) {
            return left; // gone meanwhile
        }
        if (!StillReserved(newDir, newName, to)) {
            return RenameFailure(EEXIST).Error();
        }
        if (Sys().UnlinkAt(newDir, newName, S_ISDIR(to.st_mode) ? AT_REMOVEDIR : 0) != 0) {
            return RenameFailure(errno).Error();
        }
        return left;
    case MoveLeft::Nothing: {
        // A mark the link way set before it was killed, with nothing linked yet.
        MovingFile file;
        if (LinkStat(oldDir, oldName, from) && file.Hold(oldDir, oldName, from) &&
            file.HasMark(MovingMarkAt(oldDir, oldName, newDir, newName))) {
            file.RemoveMark();
        }
        return left;
    }
    default:
        return left;
    }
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
