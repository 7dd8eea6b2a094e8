// Stand-in for the Windows file attributes: the attribute bits of an entry, derived
// from its POSIX mode and name.

#include "fs/FileSystem.h"

#include "core/Paths.h"

#include <sys/stat.h>

namespace plavun::fs {

unsigned AttributesOf(unsigned mode, std::string_view name) {
    unsigned attributes = 0;
    if (S_ISDIR(mode)) {
        attributes |= faDirectory;
    } else if (S_ISREG(mode)) {
        attributes |= faArchive;
    } else if (!S_ISLNK(mode)) {
        attributes |= faSysFile;
    }
    if (!name.empty() && name.front() == '.') {
        attributes |= faHidden;
    }
    if ((mode & S_IWUSR) == 0) {
        attributes |= faReadOnly;
    }
    return attributes;
}

int FileGetAttr(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        return -1;
    }
    std::string_view name = path;
    while (paths::EndsWithSeparator(name)) {
        name.remove_suffix(1);
    }
    return static_cast<int>(AttributesOf(st.st_mode, paths::LastName(name)));
}

} // namespace plavun::fs
