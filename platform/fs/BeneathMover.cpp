// The mover resolves each path in two parts. The old base is opened as the user gave
// it, links followed, once (again at a later move when it could not be opened); a base
// longer than PATH_MAX one component at a time. So is the new base as far as it is the
// old one's own components; the components where it differs are the ones the run made
// plain (the chosen directory's name, or an ancestor's, with its diacritics taken off),
// names the user never chose: each is opened without following a link, so that a
// symbolic link "Ucty" beside the chosen "Účty" fails every move below it with ELOOP
// instead of moving the entries wherever it points. A real directory there is moved
// into, as the window's rename command does. The directory part below it is
// opened from the base's descriptor without following any symbolic link: one openat2 call with
// RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS where the kernel has it, otherwise
// one openat(O_PATH | O_DIRECTORY | O_NOFOLLOW) per component, each from the descriptor of the one
// before. The last component is never resolved: MoveAt renames it between the two parent
// descriptors, acting on a link itself when it is one.
//
// Directory descriptors are kept in a small cache (least recently used goes first) so
// that consecutive moves in the same directories resolve nothing. A descriptor stands
// for the directory that was found, without links, at its first use; a swap of its path
// for a symbolic link later cannot lead a move to the link's target. A successful move
// closes every cached descriptor at or below its old path and its new path, so that a
// path through a directory this mover renamed fails as its old path no longer exists,
// and a path through the new name is resolved afresh. ForgetDirectories closes them all,
// for a caller that pauses between moves (so that each move after it resolves its paths
// as they stand then).

#include "fs/BeneathMover.h"
#include "fs/MoveFallback.h"
#include "fs/PathNames.h"
#include "fs/SysCalls.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <linux/openat2.h>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace plavun::fs {

namespace {

constexpr std::size_t kCachedDirectories = 8;
constexpr int kOldBase = 0;
constexpr int kNewBase = 1;

// "" is the root directory; trailing slashes go (but "/" stays).
std::string NormalBase(std::string base) {
    if (base.empty()) {
        return "/";
    }
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    return base;
}

// A path split below its base: the directory part (components joined by single
// slashes, "" for the base itself) and the last component.
struct Split {
    std::string Directory;
    std::string Name;
};

// Splits `path` below `base`; errno value on failure (EINVAL when the path does not lie
// below the base, names the base itself, holds a NUL, a ".." component, or ends in '/'
// or "."). "." components and repeated slashes in the directory part are dropped.
int SplitBelow(std::string_view path, std::string_view base, Split& split) {
    std::string_view rest;
    if (base == "/") {
        if (path.empty() || path.front() != '/') {
            return EINVAL;
        }
        rest = path.substr(1);
    } else {
        if (path.size() <= base.size() || path.substr(0, base.size()) != base ||
            path[base.size()] != '/') {
            return EINVAL;
        }
        rest = path.substr(base.size() + 1);
    }
    if (rest.find('\0') != std::string_view::npos) {
        return EINVAL;
    }
    split.Directory.clear();
    split.Name.clear();
    std::string_view name;
    const int error = SplitLastName(
        rest,
        [&split](std::string_view part) {
            if (!split.Directory.empty()) {
                split.Directory += '/';
            }
            split.Directory += part;
        },
        name);
    if (error != 0) {
        return error;
    }
    split.Name = name;
    return 0;
}

// The length of the leading part of `newBase` made of whole components that are the
// same in `oldBase` ("/a/Jána/x" and "/a/Jana/x": 2, the length of "/a"; the root's own
// '/' is no component: "/" alone gives 0).
std::size_t CommonLength(std::string_view oldBase, std::string_view newBase) {
    std::size_t common = 0;
    for (std::size_t i = 0;; ++i) {
        const bool oldEnd = i == oldBase.size() || oldBase[i] == '/';
        const bool newEnd = i == newBase.size() || newBase[i] == '/';
        if (oldEnd && newEnd) {
            common = i;
            if (i == oldBase.size() || i == newBase.size()) {
                return common;
            }
            continue;
        }
        if (oldEnd != newEnd || oldBase[i] != newBase[i]) {
            return common;
        }
    }
}

// Whether `path` is `prefix` or lies below it (both directory parts as Split gives).
bool AtOrBelow(std::string_view path, std::string_view prefix) {
    return path.size() >= prefix.size() && path.substr(0, prefix.size()) == prefix &&
           (path.size() == prefix.size() || path[prefix.size()] == '/');
}

} // namespace

struct BeneathMover::State {
    struct Base {
        std::string Path;
        int Fd = -1;
    };
    struct Cached {
        int Base;
        std::string Directory;
        int Fd;
        std::uint64_t LastUse;
    };

    Base Bases[2];
    // What each base must be, once ExpectBases says so (checked when it is opened).
    std::optional<DirectoryIdentity> Expected[2];
    std::int64_t UnmarkedSince = kNoUnmarkedReservations;
    // The new base split where it leaves the old one: its leading components that are
    // the old base's own (opened as given, like the old base), and the rest, which the
    // run made plain (opened without following a link: see the opening comment).
    std::string NewCommon;
    std::string NewRest;
    bool SameBase = false;
    bool HaveOpenAt2 = true;
    std::vector<Cached> Cache;
    std::uint64_t Clock = 0;

    ~State() {
        Forget();
        for (Base& base : Bases) {
            if (base.Fd >= 0) {
                Sys().Close(base.Fd);
            }
        }
    }

    void Forget() {
        for (const Cached& cached : Cache) {
            Sys().Close(cached.Fd);
        }
        Cache.clear();
    }

    int BaseIndex(int which) const { return SameBase ? kOldBase : which; }

    // The base's descriptor, or -1 with errno set (ENOENT when it is not the directory
    // ExpectBases named).
    int BaseFd(int which) {
        const int index = BaseIndex(which);
        Base& base = Bases[index];
        if (base.Fd < 0) {
            base.Fd = index == kOldBase ? OpenAsGiven(base.Path) : OpenNewBase();
            if (base.Fd >= 0 && !IsExpected(index, base.Fd)) {
                Sys().Close(base.Fd);
                base.Fd = -1;
                errno = ENOENT;
            }
        }
        return base.Fd;
    }

    static bool IdentityOf(int fd, DirectoryIdentity& identity) {
        struct stat st {};
        if (Sys().FStatAt(fd, "", &st, AT_EMPTY_PATH) != 0) {
            return false;
        }
        identity.Volume = static_cast<std::uint64_t>(st.st_dev);
        identity.File = static_cast<std::uint64_t>(st.st_ino);
        return true;
    }

    // Whether base `index`, open as `fd`, is the directory it is expected to be.
    bool IsExpected(int index, int fd) const {
        const std::optional<DirectoryIdentity>& expected =
            Expected[index == kOldBase || SameBase ? kOldBase : kNewBase];
        DirectoryIdentity identity;
        return !expected || (IdentityOf(fd, identity) && identity == *expected);
    }

    // The new base: its common part as given, the rest without links. -1 with errno
    // set (ELOOP for a link in the rest).
    int OpenNewBase(std::string* link = nullptr) {
        const int common = OpenAsGiven(NewCommon);
        if (common < 0 || NewRest.empty()) {
            return common;
        }
        std::size_t reached = 0;
        const int fd = OpenWithoutLinks(common, NewRest, &reached);
        if (fd < 0 && errno == ELOOP && link != nullptr) {
            *link = (NewCommon == "/" ? "" : NewCommon) + "/" + NewRest.substr(0, reached);
        }
        const int error = errno;
        Sys().Close(common);
        errno = error;
        return fd;
    }

    // `path` (components below `from`, ".." among them allowed) opened one component
    // at a time, never through a symbolic link: ELOOP when a component is one. -1 with
    // errno set.
    // `reached` is set to the length of the leading part of `path` up to the component
    // that failed (that one included).
    static int OpenWithoutLinks(int from, std::string_view path, std::size_t* reached) {
        int fd = from;
        int failed = 0;
        paths::ForEachPathName(path, [&](std::string_view name) {
            *reached = static_cast<std::size_t>(name.data() - path.data()) + name.size();
            if (name.empty() || name == ".") {
                return true;
            }
            const std::string part(name);
            int next =
                Sys().OpenAt(fd, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
            int error = errno;
            struct stat st {};
            if (next < 0 && error == ENOTDIR &&
                Sys().FStatAt(fd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(st.st_mode)) {
                error = ELOOP;
            }
            if (fd != from) {
                Sys().Close(fd);
            }
            if (next < 0) {
                failed = error;
                return false;
            }
            fd = next;
            return true;
        });
        if (failed != 0) {
            errno = failed;
            return -1;
        }
        return fd == from ? Sys().OpenAt(from, ".", O_PATH | O_DIRECTORY | O_CLOEXEC, 0) : fd;
    }

    // A directory opened by its path as it stands, links followed; one component at a
    // time from the root (or the working directory) when the path is longer than the
    // system takes whole. -1 with errno set.
    static int OpenAsGiven(const std::string& path) {
        constexpr int kFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
        const int fd = Sys().OpenAt(AT_FDCWD, path.c_str(), kFlags, 0);
        if (fd >= 0 || errno != ENAMETOOLONG) {
            return fd;
        }
        int at = Sys().OpenAt(AT_FDCWD, path.front() == '/' ? "/" : ".", kFlags, 0);
        paths::ForEachPathName(path, [&at](std::string_view name) {
            if (at < 0) {
                return false;
            }
            if (name.empty()) {
                return true;
            }
            const std::string part(name);
            const int next = Sys().OpenAt(at, part.c_str(), kFlags, 0);
            const int error = errno;
            Sys().Close(at);
            at = next;
            errno = error;
            return true;
        });
        return at;
    }

    // Opens `directory` below `baseFd` without following a link; -1 with errno set.
    int OpenBeneath(int baseFd, const std::string& directory) {
        if (HaveOpenAt2) {
            struct open_how how {};
            how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
            how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
            const int fd = Sys().OpenAt2(baseFd, directory.c_str(), &how, sizeof how);
            if (fd >= 0) {
                return fd;
            }
            const int error = errno;
            if (error == ENOSYS || error == EPERM || error == EINVAL) {
                // Not in this kernel, or refused by a filter: the slow way from now on.
                HaveOpenAt2 = false;
            } else if (error != ENAMETOOLONG) {
                errno = error;
                return -1;
            }
        }
        // One component at a time, which also reaches below PATH_MAX's depth.
        int fd = baseFd;
        int failed = 0;
        if (!directory.empty()) {
            paths::ForEachPathName(directory, [&](std::string_view name) {
                const std::string part(name);
                const int next = Sys().OpenAt(fd, part.c_str(),
                                              O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
                const int error = errno;
                if (fd != baseFd) {
                    Sys().Close(fd);
                }
                if (next < 0) {
                    failed = error;
                    return false;
                }
                fd = next;
                return true;
            });
        }
        if (failed != 0) {
            errno = failed;
            return -1;
        }
        return fd;
    }

    // The descriptor of `directory` below base `which` (owned by the mover); -1 with
    // errno set.
    int Directory(int which, const std::string& directory) {
        const int baseFd = BaseFd(which);
        if (baseFd < 0 || directory.empty()) {
            return baseFd;
        }
        const int base = BaseIndex(which);
        for (Cached& cached : Cache) {
            if (cached.Base == base && cached.Directory == directory) {
                cached.LastUse = ++Clock;
                return cached.Fd;
            }
        }
        const int fd = OpenBeneath(baseFd, directory);
        if (fd < 0) {
            return -1;
        }
        if (Cache.size() >= kCachedDirectories) {
            auto oldest = Cache.begin();
            for (auto it = Cache.begin(); it != Cache.end(); ++it) {
                if (it->LastUse < oldest->LastUse) {
                    oldest = it;
                }
            }
            Sys().Close(oldest->Fd);
            Cache.erase(oldest);
        }
        Cache.push_back({base, directory, fd, ++Clock});
        return fd;
    }

    // Closes the cached descriptors of base `which` at or below `path`.
    void Invalidate(int which, const std::string& path) {
        const int base = BaseIndex(which);
        for (auto it = Cache.begin(); it != Cache.end();) {
            if (it->Base == base && AtOrBelow(it->Directory, path)) {
                Sys().Close(it->Fd);
                it = Cache.erase(it);
            } else {
                ++it;
            }
        }
    }
};

BeneathMover::BeneathMover(std::string oldBase, std::string newBase)
    : state_(std::make_unique<State>()) {
    state_->Bases[kOldBase].Path = NormalBase(std::move(oldBase));
    state_->Bases[kNewBase].Path = NormalBase(std::move(newBase));
    state_->SameBase = state_->Bases[kOldBase].Path == state_->Bases[kNewBase].Path;
    const std::size_t common =
        CommonLength(state_->Bases[kOldBase].Path, state_->Bases[kNewBase].Path);
    const std::string& whole = state_->Bases[kNewBase].Path;
    state_->NewCommon = common == 0 ? (whole.front() == '/' ? "/" : ".") : whole.substr(0, common);
    state_->NewRest = whole.substr(std::min(whole.size(), common + 1));
    // Taken as they stand now; a base that cannot be opened yet is tried again later.
    state_->BaseFd(kOldBase);
    state_->BaseFd(kNewBase);
}

BeneathMover::~BeneathMover() = default;

void BeneathMover::ForgetDirectories() {
    state_->Forget();
}

bool BeneathMover::BaseIdentity(bool newBase, DirectoryIdentity& identity) {
    const int fd = state_->BaseFd(newBase ? kNewBase : kOldBase);
    return fd >= 0 && State::IdentityOf(fd, identity);
}

void BeneathMover::ExpectBases(const std::optional<DirectoryIdentity>& oldBase,
                               const std::optional<DirectoryIdentity>& newBase) {
    State& s = *state_;
    s.Expected[kOldBase] = oldBase;
    s.Expected[kNewBase] = s.SameBase ? oldBase : newBase;
    // A base held already is checked now; from here on it is the one every move uses.
    for (const int which : {kOldBase, kNewBase}) {
        State::Base& base = s.Bases[which];
        if (base.Fd >= 0 && !s.IsExpected(which, base.Fd)) {
            s.Forget();
            Sys().Close(base.Fd);
            base.Fd = -1;
        }
    }
}

void BeneathMover::TakeUnmarkedReservationsSince(std::int64_t since) {
    state_->UnmarkedSince = since;
}

MoveLeft BeneathMover::Left(std::string_view from, Base fromBase, std::string_view to, Base toBase,
                            std::int64_t unmarkedSince) {
    State& s = *state_;
    const int fromWhich = fromBase == Base::New ? kNewBase : kOldBase;
    const int toWhich = toBase == Base::New ? kNewBase : kOldBase;
    Split a, b;
    if (SplitBelow(from, s.Bases[s.BaseIndex(fromWhich)].Path, a) != 0 ||
        SplitBelow(to, s.Bases[s.BaseIndex(toWhich)].Path, b) != 0) {
        return MoveLeft::Gone;
    }
    const int fromDir = s.Directory(fromWhich, a.Directory);
    const int toDir = s.Directory(toWhich, b.Directory);
    if (fromDir < 0 && toDir < 0) {
        return MoveLeft::Gone;
    }
    if (fromDir < 0 || toDir < 0) {
        // One side's directory is missing: the entry can only be on the other.
        struct stat st {};
        const bool there =
            Sys().FStatAt(fromDir < 0 ? toDir : fromDir, (fromDir < 0 ? b : a).Name.c_str(), &st,
                          AT_SYMLINK_NOFOLLOW) == 0;
        return !there ? MoveLeft::Gone : fromDir < 0 ? MoveLeft::Made : MoveLeft::Nothing;
    }
    return LeftAt(fromDir, a.Name.c_str(), toDir, b.Name.c_str(), unmarkedSince);
}

Result<MoveLeft> BeneathMover::TakeBack(std::string_view from, Base fromBase, std::string_view to,
                                        Base toBase, std::int64_t unmarkedSince) {
    State& s = *state_;
    const int fromWhich = fromBase == Base::New ? kNewBase : kOldBase;
    const int toWhich = toBase == Base::New ? kNewBase : kOldBase;
    Split a, b;
    if (const int error = SplitBelow(from, s.Bases[s.BaseIndex(fromWhich)].Path, a); error != 0) {
        return RenameFailure(error).Error();
    }
    if (const int error = SplitBelow(to, s.Bases[s.BaseIndex(toWhich)].Path, b); error != 0) {
        return RenameFailure(error).Error();
    }
    const int fromDir = s.Directory(fromWhich, a.Directory);
    if (fromDir < 0) {
        return RenameFailure(errno).Error();
    }
    const int toDir = s.Directory(toWhich, b.Directory);
    if (toDir < 0) {
        return RenameFailure(errno).Error();
    }
    return TakeBackAt(fromDir, a.Name.c_str(), toDir, b.Name.c_str(), unmarkedSince);
}

int BeneathMover::NewBaseState(std::string& link) {
    State& s = *state_;
    if (s.SameBase) {
        return s.BaseFd(kOldBase) < 0 ? errno : 0;
    }
    const int fd = s.OpenNewBase(&link);
    if (fd < 0) {
        return errno;
    }
    Sys().Close(fd);
    return 0;
}

bool BeneathMover::Exists(std::string_view path, bool newBase) {
    State& s = *state_;
    const int which = newBase ? kNewBase : kOldBase;
    Split split;
    if (SplitBelow(path, s.Bases[s.BaseIndex(which)].Path, split) != 0) {
        return false;
    }
    const int dir = s.Directory(which, split.Directory);
    struct stat st {};
    return dir >= 0 && Sys().FStatAt(dir, split.Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

Result<void> BeneathMover::Move(std::string_view oldPath, std::string_view newPath) {
    State& s = *state_;
    Split from, to;
    if (const int error = SplitBelow(oldPath, s.Bases[kOldBase].Path, from); error != 0) {
        return RenameFailure(error);
    }
    if (const int error = SplitBelow(newPath, s.Bases[s.BaseIndex(kNewBase)].Path, to);
        error != 0) {
        return RenameFailure(error);
    }
    const int oldDir = s.Directory(kOldBase, from.Directory);
    if (oldDir < 0) {
        return RenameFailure(errno);
    }
    const int newDir = s.Directory(kNewBase, to.Directory);
    if (newDir < 0) {
        return RenameFailure(errno);
    }
    if (s.BaseIndex(kNewBase) == kOldBase && from.Directory == to.Directory &&
        from.Name == to.Name) {
        struct stat st {};
        return Sys().FStatAt(oldDir, from.Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
                   ? Result<void>{}
                   : RenameFailure(errno);
    }
    Result<void> result =
        MoveAt(oldDir, from.Name.c_str(), newDir, to.Name.c_str(), s.UnmarkedSince);
    if (result.Ok()) {
        const auto join = [](const Split& split) {
            return split.Directory.empty() ? split.Name : split.Directory + "/" + split.Name;
        };
        // Both paths below both bases: the two may be one directory spelt two ways.
        for (const std::string& path : {join(from), join(to)}) {
            s.Invalidate(kOldBase, path);
            if (!s.SameBase) {
                s.Invalidate(kNewBase, path);
            }
        }
    }
    return result;
}

} // namespace plavun::fs
