#pragma once
// What plavun-cli needs of the system it runs on, POSIX or Windows: the requests to
// stop a run, the working directory, whether a path is there, the time, and writing
// text to a standard stream (on a Windows console as UTF-16, so that every letter
// shows whatever the console's code page).

#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <time.h> // timespec, which the Windows C library has in no namespace std

namespace plavun::cli::platform {

// The number of the request to stop a run: SIGINT (Ctrl+C), SIGTERM, or on Windows
// also Ctrl+Break (SIGBREAK there).
#ifdef _WIN32
inline constexpr int kBreakSignal = 21; // SIGBREAK of the Windows C library
#endif

// While it lives (and `enabled`), a request to stop is noted for StopRequest instead
// of ending the program: SIGINT and SIGTERM on POSIX systems (and SIGPIPE is
// ignored, so that a closed output shows as EPIPE), Ctrl+C and Ctrl+Break of the
// console on Windows. Making one forgets an earlier request.
class StopRequests {
public:
    explicit StopRequests(bool enabled);
    ~StopRequests();
    StopRequests(const StopRequests&) = delete;
    StopRequests& operator=(const StopRequests&) = delete;

private:
    bool enabled_;
};

// The request noted since the last StopRequests was made (its signal number), 0 for
// none. Safe to call from any thread.
int StopRequest();

// For the test hook: `signal` delivered to this process the way the system delivers
// it. On Windows SIGINT and SIGBREAK come as Ctrl+C and Ctrl+Break do, to the console
// handler on a thread of its own; SIGKILL ends the process at once (TerminateProcess,
// exit status 128 + 9); any other goes to raise().
void DeliverForTest(int signal);

// "SIGINT" for a signal's number ("SIGBREAK" on Windows), the number itself for one
// without a name.
std::string SignalName(int signal);

// The working directory (UTF-8), empty when it cannot be told.
std::string CurrentDirectory();
// Windows: the current directory of drive `drive` (a letter), as a path "C:foo" is
// read against; empty when there is none. Elsewhere always empty.
std::string DriveDirectory(char drive);

// What a path names, its symbolic links followed: Error is 0 or the errno value of
// the failure to look.
struct PathKind {
    int Error = 0;
    bool Directory = false;
};
PathKind KindOf(const std::string& path);
// True when the entry a path names is there (a symbolic link itself, not its target).
bool Exists(const std::string& path);

// The time now (UTC).
timespec Now();

// Writes text to a standard stream: into the C library's buffer, or, when `console`
// (on Windows, a stream that is a console), straight to the console as UTF-16 (bytes
// that are not UTF-8 showing as U+FFFD), after whatever the buffer held. Returns 0, or
// the errno value of a failed console write; a failed buffered write shows in
// ferror(file).
int WriteStream(std::FILE* file, bool console, std::string_view text);

} // namespace plavun::cli::platform
