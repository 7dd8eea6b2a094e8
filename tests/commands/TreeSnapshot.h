#pragma once
// A tree's state on disk, to compare before and after.

#include "core/Paths.h"
#include "support/TempTree.h"

#include <filesystem>
#include <map>
#include <string>

namespace plavun::test {

// Every entry below root (hidden ones too), relative path (names joined with '/' on
// every platform) to its contents, to "<dir>" for a directory, or to "-> TARGET" for a
// symbolic link.
inline std::map<std::string, std::string> Snapshot(const std::string& root) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(FsPath(root))) {
        const std::string path = Utf8(entry.path());
        std::string relative = path.substr(root.size() + 1);
        for (char& c : relative) {
            c = paths::IsSeparator(c) ? '/' : c;
        }
        if (entry.is_symlink()) {
            entries[relative] = "-> " + Utf8(fs::read_symlink(entry.path()));
        } else {
            entries[relative] = entry.is_directory() ? std::string("<dir>") : TempTree::Read(path);
        }
    }
    return entries;
}

} // namespace plavun::test
