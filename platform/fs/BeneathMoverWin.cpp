// The mover on Windows. Each move resolves its two paths afresh: the base (old or
// new) as the user gave it, links followed, then every directory component below it
// opened with CreateFileW(FILE_FLAG_OPEN_REPARSE_POINT), so that a junction or a
// directory symbolic link is opened as itself, and checked with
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
#include "fs/Win32.h"

#include "core/Paths.h"
#include "core/SystemError.h"
#include "core/Utf16.h"

#include <cerrno>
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
    while (true) {
        std::size_t end = 0;
        while (end < rest.size() && !paths::IsSeparator(rest[end])) {
            ++end;
        }
        const std::string_view part = rest.substr(0, end);
        if (end == rest.size()) {
            if (part.empty() || part == "." || part == "..") {
                return EINVAL;
            }
            split.Name = part;
            return 0;
        }
        rest.remove_prefix(end + 1);
        if (part == "..") {
            return EINVAL;
        }
        if (part.empty() || part == ".") {
            continue;
        }
        split.Directory.emplace_back(part);
    }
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
        if (asItself && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            return ELOOP;
        }
        if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            return ENOTDIR;
        }
        return 0;
    }

private:
    std::vector<HANDLE> handles_;
};

} // namespace

struct BeneathMover::State {
    std::string Bases[2];
    std::optional<std::wstring> Wide[2]; // the bases as the Win32 calls take them
    int WideError[2] = {0, 0};
    bool SameBase = false;

    int BaseIndex(int which) const { return SameBase ? kOldBase : which; }

    // The full path of `split` below base `which`, its directories held (the base,
    // links followed, and each component below, as itself); errno value on failure.
    int Resolve(int which, const Split& split, Held& held, std::wstring& full) {
        const int base = BaseIndex(which);
        if (!Wide[base]) {
            return WideError[base];
        }
        std::wstring path = *Wide[base];
        if (const int error = held.Hold(path, false); error != 0) {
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
}

BeneathMover::~BeneathMover() = default;

void BeneathMover::ForgetDirectories() {
    // Nothing is held between moves (see the opening comment).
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
