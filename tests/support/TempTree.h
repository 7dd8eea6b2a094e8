#pragma once
// A fresh temporary directory for a test's fixture tree, removed with everything in
// it when the test ends. Paths are UTF-8 strings, as the program keeps them, joined with
// the platform's separator; FsPath and Utf8 cross to std::filesystem, whose narrow
// strings are in the ANSI code page on Windows.

#include "core/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace plavun::test {

// Removes the tree at an absolute UTF-8 path with everything in it, never entering a
// link or a reparse point, whatever rights a test took away (TempTreePosix.cpp,
// TempTreeWin.cpp).
void RemoveTree(const std::string& root);

// A UTF-8 path as std::filesystem takes it, on every platform.
inline std::filesystem::path FsPath(std::string_view utf8) {
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}
// A std::filesystem path as UTF-8.
inline std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

class TempTree {
public:
    TempTree() {
        const std::filesystem::path temp = std::filesystem::temp_directory_path();
        std::random_device seed;
        std::mt19937_64 random(seed());
        for (int attempt = 0;; ++attempt) {
            const std::filesystem::path candidate =
                temp / ("plavun-test-" + std::to_string(random() % 1000000000000ULL));
            std::error_code ec;
            // create_directory is false without an error when the name was taken.
            if (std::filesystem::create_directory(candidate, ec)) {
                root_ = Utf8(candidate);
                break;
            }
            if (attempt == 100) {
                std::abort();
            }
        }
        while (paths::EndsWithSeparator(root_)) {
            root_.pop_back();
        }
        if constexpr (!paths::kWindows) {
            std::filesystem::permissions(FsPath(root_), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace);
        }
    }
    ~TempTree() { RemoveTree(root_); }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // The root's path, without a trailing separator.
    const std::string& Root() const { return root_; }
    // The path of `relative` ('/' separated) below the root, with the platform's
    // separator throughout.
    std::string Path(const std::string& relative) const {
        std::string path = root_ + paths::kSeparator + relative;
        if constexpr (paths::kWindows) {
            for (char& c : path) {
                c = c == '/' ? paths::kSeparator : c;
            }
        }
        return path;
    }

    // Writes a file (creating nothing else) with the given contents.
    void File(const std::string& relative, const std::string& contents = {}) const {
        std::ofstream(FsPath(Path(relative)), std::ios::binary) << contents;
    }
    void Dir(const std::string& relative) const {
        std::filesystem::create_directories(FsPath(Path(relative)));
    }

    static std::string Read(const std::string& path) {
        std::ifstream in(FsPath(path), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Sets an entry's permission bits as chmod does (on Windows only the owner's write
    // bit counts, as the read-only attribute).
    static bool SetMode(const std::string& path, unsigned mode) {
        std::error_code ec;
        std::filesystem::permissions(FsPath(path), static_cast<std::filesystem::perms>(mode),
                                     std::filesystem::perm_options::replace, ec);
        return !ec;
    }
    static bool Exists(const std::string& path) {
        std::error_code ec;
        return std::filesystem::symlink_status(FsPath(path), ec).type() !=
               std::filesystem::file_type::not_found;
    }

private:
    std::string root_;
};

} // namespace plavun::test
