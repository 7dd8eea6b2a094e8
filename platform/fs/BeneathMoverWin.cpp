// The mover on Windows. Each move resolves its two paths afresh: the base (old or
// new) as the user gave it, links followed (of the new base only the part that is the
// old base's own: each component where it differs, which the run made plain, is
// opened as itself, and a junction or a directory link there fails with ELOOP), then every
// directory component below it opened with CreateFileW(FILE_FLAG_OPEN_REPARSE_POINT), so that a
// junction or a directory symbolic link is opened as itself, and checked with
// GetFileInformationByHandle to be a directory and no reparse point. The handles are
// opened without FILE_SHARE_DELETE, so while the move holds them none of those
// directories can be renamed, removed or replaced: the full paths that MoveFileExW is
// then given lead through exactly the directories that were checked.
//
// Nothing is held between moves. A handle kept without FILE_SHARE_DELETE would keep
// everyone else from renaming that directory, the next move of this program
// included (the parallel rename runs one mover per thread), and Windows refuses to
// rename a directory while anything below it is open. So ForgetDirectories has
// nothing to forget, and each move resolves its paths as they stand then.

#include "fs/BeneathMover.h"
#include "fs/MoveFileWin.h"
#include "fs/PathNames.h"
#include "fs/Win32.h"

#include "core/Paths.h"
#include "core/SystemError.h"
#include "core/Utf16.h"

#include <cerrno>
#include <cstdint>
#include <optional>
#include <vector>

namespace plavun::fs {

namespace {

constexpr int kOldBase = 0;
constexpr int kNewBase = 1;

// Trailing separators go, but a root keeps its own; "" is the current drive's root.
std::string NormalBase(std::string base) {
    if (base.empty()) {
        return std::string(1, paths::kSeparator);
    }
    while (paths::EndsWithSeparator(base)) {
        base.pop_back();
    }
    return base;
}

// A path split below its base: the directory components and the last one.
struct Split {
    std::vector<std::string> Directory;
    std::string Name;
};

// Splits `path` below `base`; errno value on failure (EINVAL when the path does not lie
// below the base, names the base itself, holds a NUL, a ".." component, or ends in a
// separator or "."). "." components and repeated separators are dropped.
int SplitBelow(std::string_view path, std::string_view base, Split& split) {
    std::string_view rest;
    if (path.size() <= base.size() || path.substr(0, base.size()) != base) {
        return EINVAL;
    }
    if (paths::IsSeparator(base.back())) {
        rest = path.substr(base.size()); // a root: its separator is the base's own
    } else if (paths::IsSeparator(path[base.size()])) {
        rest = path.substr(base.size() + 1);
    } else {
        return EINVAL;
    }
    if (rest.find('\0') != std::string_view::npos) {
        return EINVAL;
    }
    split.Directory.clear();
    split.Name.clear();
    std::string_view name;
    const int error = SplitLastName(
        rest, [&split](std::string_view part) { split.Directory.emplace_back(part); }, name);
    if (error != 0) {
        return error;
    }
    split.Name = name;
    return 0;
}

// Directory handles held for one move, closed when it goes.
class Held {
public:
    Held() = default;
    ~Held() {
        for (const HANDLE handle : handles_) {
            CloseHandle(handle);
        }
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    // Opens `path` and holds it; with `asItself`, a reparse point is opened as itself
    // and refused. 0 or the errno value of the failure.
    int Hold(const std::wstring& path, bool asItself) {
        const DWORD flags =
            FILE_FLAG_BACKUP_SEMANTICS | (asItself ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
        const HANDLE handle =
            CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, flags, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            return LastWin32Errno();
        }
        handles_.push_back(handle);
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(handle, &info)) {
            return LastWin32Errno();
        }
        last_.Volume = info.dwVolumeSerialNumber;
        last_.File = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        if (asItself && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            return ELOOP;
        }
        if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            return ENOTDIR;
        }
        return 0;
    }

    // The identity of the directory held last.
    const DirectoryIdentity& Last() const { return last_; }

private:
    std::vector<HANDLE> handles_;
    DirectoryIdentity last_;
};

// The length of the leading part of `newBase` that is the old base's own: its root
// and the whole components that are the same in `oldBase` (case and all).
std::size_t CommonLength(std::string_view oldBase, std::string_view newBase) {
    const std::size_t root = paths::RootLength(newBase);
    if (paths::RootLength(oldBase) != root || oldBase.substr(0, root) != newBase.substr(0, root)) {
        return 0;
    }
    std::size_t common = root;
    for (std::size_t i = root;; ++i) {
        const bool oldEnd = i == oldBase.size() || paths::IsSeparator(oldBase[i]);
        const bool newEnd = i == newBase.size() || paths::IsSeparator(newBase[i]);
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

} // namespace

struct BeneathMover::State {
    std::string Bases[2];
    std::optional<std::wstring> Wide[2]; // the bases as the Win32 calls take them
    int WideError[2] = {0, 0};
    // The new base split where it leaves the old one: the part that is the old base's
    // own (taken as given) and the components the run made plain (each opened as
    // itself: a junction or a directory link there fails with ELOOP).
    std::optional<std::wstring> NewCommon;
    std::vector<std::string> NewRest;
    bool SameBase = false;
    // What each base must be, once ExpectBases says so: checked on the handle each
    // move holds, so the move acts in that very directory.
    std::optional<DirectoryIdentity> Expected[2];

    int BaseIndex(int which) const { return SameBase ? kOldBase : which; }

    // Holds base `base` (an index) as the moves reach it, `path` then its full path;
    // errno value on failure.
    int HoldBase(int base, Held& held, std::wstring& path) {
        const int error = HoldBaseAsIs(base, held, path);
        if (error == 0 && Expected[base] && !(held.Last() == *Expected[base])) {
            return ENOENT;
        }
        return error;
    }
    int HoldBaseAsIs(int base, Held& held, std::wstring& path) {
        if (!Wide[base]) {
            return WideError[base];
        }
        if (base == kOldBase || NewRest.empty()) {
            path = *Wide[base];
            return held.Hold(path, false);
        }
        if (!NewCommon) {
            return WideError[kNewBase];
        }
        path = *NewCommon;
        if (const int error = held.Hold(path, false); error != 0) {
            return error;
        }
        for (const std::string& component : NewRest) {
            const std::optional<std::wstring> name = utf16::WideFromUtf8(component);
            if (!name) {
                return EILSEQ;
            }
            path = win::Join(path, *name);
            if (const int error = held.Hold(path, true); error != 0) {
                if (error == ELOOP) {
                    LinkMet = component;
                }
                return error;
            }
        }
        return 0;
    }
    std::string LinkMet; // the component HoldBase last failed on with ELOOP

    // The full path of `split` below base `which`, its directories held (the base,
    // links followed, and each component below, as itself); errno value on failure.
    int Resolve(int which, const Split& split, Held& held, std::wstring& full) {
        const int base = BaseIndex(which);
        if (!Wide[base]) {
            return WideError[base];
        }
        std::wstring path;
        if (const int error = HoldBase(base, held, path); error != 0) {
            return error;
        }
        for (const std::string& component : split.Directory) {
            const std::optional<std::wstring> name = utf16::WideFromUtf8(component);
            if (!name) {
                return EILSEQ;
            }
            path = win::Join(path, *name);
            if (const int error = held.Hold(path, true); error != 0) {
                return error;
            }
        }
        const std::optional<std::wstring> name = utf16::WideFromUtf8(split.Name);
        if (!name) {
            return EILSEQ;
        }
        full = win::Join(path, *name);
        return 0;
    }
};

BeneathMover::BeneathMover(std::string oldBase, std::string newBase)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.Bases[kOldBase] = NormalBase(std::move(oldBase));
    s.Bases[kNewBase] = NormalBase(std::move(newBase));
    s.SameBase = s.Bases[kOldBase] == s.Bases[kNewBase];
    for (const int which : {kOldBase, kNewBase}) {
        s.Wide[which] = win::ExtendedPath(s.Bases[which]);
        s.WideError[which] = s.Wide[which] ? 0 : errno;
    }
    const std::string& whole = s.Bases[kNewBase];
    const std::size_t common = CommonLength(s.Bases[kOldBase], whole);
    if (!s.SameBase && common > 0 && common < whole.size()) {
        std::string head = whole.substr(0, common);
        s.NewCommon = win::ExtendedPath(head);
        paths::ForEachPathName(std::string_view(whole).substr(common), [&s](std::string_view name) {
            if (!name.empty() && name != ".") {
                s.NewRest.emplace_back(name);
            }
            return true;
        });
    }
}

bool BeneathMover::BaseIdentity(bool newBase, DirectoryIdentity& identity) {
    State& s = *state_;
    Held held;
    std::wstring path;
    if (s.HoldBaseAsIs(s.BaseIndex(newBase ? kNewBase : kOldBase), held, path) != 0) {
        return false;
    }
    identity = held.Last();
    return true;
}

void BeneathMover::ExpectBases(const std::optional<DirectoryIdentity>& oldBase,
                               const std::optional<DirectoryIdentity>& newBase) {
    State& s = *state_;
    s.Expected[kOldBase] = oldBase;
    s.Expected[kNewBase] = s.SameBase ? oldBase : newBase;
}

void BeneathMover::TakeUnmarkedReservationsSince(std::int64_t since) {
    // A move on Windows is one step: nothing is ever reserved.
    (void)since;
}

MoveLeft BeneathMover::Left(std::string_view from, Base fromBase, std::string_view to, Base toBase,
                            std::int64_t unmarkedSince) {
    // A move on Windows is one step: the entry is at one name or the other.
    (void)unmarkedSince;
    const bool oldThere = Exists(from, fromBase == Base::New);
    const bool newThere = Exists(to, toBase == Base::New);
    if (oldThere == newThere) {
        return oldThere ? MoveLeft::Taken : MoveLeft::Gone;
    }
    return oldThere ? MoveLeft::Nothing : MoveLeft::Made;
}

Result<MoveLeft> BeneathMover::TakeBack(std::string_view from, Base fromBase, std::string_view to,
                                        Base toBase, std::int64_t unmarkedSince) {
    return Left(from, fromBase, to, toBase, unmarkedSince);
}

int BeneathMover::NewBaseState(std::string& link) {
    State& s = *state_;
    Held held;
    std::wstring path;
    s.LinkMet.clear();
    const int error = s.HoldBase(s.BaseIndex(kNewBase), held, path);
    if (error == ELOOP && !s.LinkMet.empty()) {
        // The new base up to that component, as the user's spelling has it.
        const std::string& whole = s.Bases[kNewBase];
        std::size_t at = CommonLength(s.Bases[kOldBase], whole);
        for (const std::string& component : s.NewRest) {
            at = whole.find(component, at) + component.size();
            if (component == s.LinkMet) {
                break;
            }
        }
        link = whole.substr(0, at);
    }
    return error;
}

BeneathMover::~BeneathMover() = default;

void BeneathMover::ForgetDirectories() {
    // Nothing is held between moves (see the opening comment).
}

bool BeneathMover::Exists(std::string_view path, bool newBase) {
    State& s = *state_;
    const int which = newBase ? kNewBase : kOldBase;
    Split split;
    if (SplitBelow(path, s.Bases[s.BaseIndex(which)], split) != 0) {
        return false;
    }
    Held held;
    std::wstring full;
    return s.Resolve(which, split, held, full) == 0 &&
           GetFileAttributesW(full.c_str()) != INVALID_FILE_ATTRIBUTES;
}

Result<void> BeneathMover::Move(std::string_view oldPath, std::string_view newPath) {
    State& s = *state_;
    Split from, to;
    if (const int error = SplitBelow(oldPath, s.Bases[kOldBase], from); error != 0) {
        return ErrnoFailure(error);
    }
    if (const int error = SplitBelow(newPath, s.Bases[s.BaseIndex(kNewBase)], to); error != 0) {
        return ErrnoFailure(error);
    }
    Held held;
    std::wstring oldFull, newFull;
    if (const int error = s.Resolve(kOldBase, from, held, oldFull); error != 0) {
        return ErrnoFailure(error);
    }
    if (const int error = s.Resolve(kNewBase, to, held, newFull); error != 0) {
        return ErrnoFailure(error);
    }
    // The entry itself must be there (as itself: GetFileAttributesW does not follow a
    // reparse point in the last component).
    if (GetFileAttributesW(oldFull.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return Win32Failure(GetLastError());
    }
    return win::MoveExtended(oldFull, newFull);
}

} // namespace plavun::fs
