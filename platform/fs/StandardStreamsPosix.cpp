// Stand-in for what Windows gives a program for free (a file it opens never takes the
// place of a standard stream): fcntl(F_GETFD) tells a closed descriptor, open(2) of
// /dev/null fills it, lowest number first, so that each open lands on the closed one.

#include "fs/StandardStreams.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace plavun::fs {

void OpenStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        // Descriptors below `fd` are open, so open(2) gives `fd` itself.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd) {
            // No /dev/null (a bare chroot): better not to run than to print into files.
            std::abort();
        }
    }
}

} // namespace plavun::fs
