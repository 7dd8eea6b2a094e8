// The file attributes on Windows: GetFileAttributesW, whose bits are the program's
// own but for reparse points, which are never directories to it.

#include "fs/FileSystem.h"
#include "fs/Win32.h"

namespace plavun::fs {

unsigned AttributesFromWin32(unsigned long win32) {
    unsigned attributes = 0;
    if ((win32 & FILE_ATTRIBUTE_READONLY) != 0) {
        attributes |= faReadOnly;
    }
    if ((win32 & FILE_ATTRIBUTE_HIDDEN) != 0) {
        attributes |= faHidden;
    }
    if ((win32 & FILE_ATTRIBUTE_SYSTEM) != 0) {
        attributes |= faSysFile;
    }
    if ((win32 & FILE_ATTRIBUTE_ARCHIVE) != 0) {
        attributes |= faArchive;
    }
    if ((win32 & FILE_ATTRIBUTE_DIRECTORY) != 0 && (win32 & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        attributes |= faDirectory;
    }
    return attributes;
}

int FileGetAttr(const std::string& path) {
    if (path.empty()) {
        return -1;
    }
    const std::optional<std::wstring> wide = win::ExtendedPath(path);
    if (!wide) {
        return -1;
    }
    const DWORD attributes = GetFileAttributesW(wide->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return -1;
    }
    return static_cast<int>(AttributesFromWin32(attributes));
}

} // namespace plavun::fs
