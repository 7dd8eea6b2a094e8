// Stop requests on Windows: Ctrl+C and Ctrl+Break through a console control handler.

#include "process/StopRequests.h"

#include "win32/Win32.h"

#include <atomic>
#include <csignal>
#include <thread>

namespace plavun::process {

namespace {

// SIGBREAK of the Windows C library: Ctrl+Break.
constexpr int kBreakSignal = 21;

// Set by the console handler, read by the renaming threads: a lock-free atomic is safe
// for both.
std::atomic<int> gStopRequest{0};
static_assert(std::atomic<int>::is_always_lock_free);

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

int StopRequest() {
    return gStopRequest;
}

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

} // namespace plavun::process
