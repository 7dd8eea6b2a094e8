#pragma once
// A rig over the file-system layer's system calls for the race tests: it makes the
// kernel refuse RENAME_NOREPLACE, hard links, symbolic links, openat2 or extended
// attributes, or drop the sticky bit of what it makes (as FUSE mounts such as bindfs
// do), runs a test's code at a chosen step of a move, and counts the calls. One rig at
// a time.

#include "fs/SysCalls.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace plavun::test {

class SysCallsRig {
public:
    // Refusals, as the file systems that refuse them answer.
    bool RefuseNoReplace = false; // renameat2 with RENAME_NOREPLACE: EINVAL (bindfs does)
    bool RefuseLinks = false;     // linkat: EPERM
    bool RefuseOpenAt2 = false;   // openat2: ENOSYS (kernels before 5.6)
    bool RefuseXattrs = false;    // fsetxattr and setxattr: EOPNOTSUPP
    bool RefuseSymlinks = false;  // symlinkat: EPERM (as FAT and exFAT mounts answer)
    bool DropStickyBit = false;   // an exclusive create or a mkdir makes no S_ISVTX

    // Code run at a step, once each (cleared before it runs): before any rename call,
    // before a rename without RENAME_NOREPLACE, before a hard link and right after one
    // was made, before an exclusive create, a mkdir or a symbolic link, right after one
    // of those made the reservation, and before and right after a name is removed.
    std::function<void()> BeforeRename;
    std::function<void()> BeforePlainRename;
    std::function<void()> BeforeLink;
    std::function<void()> AfterLink;
    std::function<void()> BeforeReserve;
    std::function<void()> AfterReserve;
    std::function<void()> BeforeUnlink;
    std::function<void()> AfterUnlink;

    // Calls seen.
    int Renames = 0;
    int PlainRenames = 0;
    int Links = 0;
    int Reservations = 0;
    int OpenAt2Calls = 0;
    int Opens = 0;
    int Closes = 0;

    SysCallsRig() {
        current_ = this;
        fs::SysCalls& calls = override_.Calls();
        calls.RenameAt2 = &Rename;
        calls.LinkAt = &Link;
        calls.UnlinkAt = &Unlink;
        calls.OpenAt = &Open;
        calls.OpenAt2 = &Open2;
        calls.MkdirAt = &Mkdir;
        calls.SymlinkAt = &Symlink;
        calls.Close = &Close;
        calls.FSetXattr = &FSetXattr;
        calls.SetXattr = &SetXattr;
    }
    ~SysCallsRig() { current_ = nullptr; }
    SysCallsRig(const SysCallsRig&) = delete;
    SysCallsRig& operator=(const SysCallsRig&) = delete;

private:
    static void Run(std::function<void()>& step) {
        if (step) {
            std::function<void()> body = std::move(step);
            step = nullptr;
            body();
        }
    }
    static const fs::SysCalls& Real() { return current_->override_.Saved(); }

    static int Rename(int oldDir, const char* oldName, int newDir, const char* newName,
                      unsigned flags) {
        SysCallsRig& rig = *current_;
        ++rig.Renames;
        Run(rig.BeforeRename);
        if ((flags & RENAME_NOREPLACE) != 0 && rig.RefuseNoReplace) {
            errno = EINVAL;
            return -1;
        }
        if ((flags & RENAME_NOREPLACE) == 0) {
            ++rig.PlainRenames;
            Run(rig.BeforePlainRename);
        }
        return Real().RenameAt2(oldDir, oldName, newDir, newName, flags);
    }
    static int Link(int oldDir, const char* oldName, int newDir, const char* newName, int flags) {
        SysCallsRig& rig = *current_;
        ++rig.Links;
        if (rig.RefuseLinks) {
            errno = EPERM;
            return -1;
        }
        Run(rig.BeforeLink);
        const int result = Real().LinkAt(oldDir, oldName, newDir, newName, flags);
        if (result == 0) {
            Run(rig.AfterLink);
        }
        return result;
    }
    static int Unlink(int dir, const char* name, int flags) {
        Run(current_->BeforeUnlink);
        const int result = Real().UnlinkAt(dir, name, flags);
        if (result == 0) {
            Run(current_->AfterUnlink);
        }
        return result;
    }
    static int Open(int dir, const char* name, int flags, mode_t mode) {
        SysCallsRig& rig = *current_;
        const bool reserving = (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL);
        if (reserving) {
            Run(rig.BeforeReserve);
            if (rig.DropStickyBit) {
                mode &= ~static_cast<mode_t>(S_ISVTX);
            }
        }
        const int fd = Real().OpenAt(dir, name, flags, mode);
        if (fd >= 0) {
            ++rig.Opens;
            if (reserving) {
                ++rig.Reservations;
                Run(rig.AfterReserve);
            }
        }
        return fd;
    }
    static int Open2(int dir, const char* name, const struct open_how* how, std::size_t size) {
        SysCallsRig& rig = *current_;
        ++rig.OpenAt2Calls;
        if (rig.RefuseOpenAt2) {
            errno = ENOSYS;
            return -1;
        }
        const int fd = Real().OpenAt2(dir, name, how, size);
        if (fd >= 0) {
            ++rig.Opens;
        }
        return fd;
    }
    static int Mkdir(int dir, const char* name, mode_t mode) {
        SysCallsRig& rig = *current_;
        Run(rig.BeforeReserve);
        if (rig.DropStickyBit) {
            mode &= ~static_cast<mode_t>(S_ISVTX);
        }
        const int result = Real().MkdirAt(dir, name, mode);
        if (result == 0) {
            ++rig.Reservations;
            Run(rig.AfterReserve);
        }
        return result;
    }
    static int Symlink(const char* target, int dir, const char* name) {
        SysCallsRig& rig = *current_;
        if (rig.RefuseSymlinks) {
            errno = EPERM;
            return -1;
        }
        Run(rig.BeforeReserve);
        const int result = Real().SymlinkAt(target, dir, name);
        if (result == 0) {
            ++rig.Reservations;
            Run(rig.AfterReserve);
        }
        return result;
    }
    static int Close(int fd) {
        ++current_->Closes;
        return Real().Close(fd);
    }
    static int FSetXattr(int fd, const char* attribute, const void* value, std::size_t size,
                         int flags) {
        if (current_->RefuseXattrs) {
            errno = EOPNOTSUPP;
            return -1;
        }
        return Real().FSetXattr(fd, attribute, value, size, flags);
    }
    static int SetXattr(const char* path, const char* attribute, const void* value,
                        std::size_t size, int flags) {
        if (current_->RefuseXattrs) {
            errno = EOPNOTSUPP;
            return -1;
        }
        return Real().SetXattr(path, attribute, value, size, flags);
    }

    inline static SysCallsRig* current_ = nullptr;
    fs::SysCallsOverride override_;
};

} // namespace plavun::test
