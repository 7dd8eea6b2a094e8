#pragma once
// Watches the moves the rename engine asks of the system, through the file-system
// layer's seams: on POSIX systems in place of renameat2 (MoveWatchPosix.cpp), on Windows
// right before MoveFileExW (MoveWatchWin.cpp).

#include <functional>
#include <string>

namespace plavun::test {

// While it lives, each move calls `arrived(directory)` before it is made and
// `left(directory)` once it is, `directory` telling the moved entry's directory apart
// from the others (POSIX: its device and inode; Windows: its path). On Windows, where
// the seam comes before the move only, `left` comes right before it: the next move of
// that directory is then told after this one. One watch at a time, while nothing moves
// when it is made or goes.
class MoveWatch {
public:
    using Told = std::function<void(const std::string& directory)>;
    MoveWatch(Told arrived, Told left);
    ~MoveWatch();
    MoveWatch(const MoveWatch&) = delete;
    MoveWatch& operator=(const MoveWatch&) = delete;
};

} // namespace plavun::test
