#pragma once
// Runs a piece of a test in a child process without the right to bypass file
// permissions: as root the child becomes the unprivileged user "nobody" (65534), so
// an unreadable directory or a read-only one really is one.

#include <functional>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace plavun::test {

// The exit code of body() (0..255) run in such a child; empty when the child could
// not drop its rights or died.
inline std::optional<int> RunUnprivileged(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid < 0) {
        return std::nullopt;
    }
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(255);
        }
        _exit(body());
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 255) {
        return std::nullopt;
    }
    return WEXITSTATUS(status);
}

} // namespace plavun::test
