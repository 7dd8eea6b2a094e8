#pragma once
// The file work of the journal, on the calls of the platform: a new file that never
// takes the place of an existing one, written at its end and synced, the directory it
// goes in, and where journals go by default.
//   POSIX:   open(O_CREAT | O_EXCL), write, fdatasync / fsync, mkdir, the directory
//            fsynced after a new entry; $XDG_STATE_HOME/plavun or ~/.local/state/plavun.
//   Windows: CreateFileW(CREATE_NEW), WriteFile, FlushFileBuffers, CreateDirectoryW;
//            %LOCALAPPDATA%\plavun.
// Failures carry errno values (Win32 errors through ErrnoFromWin32).

#include "core/Result.h"

#include <ctime>
#include <memory>
#include <string>
#include <string_view>

namespace plavun::rename {

class JournalFile {
public:
    ~JournalFile();
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;

    // Creates `path`, which must not exist yet (EEXIST when it does), for writing.
    // Readers may open it meanwhile; no child process inherits it.
    static Result<std::unique_ptr<JournalFile>> CreateNew(const std::string& path);

    // Writes all of `bytes` at the end of the file.
    Result<void> Write(std::string_view bytes);
    // The data written so far to the disk; may run on another thread than Write.
    Result<void> SyncData();
    // The data and what the file system keeps about the file to the disk.
    Result<void> Sync();

private:
#ifdef _WIN32
    using Native = void*; // HANDLE
#else
    using Native = int;
#endif
    explicit JournalFile(Native native) : native_(native) {}
    Native native_;
};

// Makes `directory` and the directories above it that are missing (below its root):
// 0, or the errno value of the failure.
int MakeJournalDirectories(const std::string& directory);

// Makes a new entry of `directory` durable (POSIX: fsyncs the directory; on Windows
// the file system's own log does that). Best effort.
void SyncJournalDirectory(const std::string& directory);

// The platform's default place for journals (see DefaultJournalDirectory).
std::string PlatformJournalDirectory();

// A time as UTC.
std::tm UtcTimeOf(std::time_t time);

// The name of an errno value ("EEXIST"), empty for one without a name.
std::string ErrnoNameOf(int error);

} // namespace plavun::rename
