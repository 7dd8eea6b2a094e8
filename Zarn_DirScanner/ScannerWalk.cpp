// The scanner's walk over a directory tree: every directory is read once, through a
// handle opened relative to its parent (never through a link or a reparse point),
// and both passes (files, then sub-directories) run over what was read. Directories waiting for
// their sub-directories sit on an explicit stack, so depth costs heap, never call stack, and paths
// longer than the system's path limit are still walked and reported.
//
// With more than one thread and Recursive set, the directories come from the
// platform's read-ahead instead (ReadAhead.h), which opens and reads them on worker
// threads in this walk's own order; the walk itself, every event and both lists
// stay on the thread that runs Scan and are exactly those of the single-thread walk.
// The lists are filled only when a handler that receives them is assigned as the
// walk begins.
//
// The walk thread does per entry only what has to be done in order: the readers
// convert times and tell whether each name is ASCII as they read, the walk knows the
// same of each directory's path, and the record handed to the handlers is made anew
// in place (its FullName the walk's own path), so reporting an entry allocates
// nothing; what the walk knows of the entry goes to the handlers through
// plavun::scanner::Reported.
//
// On Windows a handle is a directory held open without FILE_SHARE_DELETE
// (DirectoryReader.h): while the walk is below a directory nobody can rename or
// replace it, and once the scan is over nothing is held.

#include "Zarn_DirScanner/ZarnDirScanner.h"

#include "fs/DirectoryReader.h"
#include "fs/ReadAhead.h"

#include "core/Paths.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <string_view>
#include <vector>

namespace {

using namespace plavun::fs;

// The enumeration masks of the two passes: files (read-only, hidden, system,
// archive), then directories.
constexpr unsigned kFileMask = faReadOnly | faHidden | faSysFile | faArchive;
constexpr unsigned kDirMask = faDirectory;

// Directories deeper than this below the one being read give back their
// descriptors, and are opened again from a nearer ancestor if they are needed.
constexpr std::size_t kOpenAncestors = 64;

struct Frame {
    DirectoryHandle Fd;
    DirectoryContents Contents;
    std::size_t Next = 0;   // the next entry the directory pass looks at
    std::size_t Prefix = 0; // length of this directory's path and its separator in the path buffer
    bool AsciiPath = true;  // no byte of that path is 0x80 or above
    std::uint64_t Serial = 0; // this directory's while it is on the stack, and no other's
};

// Directory serials, unique across scans and scanners.
std::uint64_t NewSerial() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool IsFile(unsigned attributes) {
    return Delivered(attributes, kFileMask) && (attributes & faDirectory) == 0;
}
bool IsDirectory(unsigned attributes) {
    return Delivered(attributes, kDirMask) && (attributes & faDirectory) != 0;
}
bool IsDotName(std::string_view name) {
    return name == "." || name == "..";
}
bool IsAscii(std::string_view text) {
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

} // namespace

class TZarnDirScanner::Walk {
public:
    explicit Walk(TZarnDirScanner& scanner)
        : scanner_(scanner), reader_({kFileMask, kDirMask}),
          keepFiles_(static_cast<bool>(scanner.OnGetFileList)),
          keepDirs_(static_cast<bool>(scanner.OnGetDirList)) {
        reader_.Exclude(scanner.Enumeration.Excluded);
    }
    ~Walk() { scanner_.Reporting = nullptr; }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    void Run(const std::string& path);

private:
    Frame& Push();
    void Pop();
    void Enter(std::size_t parent, bool asciiPath);
    bool EnsureOpen(std::size_t index);
    void ReportFiles(std::size_t index);
    void Unreadable(std::size_t pathLength, int error);
    const TFileDirInfo& Info(const DirEntry& e, const Frame& directory);

    TZarnDirScanner& scanner_;
    DirectoryReader reader_;
    std::unique_ptr<ReadAhead> ahead_;
    bool keepFiles_;
    bool keepDirs_;
    std::vector<Frame> frames_;
    std::size_t depth_ = 0;
    // The record of the entry at hand, made anew in place for each one, so that
    // reporting an entry allocates nothing. Its FullName is the walk's path: the full
    // path of the entry at hand, whose prefixes are the paths of the directories on
    // the stack.
    TFileDirInfo info_;
    std::string& path_ = info_.FullName;
};

void TZarnDirScanner::ScanDirectory(const std::string& Path) {
    Walk(*this).Run(Path);
}

void TZarnDirScanner::Walk::Run(const std::string& path) {
    path_ = path;
    if (path_.empty() || !plavun::paths::IsSeparator(path_.back())) {
        path_ += plavun::paths::kSeparator;
    }
    const std::size_t rootLength = path.empty() ? 1 : path.size();
    DirectoryHandle fd = OpenDirectory(path_);
    if (!fd.Valid()) {
        Unreadable(rootLength, errno);
        return;
    }
    const unsigned threads = EffectiveReadThreads(scanner_.Enumeration.Threads);
    Frame& root = Push();
    root.Prefix = path_.size();
    root.AsciiPath = IsAscii(path_);
    if (scanner_.Recursive && threads > 1) {
        ahead_ = std::make_unique<ReadAhead>(
            std::move(fd), std::initializer_list<unsigned>{kFileMask, kDirMask}, kDirMask, threads,
            ReadAheadLimits{}, scanner_.Enumeration.Excluded);
        ReadDirectory read;
        ahead_->Next(read);
        root.Contents = std::move(read.Contents);
        if (read.Error != 0) {
            Unreadable(rootLength, read.Error);
        }
    } else {
        root.Fd = std::move(fd);
        if (!reader_.Read(root.Fd, root.Contents) || reader_.Error() != 0) {
            Unreadable(rootLength, reader_.Error());
        }
    }
    ReportFiles(0);

    while (depth_ > 0) {
        const std::size_t top = depth_ - 1;
        Frame& frame = frames_[top];
        const DirEntry* found = nullptr;
        while (found == nullptr && frame.Next < frame.Contents.size()) {
            const DirEntry& e = frame.Contents[frame.Next++];
            if (IsDirectory(e.Attributes) && !IsDotName(frame.Contents.Name(e))) {
                found = &e;
            }
        }
        if (found == nullptr) {
            Pop();
            continue;
        }
        path_.resize(frame.Prefix);
        path_.append(frame.Contents.Name(*found));
        const TFileDirInfo& info = Info(*found, frame);
        const bool asciiPath = frame.AsciiPath && found->AsciiName;
        if (scanner_.OnDirFind) {
            scanner_.OnDirFind(&scanner_, info);
        }
        if (keepDirs_) {
            scanner_.DirList.push_back(info);
        }
        if (scanner_.Recursive) {
            Enter(top, asciiPath);
        }
    }
}

Frame& TZarnDirScanner::Walk::Push() {
    if (depth_ == frames_.size()) {
        frames_.emplace_back();
    }
    Frame& frame = frames_[depth_++];
    frame.Next = 0;
    frame.Serial = NewSerial();
    return frame;
}

void TZarnDirScanner::Walk::Pop() {
    Frame& frame = frames_[--depth_];
    frame.Fd.Close();
    if (ahead_) {
        ahead_->GiveBack(std::move(frame.Contents)); // for a worker to read into again
    }
}

// Tells the observer, if there is one, about the directory whose path is the first
// pathLength bytes of path_.
void TZarnDirScanner::Walk::Unreadable(std::size_t pathLength, int error) {
    if (scanner_.Enumeration.OnUnreadable) {
        scanner_.Enumeration.OnUnreadable(path_.substr(0, pathLength), error);
    }
}

// Opens and reads the directory whose path is in path_, a child of frame `parent`,
// and reports its files.
void TZarnDirScanner::Walk::Enter(std::size_t parent, bool asciiPath) {
    const std::size_t length = path_.size();
    if (ahead_) {
        ReadDirectory read;
        ahead_->Next(read);
        if (read.Error != 0) {
            Unreadable(length, read.Error);
        }
        if (!read.Opened) {
            return;
        }
        Frame& child = Push();
        path_ += plavun::paths::kSeparator;
        child.Prefix = path_.size();
        child.AsciiPath = asciiPath;
        child.Contents = std::move(read.Contents);
        ReportFiles(depth_ - 1);
        return;
    }
    if (!EnsureOpen(parent)) {
        Unreadable(length, errno);
        return;
    }
    DirectoryHandle fd =
        OpenSubdirectory(frames_[parent].Fd, path_.c_str() + frames_[parent].Prefix);
    if (!fd.Valid()) {
        Unreadable(length, errno);
        return;
    }
    Frame& child = Push();
    child.Fd = std::move(fd);
    path_ += plavun::paths::kSeparator;
    child.Prefix = path_.size();
    child.AsciiPath = asciiPath;
    if (!reader_.Read(child.Fd, child.Contents) || reader_.Error() != 0) {
        Unreadable(length, reader_.Error());
    }
    const std::size_t index = depth_ - 1;
    if (index > kOpenAncestors) {
        frames_[index - kOpenAncestors].Fd.Close();
    }
    ReportFiles(index);
}

// Makes sure frame `index` has its descriptor, opening it again, name by name, from
// the nearest ancestor that still has one.
bool TZarnDirScanner::Walk::EnsureOpen(std::size_t index) {
    if (frames_[index].Fd.Valid()) {
        return true;
    }
    std::size_t open = index;
    while (open > 0 && !frames_[open].Fd.Valid()) {
        --open;
    }
    std::string name;
    for (std::size_t i = open + 1; i <= index; ++i) {
        const std::size_t from = frames_[i - 1].Prefix;
        name.assign(path_, from, frames_[i].Prefix - 1 - from);
        frames_[i].Fd = OpenSubdirectory(frames_[i - 1].Fd, name.c_str());
        if (!frames_[i].Fd.Valid()) {
            return false;
        }
        if (i - 1 > open && i - 1 + kOpenAncestors <= index) {
            frames_[i - 1].Fd.Close();
        }
    }
    return true;
}

void TZarnDirScanner::Walk::ReportFiles(std::size_t index) {
    const Frame& frame = frames_[index];
    if (scanner_.Enumeration.OnUnexamined) {
        for (const DirectoryContents::Unexamined& entry : frame.Contents.UnexaminedEntries()) {
            path_.resize(frame.Prefix);
            path_.append(entry.Name);
            scanner_.Enumeration.OnUnexamined(path_, entry.Error);
        }
    }
    for (std::size_t i = 0; i < frame.Contents.size(); ++i) {
        const DirEntry& e = frame.Contents[i];
        if (!IsFile(e.Attributes)) {
            continue;
        }
        path_.resize(frame.Prefix);
        path_.append(frame.Contents.Name(e));
        if (e.Link && scanner_.Enumeration.OnLink) {
            scanner_.Enumeration.OnLink(path_);
        }
        const TFileDirInfo& info = Info(e, frame);
        if (scanner_.OnFileFind) {
            scanner_.OnFileFind(&scanner_, info);
        }
        if (keepFiles_) {
            scanner_.FileList.push_back(info);
        }
    }
}

// The record of `e`, whose full path is in path_ already, in `directory`.
const TFileDirInfo& TZarnDirScanner::Walk::Info(const DirEntry& e, const Frame& directory) {
    scanner_.Reporting = &info_;
    scanner_.ReportingEntry.AsciiFullName = directory.AsciiPath && e.AsciiName;
    scanner_.ReportingEntry.Directory = {directory.Serial, directory.Prefix};
    info_.Time = e.Time;
    info_.Size = static_cast<std::int32_t>(static_cast<std::uint32_t>(e.Size));
    info_.ReadOnly = (e.Attributes & faReadOnly) != 0;
    info_.Hidden = (e.Attributes & faHidden) != 0;
    info_.SysFile = (e.Attributes & faSysFile) != 0;
    info_.Archive = (e.Attributes & faArchive) != 0;
    return info_;
}
