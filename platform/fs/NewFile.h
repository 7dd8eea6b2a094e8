#pragma once
// A file the program makes for a record of its own (a rename run's journal): new, never
// in the place of an existing entry, written at its end and synced, and the directories
// it goes in.
//   POSIX:   open(O_CREAT | O_EXCL | O_APPEND), write, fdatasync / fsync, mkdir (for the
//            owner only), the directory fsynced after a new entry.
//   Windows: CreateFileW(CREATE_NEW), WriteFile, FlushFileBuffers, CreateDirectoryW.
// Failures carry errno values.

#include "core/Result.h"

#include <memory>
#include <string>
#include <string_view>

namespace plavun::fs {

class NewFile {
public:
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Creates `path`, which must not exist yet (EEXIST when it does), for writing.
    // Readers may open it meanwhile; no child process inherits it.
    static Result<std::unique_ptr<NewFile>> Create(const std::string& path);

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
    explicit NewFile(Native native) : native_(native) {}
    Native native_;
};

// Makes `directory` and the directories above it that are missing (below its root),
// each for its owner only where the system has owners: 0, or the errno value of the
// failure.
int MakeDirectories(const std::string& directory);

// Makes a new entry of `directory` durable (POSIX: fsyncs the directory; on Windows
// the file system's own log does that). Best effort.
void SyncDirectory(const std::string& directory);

} // namespace plavun::fs
