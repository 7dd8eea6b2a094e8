// TempTree's removal on POSIX systems, through std::filesystem.

#include "support/TempTree.h"

namespace plavun::test {

void RemoveTree(const std::string& root) {
    std::error_code ec;
    // Give back the rights a test may have taken away, so everything goes.
    for (auto it = std::filesystem::recursive_directory_iterator(
             FsPath(root), std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        }
    }
    std::filesystem::remove_all(FsPath(root), ec);
}

} // namespace plavun::test
