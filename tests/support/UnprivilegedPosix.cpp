/*
 * Forks, runs the body in the child and hands its result back as the exit status.
 */
#include "support/Unprivileged.h"

#include <sys/wait.h>
#include <unistd.h>

namespace plavun::test {

std::optional<int> RunUnprivileged(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid < 0) {
        return std::nullopt;
    }
    if (pid == 0) {
        // The group goes first, since after setuid the child could no longer change it.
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
