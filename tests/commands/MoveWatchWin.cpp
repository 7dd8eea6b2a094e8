/*
 * Sets a hook that owns both callbacks and calls them back to back; the destructor clears it.
 */
#include "MoveWatch.h"

#include "fs/MoveFileWin.h"
#include "win32/Wide.h"

namespace plavun::test {

MoveWatch::MoveWatch(Told arrived, Told left) {
    fs::win::SetBeforeMoveHook([arrived = std::move(arrived), left = std::move(left)](
                                   const std::wstring& oldPath, const std::wstring&) {
        // `C:\d\x` gives `C:\d`; a path without a backslash stays whole, and a failed conversion
        // gives "?".
        const std::string directory =
            utf16::Utf8FromWide(oldPath.substr(0, oldPath.rfind(L'\\'))).value_or("?");
        arrived(directory);
        // MoveFileExW comes right after.
        left(directory);
    });
}

MoveWatch::~MoveWatch() {
    fs::win::SetBeforeMoveHook(nullptr);
}

} // namespace plavun::test
