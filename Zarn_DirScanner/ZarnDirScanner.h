#pragma once
// A reusable, non-visual directory scanner: walks one directory, optionally with all
// its sub-directories, and reports every file and sub-directory through events and,
// at the end, as two lists.

#include "Zarn_DirScanner/FileDirInfo.h" // TFileDirInfo, TFileDirInfoArray
#include "fs/EnumerationSettings.h"

#include <functional>
#include <optional>
#include <string>

class TZarnDirScanner;

namespace plavun::scanner {
// How a scanner's enumeration runs: the threads that read ahead of its walk (the
// default unless set; 1 is the single-thread walk) and an observer of directories
// that could not be read, called on the thread that runs Scan, just where the walk
// would have entered the directory, with its path (as FullName spells it; the root
// as Directory less a trailing '/') and the errno; and the names left out, neither
// reported nor entered. Not published: a scanner nobody sets this for uses the
// default threads, stays silent about such directories and leaves nothing out.
plavun::fs::EnumerationSettings& Enumeration(TZarnDirScanner& scanner);

// What the scanner knows of the entry a find handler is given beyond its record, so
// that the handler need not work it out again on the walk's thread.
struct ReportedEntry {
    // No byte of FullName is 0x80 or above (as the threads that read the directories
    // found it).
    bool AsciiFullName = false;
    // Where FullName's directory ends, and a serial no other directory is ever
    // reported with (in any scan, by any scanner): for a list that keeps paths by
    // directory (core/PathStore.h).
    plavun::paths::DirectoryHint Directory;
};

// Inside OnFileFind or OnDirFind, for the record the handler was given; empty for any
// other record (a copy, say) and outside the handlers.
std::optional<ReportedEntry> Reported(const TZarnDirScanner& scanner, const TFileDirInfo& info);
} // namespace plavun::scanner

using TFindEvent = std::function<void(TZarnDirScanner* Sender, const TFileDirInfo& Info)>;
using TListEvent = std::function<void(TZarnDirScanner* Sender, const TFileDirInfoArray& List)>;
using TNotifyEvent = std::function<void(TZarnDirScanner* Sender)>;

class TZarnDirScanner {
public:
    TZarnDirScanner();
    ~TZarnDirScanner();
    TZarnDirScanner(const TZarnDirScanner&) = delete;
    TZarnDirScanner& operator=(const TZarnDirScanner&) = delete;

    // Walks Directory; false (with nothing reported and both lists as they were)
    // when Directory is not an existing directory. Every event fires on the calling
    // thread, whatever the threads that read ahead. A list is filled only when its
    // handler (OnGetFileList, OnGetDirList) is assigned as the walk begins, right
    // after OnStart; otherwise it stays empty, since nothing else can receive it.
    bool Scan();

    bool Recursive = false;
    std::string Directory;
    TFindEvent OnFileFind;
    TFindEvent OnDirFind;
    TListEvent OnGetDirList;
    TListEvent OnGetFileList;
    TNotifyEvent OnStart;
    TNotifyEvent OnFinish;

private:
    class Walk;
    friend class Walk;
    friend plavun::fs::EnumerationSettings& plavun::scanner::Enumeration(TZarnDirScanner&);
    friend std::optional<plavun::scanner::ReportedEntry>
    plavun::scanner::Reported(const TZarnDirScanner&, const TFileDirInfo&);

    // Walks Path (given without a trailing separator, unless it is a Windows root
    // such as "C:\"; empty for the POSIX root directory): in
    // each directory its files, then each sub-directory, followed at once by what is
    // below it when Recursive is set. The walk keeps its own stack, so no depth of
    // tree can exhaust the call stack.
    void ScanDirectory(const std::string& Path);

    TFileDirInfoArray FileList;
    TFileDirInfoArray DirList;
    // Not published, nor kept in the form description: see plavun::scanner::Enumeration.
    plavun::fs::EnumerationSettings Enumeration;
    // The record a find handler is being given, and what is known of it.
    const TFileDirInfo* Reporting = nullptr;
    plavun::scanner::ReportedEntry ReportingEntry;
};

// Asked for every entry a handler is given: inline.
inline std::optional<plavun::scanner::ReportedEntry>
plavun::scanner::Reported(const TZarnDirScanner& scanner, const TFileDirInfo& info) {
    if (scanner.Reporting != &info) {
        return std::nullopt;
    }
    return scanner.ReportingEntry;
}
