#include "cli/Platform.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>

#ifdef _WIN32
#include "core/SystemError.h"
#include "core/Utf16.h"

#include "win32/Errors.h"
#include "win32/Wide.h"
#include "win32/Win32.h"
#include <algorithm>
#include <io.h>
#include <optional>
#include <thread>
#else
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace plavun::cli::platform {

namespace {

// Set by the signal or console handler, read by the renaming threads: a lock-free
// atomic is safe for both.
std::atomic<int> gStopRequest{0};
static_assert(std::atomic<int>::is_always_lock_free);

} // namespace

int StopRequest() {
    return gStopRequest;
}

timespec Now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    timespec now{};
    now.tv_sec = static_cast<std::time_t>(seconds.count());
    now.tv_nsec = static_cast<long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count());
    return now;
}

#ifndef _WIN32

namespace {

extern "C" void NoteStopSignal(int signal) {
    gStopRequest = signal;
}

// The handlers StopRequests replaced; one StopRequests lives at a time.
struct sigaction gOldInt {};
struct sigaction gOldTerm {};
struct sigaction gOldPipe {};

} // namespace

StopRequests::StopRequests(bool enabled) : enabled_(enabled) {
    if (!enabled_) {
        return;
    }
    gStopRequest = 0;
    struct sigaction stop {};
    stop.sa_handler = NoteStopSignal;
    stop.sa_flags = SA_RESTART; // a write in progress goes on
    sigemptyset(&stop.sa_mask);
    sigaction(SIGINT, &stop, &gOldInt);
    sigaction(SIGTERM, &stop, &gOldTerm);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &gOldPipe);
}

StopRequests::~StopRequests() {
    if (enabled_) {
        sigaction(SIGINT, &gOldInt, nullptr);
        sigaction(SIGTERM, &gOldTerm, nullptr);
        sigaction(SIGPIPE, &gOldPipe, nullptr);
    }
}

void DeliverForTest(int signal) {
    std::raise(signal);
}

std::string SignalName(int signal) {
    const char* abbrev = sigabbrev_np(signal);
    return abbrev != nullptr ? "SIG" + std::string(abbrev) : std::to_string(signal);
}

std::string CurrentDirectory() {
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) : std::string();
}

std::string DriveDirectory(char) {
    return {};
}

PathKind KindOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return {errno, false};
    }
    return {0, S_ISDIR(st.st_mode)};
}

bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

int WriteStream(std::FILE* file, bool, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), file);
    return 0;
}

#else // _WIN32

namespace {

// Whether the console handler is in place: without it a Ctrl+C ends the process.
std::atomic<bool> gHandlerInstalled{false};

// Runs on a thread the system starts for the event.
BOOL WINAPI OnConsoleControl(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
        gStopRequest = SIGINT;
        return TRUE;
    case CTRL_BREAK_EVENT:
        gStopRequest = kBreakSignal;
        return TRUE;
    default:
        // Closing the console, logging off, shutting down: the system ends the process
        // once the handlers return; the journal is made for exactly that.
        return FALSE;
    }
}

// Exit status of a process that a Ctrl+C ended.
constexpr UINT kControlCExit = 0xC000013AU;

} // namespace

StopRequests::StopRequests(bool enabled) : enabled_(enabled) {
    if (!enabled_) {
        return;
    }
    gStopRequest = 0;
    if (SetConsoleCtrlHandler(OnConsoleControl, TRUE) != 0) {
        gHandlerInstalled = true;
    }
}

StopRequests::~StopRequests() {
    if (enabled_ && gHandlerInstalled) {
        SetConsoleCtrlHandler(OnConsoleControl, FALSE);
        gHandlerInstalled = false;
    }
}

void DeliverForTest(int signal) {
    if (signal == SIGINT || signal == kBreakSignal) {
        if (!gHandlerInstalled) {
            TerminateProcess(GetCurrentProcess(), kControlCExit);
        }
        const DWORD event = signal == SIGINT ? CTRL_C_EVENT : CTRL_BREAK_EVENT;
        std::thread([event] { OnConsoleControl(event); }).join();
        return;
    }
    if (signal == 9) {
        // Windows' SIGKILL: nothing of the process runs any more.
        TerminateProcess(GetCurrentProcess(), 128 + 9);
    }
    std::raise(signal);
}

std::string SignalName(int signal) {
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case kBreakSignal:
        return "SIGBREAK";
    case SIGABRT:
        return "SIGABRT";
    default:
        return std::to_string(signal);
    }
}

namespace {

// The text a Win32 call fills in, with `fill(buffer, size)` giving the length it
// needs (with its NUL) when the buffer is too small, else the length it wrote; 0 on
// failure.
template <class Fill> std::string WideCallText(Fill fill) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD got = fill(buffer.data(), static_cast<DWORD>(buffer.size()));
        if (got == 0) {
            return {};
        }
        if (got < buffer.size()) {
            buffer.resize(got);
            // A name with an unpaired surrogate has no UTF-8 form: not known, then.
            return utf16::Utf8FromWide(buffer).value_or(std::string());
        }
        buffer.assign(got, L'\0');
    }
    return {};
}

} // namespace

std::string CurrentDirectory() {
    return WideCallText(
        [](wchar_t* buffer, DWORD size) { return GetCurrentDirectoryW(size, buffer); });
}

std::string DriveDirectory(char drive) {
    if (!((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z'))) {
        return {};
    }
    const wchar_t relative[] = {static_cast<wchar_t>(drive), L':', L'\0'};
    // "X:" alone is the drive's current directory, as the system keeps it for the
    // process.
    return WideCallText([&](wchar_t* buffer, DWORD size) {
        return GetFullPathNameW(relative, size, buffer, nullptr);
    });
}

PathKind KindOf(const std::string& path) {
    const std::optional<std::wstring> wide = utf16::WideFromUtf8(path);
    if (!wide) {
        return {EINVAL, false};
    }
    DWORD attributes = GetFileAttributesW(wide->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return {LastWin32Errno(), false};
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // A link or junction: what it leads to.
        HANDLE target =
            CreateFileW(wide->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (target == INVALID_HANDLE_VALUE) {
            return {LastWin32Errno(), false};
        }
        BY_HANDLE_FILE_INFORMATION info{};
        const BOOL got = GetFileInformationByHandle(target, &info);
        const DWORD error = GetLastError();
        CloseHandle(target);
        if (got == 0) {
            return {ErrnoFromWin32(error), false};
        }
        attributes = info.dwFileAttributes;
    }
    return {0, (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
}

bool Exists(const std::string& path) {
    const std::optional<std::wstring> wide = utf16::WideFromUtf8(path);
    return wide && GetFileAttributesW(wide->c_str()) != INVALID_FILE_ATTRIBUTES;
}

int WriteStream(std::FILE* file, bool console, std::string_view text) {
    if (!console) {
        std::fwrite(text.data(), 1, text.size(), file);
        return 0;
    }
    std::fflush(file);
    if (text.empty()) {
        return 0;
    }
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    // Without MB_ERR_INVALID_CHARS a byte that is not UTF-8 becomes U+FFFD; the
    // program has shown every name in its display form before this.
    constexpr std::size_t kPiece = 1 << 20;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t size = std::min(kPiece, text.size() - at);
        // A piece ends before a UTF-8 sequence, never inside one.
        while (at + size < text.size() && size > 0 &&
               (static_cast<unsigned char>(text[at + size]) & 0xC0) == 0x80) {
            --size;
        }
        if (size == 0) {
            size = std::min(kPiece, text.size() - at);
        }
        const int units =
            MultiByteToWideChar(CP_UTF8, 0, text.data() + at, static_cast<int>(size), nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(units), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, text.data() + at, static_cast<int>(size), wide.data(),
                            units);
        at += size;
        for (std::size_t done = 0; done < wide.size();) {
            // Old consoles take at most some 32 KiB a call.
            const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
            DWORD written = 0;
            if (WriteConsoleW(handle, wide.data() + done, ask, &written, nullptr) == 0 ||
                written == 0) {
                return LastWin32Errno();
            }
            done += written;
        }
    }
    return 0;
}

#endif

} // namespace plavun::cli::platform
