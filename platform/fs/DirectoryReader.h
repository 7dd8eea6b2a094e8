#pragma once
// The directory enumeration (find first, find next, find close with an attribute
// mask): a directory is read once through its open handle (on POSIX systems each
// entry stat'ed relative to its descriptor; on Windows FindFirstFileExW and
// FindNextFileW give everything), and the entries that were read can then be
// enumerated with any attribute mask and the enumeration's skipping rule.

#include "fs/FileSystem.h"
#include "fs/FileTime.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plavun::fs {

// An open directory, owned, given back when it goes. On POSIX systems it is a file
// descriptor (opened relative to its parent, never through a symbolic link); on
// Windows the directory's full path in UTF-16 ("\\?\"-prefixed, so no length limit
// applies), enumerated as "path\*", and a handle that holds the directory open
// without FILE_SHARE_DELETE: the handle was checked to be a directory and no reparse
// point, and while it is held neither the directory nor any directory above it can be
// renamed, removed or replaced, so the path leads to the directory that was checked.
class DirectoryHandle {
public:
    DirectoryHandle() = default;
#ifdef _WIN32
    // A directory known by its path alone (nothing held).
    explicit DirectoryHandle(std::wstring path) : path_(std::move(path)), valid_(true) {}
    // A directory held open by `handle` (a Win32 HANDLE, closed when this goes).
    DirectoryHandle(std::wstring path, void* handle)
        : path_(std::move(path)), handle_(handle), valid_(true) {}
#else
    explicit DirectoryHandle(int fd) : fd_(fd) {}
#endif
    DirectoryHandle(DirectoryHandle&& other) noexcept;
    DirectoryHandle& operator=(DirectoryHandle&& other) noexcept;
    DirectoryHandle(const DirectoryHandle&) = delete;
    DirectoryHandle& operator=(const DirectoryHandle&) = delete;
    ~DirectoryHandle() {
        Close();
    }

    bool Valid() const;
    void Close();
#ifdef _WIN32
    // The directory's full path, without a trailing '\' unless it is a root.
    const std::wstring& WidePath() const {
        return path_;
    }
    // The Win32 HANDLE the directory is held by; null when it is known by its path
    // alone.
    void* NativeHandle() const {
        return handle_;
    }
#else
    int Fd() const {
        return fd_;
    }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
#endif

private:
#ifdef _WIN32
    std::wstring path_;
    void* handle_ = nullptr;
    bool valid_ = false;
#else
    int fd_ = -1;
#endif
};

// Opens a directory for reading its entries, following a symbolic link (on Windows a
// junction or a directory symbolic link: the path is taken as it stands); errno tells
// why when the result is not valid.
DirectoryHandle OpenDirectory(const std::string& path);
// Opens the sub-directory `name` (NUL-terminated UTF-8 on Windows, any bytes on
// POSIX) of an open directory, never through a symbolic link or a reparse point;
// errno tells why when the result is not valid (ENOTDIR for a link or a reparse
// point).
DirectoryHandle OpenSubdirectory(const DirectoryHandle& parent, const char* name);

// A test seam: when set, OpenSubdirectory calls it first (on whatever thread opens)
// and fails with the errno it returns, unless that is 0. It may change the directory
// (delete the entry, say) before the open goes on. Set it only while no walk runs.
using OpenSubdirectoryHook = std::function<int(const DirectoryHandle& parent, const char* name)>;
void SetOpenSubdirectoryHook(OpenSubdirectoryHook hook);

// What tells one directory from another while both exist: device and inode on POSIX
// systems, volume serial number and file index on Windows.
struct DirectoryIdentity {
    std::uint64_t Volume = 0;
    std::uint64_t File = 0;
    bool operator==(const DirectoryIdentity&) const = default;
};
// The identity of an open directory; false when it cannot be had.
bool IdentityOf(const DirectoryHandle& directory, DirectoryIdentity& identity);

// One entry as the enumeration delivers it.
struct DirEntry {
    std::uint64_t Size = 0; // st_size (for a symbolic link the length of its target);
                            // on Windows nFileSizeHigh and nFileSizeLow
    WriteTime Written = 0;  // the last write
    // The same as a date-time value (WriteTimeClock's), worked out by the reader on
    // the thread that read the entry.
    double Time = 0;
    std::size_t NameOffset = 0;
    std::uint16_t NameLength = 0;
    std::uint8_t Attributes = 0;
    bool AsciiName = false; // no byte of the name is 0x80 or above (found as it was read)
    bool Link = false;      // a symbolic link (on Windows any reparse point)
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
        unexamined_.clear();
    }
    void Add(std::string_view name, unsigned attributes, std::uint64_t size, WriteTime written,
             double time, bool link = false);
    // Bytes held for the entries and their names.
    std::size_t Bytes() const { return entries_.capacity() * sizeof(DirEntry) + names_.capacity(); }

    // An entry the directory names but whose kind could not be told (the errno of the
    // failed look), in the order met; it is none of the entries above.
    struct Unexamined {
        std::string Name;
        int Error = 0;
    };
    void AddUnexamined(std::string_view name, int error) {
        unexamined_.push_back({std::string(name), error});
    }
    const std::vector<Unexamined>& UnexaminedEntries() const { return unexamined_; }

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
    std::vector<Unexamined> unexamined_; // rare: a few entries of a few directories
};

// Reads directories. It is told the attribute masks its caller will enumerate with,
// and keeps only the entries one of them delivers: an entry whose type the
// directory itself tells (a hidden directory, say, for the masks of files and of
// directories) is dropped without a stat. Each entry's last-write time is converted
// as it is read (with the time zone of the reader's making), so that a reader on
// another thread spares its caller that work too.
class DirectoryReader {
public:
    explicit DirectoryReader(std::initializer_list<unsigned> masks);
    explicit DirectoryReader(const std::vector<unsigned>& masks);
    // With a copy of `clock` (made on another thread, say: making one reads the time
    // zone, which is no thing for several threads to do at once).
    DirectoryReader(const std::vector<unsigned>& masks, const WriteTimeClock& clock);

    // Replaces `out` by the entries of the open directory. An entry that vanishes is
    // left out; one that cannot be stat'ed for another reason goes to
    // out.UnexaminedEntries() with the errno; a failure part way keeps what was read. False
    // when nothing could be read at all. On Windows an entry whose name holds an
    // unpaired surrogate (which has no UTF-8 form) is left out too, and Error() is
    // EILSEQ, so the caller reports the directory as not read whole.
    bool Read(const DirectoryHandle& directory, DirectoryContents& out);
    // The errno of the failure of the last Read (part way or at once); 0 when it read
    // the whole directory.
    int Error() const { return error_; }
    // True when an entry with these attributes is kept.
    bool Wanted(unsigned attributes) const;

    // From now on an entry whose name `excluded` accepts is left out before anything
    // else is asked of it (no stat, nothing told of it); empty leaves nothing out. It
    // is called on the thread that reads.
    using NameFilter = std::function<bool(std::string_view name)>;
    void Exclude(NameFilter excluded) { excluded_ = std::move(excluded); }

private:
    bool Excluded(std::string_view name) const { return excluded_ && excluded_(name); }

    NameFilter excluded_;
    unsigned masks_[4] = {};
    std::size_t maskCount_ = 0;
    int error_ = 0;
    WriteTimeClock clock_;
#ifndef _WIN32
    std::unique_ptr<char[]> buffer_; // for getdents64, made by the first Read
#endif
};

} // namespace plavun::fs
