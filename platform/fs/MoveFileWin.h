#pragma once
// The one step every move on Windows ends in, on paths as win::ExtendedPath gives
// them, with a test seam before it.

#include "core/Result.h"

#include <functional>
#include <string>

namespace plavun::fs::win {

// MoveFileExW(oldPath, newPath, 0); the same path twice succeeds when it exists.
Result<void> MoveExtended(const std::wstring& oldPath, const std::wstring& newPath);

// A test seam: when set, MoveExtended calls it (on the moving thread) right before
// MoveFileExW, with both paths, so a test can change the tree between the checks of a
// move and its last step. Set it only while nothing moves.
using BeforeMoveHook =
    std::function<void(const std::wstring& oldPath, const std::wstring& newPath)>;
void SetBeforeMoveHook(BeforeMoveHook hook);

} // namespace plavun::fs::win
