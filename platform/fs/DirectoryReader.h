#pragma once
// Stand-in for the Windows directory enumeration (find first, find next, find close
// with an attribute mask): a directory is read once through its open descriptor,
// each entry stat'ed relative to it, and the entries that were read can then be
// enumerated with any attribute mask and the enumeration's skipping rule.

#include "fs/FileSystem.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

namespace plavun::fs {

// An owned file descriptor, closed when it goes.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Close(); }

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Close();

private:
    int fd_ = -1;
};

// Opens a directory for reading its entries, following a symbolic link.
UniqueFd OpenDirectory(const std::string& path);
// Opens the sub-directory `name` (NUL-terminated) of an open directory, never
// through a symbolic link; errno tells why when the result is not valid.
UniqueFd OpenSubdirectory(int parentFd, const char* name);

// A test seam: when set, OpenSubdirectory calls it first (on whatever thread opens)
// and fails with the errno it returns, unless that is 0. It may change the directory
// (delete the entry, say) before the open goes on. Set it only while no walk runs.
using OpenSubdirectoryHook = std::function<int(int parentFd, const char* name)>;
void SetOpenSubdirectoryHook(OpenSubdirectoryHook hook);

// One entry as the enumeration delivers it.
struct DirEntry {
    std::uint64_t Size = 0;        // st_size (for a symbolic link the length of its target)
    std::int64_t WriteSeconds = 0; // last write, seconds since the epoch (UTC)
    std::size_t NameOffset = 0;
    std::uint16_t NameLength = 0;
    std::uint8_t Attributes = 0;
};

// The entries of one directory, in the order the file system gave them ("." and
// ".." are never among them).
class DirectoryContents {
public:
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const DirEntry& operator[](std::size_t i) const { return entries_[i]; }
    std::string_view Name(const DirEntry& e) const { return {&names_[e.NameOffset], e.NameLength}; }
    // The name, NUL-terminated, for calls that take a C string.
    const char* NameZ(const DirEntry& e) const { return &names_[e.NameOffset]; }

    void clear() {
        entries_.clear();
        names_.clear();
    }
    void Add(std::string_view name, unsigned attributes, std::uint64_t size,
             std::int64_t writeSeconds);
    // Bytes held for the entries and their names.
    std::size_t Bytes() const { return entries_.capacity() * sizeof(DirEntry) + names_.capacity(); }

    // Calls f(entry) for every entry that `mask` delivers, in order.
    template <class F> void Enumerate(unsigned mask, F&& f) const {
        for (const DirEntry& e : entries_) {
            if (Delivered(e.Attributes, mask)) {
                f(e);
            }
        }
    }

private:
    std::vector<DirEntry> entries_;
    std::vector<char> names_;
};

// Reads directories. It is told the attribute masks its caller will enumerate with,
// and keeps only the entries one of them delivers: an entry whose type the
// directory itself tells (a hidden directory, say, for the masks of files and of
// directories) is dropped without a stat.
class DirectoryReader {
public:
    explicit DirectoryReader(std::initializer_list<unsigned> masks);
    explicit DirectoryReader(const std::vector<unsigned>& masks);

    // Replaces `out` by the entries of the open directory dirFd. An entry that
    // vanishes or cannot be stat'ed is left out; a failure part way keeps what was
    // read. False when nothing could be read at all.
    bool Read(int dirFd, DirectoryContents& out);
    // The errno of the failure of the last Read (part way or at once); 0 when it read
    // the whole directory.
    int Error() const { return error_; }
    // True when an entry with these attributes is kept.
    bool Wanted(unsigned attributes) const;

private:
    unsigned masks_[4] = {};
    std::size_t maskCount_ = 0;
    int error_ = 0;
    std::unique_ptr<char[]> buffer_;
};

} // namespace plavun::fs
