// A program started with standard descriptors closed: each is opened on /dev/null, so
// that the next file opened gets a number of its own.

#include "fs/StandardStreams.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// In a child: closes the descriptors in `closed` (a bit per descriptor), opens the
// standard streams, then a file; exit status 0 when every standard descriptor is
// open, each closed one on the null device, and the file got a number above 2.
int RunWithClosed(unsigned closed) {
    const pid_t pid = fork();
    if (pid == 0) {
        struct stat null {};
        if (stat("/dev/null", &null) != 0) {
            _exit(10);
        }
        for (int fd = 0; fd <= 2; ++fd) {
            if ((closed & (1u << fd)) != 0) {
                close(fd);
            }
        }
        plavun::fs::OpenStandardStreams();
        for (int fd = 0; fd <= 2; ++fd) {
            struct stat st {};
            if (fstat(fd, &st) != 0) {
                _exit(20 + fd);
            }
            if ((closed & (1u << fd)) != 0 && st.st_rdev != null.st_rdev) {
                _exit(30 + fd);
            }
        }
        const int file = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
        _exit(file > 2 ? 0 : 40);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StandardStreams, EveryClosedOneIsOpenedOnTheNullDevice) {
    for (unsigned closed = 0; closed < 8; ++closed) {
        EXPECT_EQ(RunWithClosed(closed), 0) << "closed mask " << closed;
    }
}

} // namespace
