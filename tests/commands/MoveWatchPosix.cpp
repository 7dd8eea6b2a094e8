/*
 * Swaps in a renameat2 wrapper that tells of a move before and after making it through the saved
 * call, with the callbacks and the override held in one global from constructor to destructor.
 */
#include "MoveWatch.h"

#include "fs/SysCalls.h"

#include <memory>
#include <sys/stat.h>

namespace plavun::test {

namespace {

struct Watch {
    MoveWatch::Told arrived;
    MoveWatch::Told left;
    fs::SysCallsOverride calls;
};
std::unique_ptr<Watch> gWatch;

int RenameAt2(int oldDir, const char* oldName, int newDir, const char* newName, unsigned flags) {
    // Zeroed, so a failed fstat gives "0:0".
    struct stat st {};
    fstat(oldDir, &st);
    const std::string directory = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    gWatch->arrived(directory);
    const int result = gWatch->calls.Saved().RenameAt2(oldDir, oldName, newDir, newName, flags);
    gWatch->left(directory);
    return result;
}

} // namespace

MoveWatch::MoveWatch(Told arrived, Told left) {
    gWatch = std::make_unique<Watch>();
    gWatch->arrived = std::move(arrived);
    gWatch->left = std::move(left);
    // Last, since a move may call both callbacks from here on.
    gWatch->calls.Calls().RenameAt2 = RenameAt2;
}

MoveWatch::~MoveWatch() {
    gWatch.reset();
}

} // namespace plavun::test
