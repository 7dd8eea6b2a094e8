#pragma once
// The requests to stop a run that a user makes from outside: SIGINT (Ctrl+C) and
// SIGTERM on POSIX systems, Ctrl+C and Ctrl+Break of the console on Windows.

#include <string>

namespace plavun::process {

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

// The request noted since the last StopRequests was made: its signal's number (SIGINT,
// SIGTERM; on Windows SIGBREAK, 21, for Ctrl+Break), 0 for none. Safe to call from any
// thread.
int StopRequest();

// For the test hook: `signal` delivered to this process the way the system delivers
// it. On Windows SIGINT and SIGBREAK come as Ctrl+C and Ctrl+Break do, to the console
// handler on a thread of its own; SIGKILL ends the process at once (TerminateProcess,
// exit status 128 + 9); any other goes to raise().
void DeliverForTest(int signal);

// "SIGINT" for a signal's number ("SIGBREAK" on Windows), the number itself for one
// without a name.
std::string SignalName(int signal);

} // namespace plavun::process
