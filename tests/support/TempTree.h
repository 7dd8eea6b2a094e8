#pragma once
// A fresh temporary directory for a test's fixture tree, removed with everything in
// it when the test ends.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace plavun::test {

class TempTree {
public:
    TempTree() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "plavun-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        root_ = pattern;
    }
    ~TempTree() {
        std::error_code ec;
        // Give back the rights a test may have taken away, so everything goes.
        for (auto it = std::filesystem::recursive_directory_iterator(
                 root_, std::filesystem::directory_options::skip_permission_denied, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_directory(ec) && !it->is_symlink(ec)) {
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ec);
            }
        }
        std::filesystem::remove_all(root_, ec);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // The root's path, without a trailing '/'.
    const std::string& Root() const { return root_; }
    std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

    // Writes a file (creating nothing else) with the given contents.
    void File(const std::string& relative, const std::string& contents = {}) const {
        std::ofstream(Path(relative), std::ios::binary) << contents;
    }
    void Dir(const std::string& relative) const {
        std::filesystem::create_directories(Path(relative));
    }

    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static bool Exists(const std::string& path) {
        std::error_code ec;
        return std::filesystem::symlink_status(path, ec).type() !=
               std::filesystem::file_type::not_found;
    }

private:
    std::string root_;
};

} // namespace plavun::test
