#pragma once
// A tree's state on disk, to compare before and after.

#include "support/TempTree.h"

#include <filesystem>
#include <map>
#include <string>

namespace plavun::test {

// Every entry below root (hidden ones too), relative path to its contents, to "<dir>"
// for a directory, or to "-> TARGET" for a symbolic link.
inline std::map<std::string, std::string> Snapshot(const std::string& root) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = entry.path().native().substr(root.size() + 1);
        if (entry.is_symlink()) {
            entries[relative] = "-> " + fs::read_symlink(entry.path()).native();
        } else {
            entries[relative] =
                entry.is_directory() ? std::string("<dir>") : TempTree::Read(entry.path().native());
        }
    }
    return entries;
}

} // namespace plavun::test
