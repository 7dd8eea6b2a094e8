// Stop requests on POSIX systems: SIGINT and SIGTERM caught with sigaction, SIGPIPE
// ignored.

#include "process/StopRequests.h"

#include <atomic>
#include <csignal>
#include <cstring>

namespace plavun::process {

namespace {

// Set by the signal handler, read by the renaming threads: a lock-free atomic is safe
// for both.
std::atomic<int> gStopRequest{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void NoteStopSignal(int signal) {
    gStopRequest = signal;
}

// The handlers StopRequests replaced; one StopRequests lives at a time.
struct sigaction gOldInt {};
struct sigaction gOldTerm {};
struct sigaction gOldPipe {};

} // namespace

int StopRequest() {
    return gStopRequest;
}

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

} // namespace plavun::process
