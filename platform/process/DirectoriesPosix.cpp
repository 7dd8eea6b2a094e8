// The directories of a process on POSIX systems: getcwd and the XDG base directories.

#include "process/Directories.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace plavun::process {

std::string CurrentDirectory() {
    // Any length: the C library walks up past PATH_MAX when the buffer has the room.
    std::string cwd(4096, '\0');
    while (getcwd(cwd.data(), cwd.size()) == nullptr) {
        if (errno != ERANGE || cwd.size() >= (std::size_t{1} << 24)) {
            return {};
        }
        cwd.resize(cwd.size() * 2);
    }
    cwd.resize(std::strlen(cwd.c_str()));
    return cwd;
}

std::string DriveDirectory(char) {
    return {};
}

std::string StateDirectory() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') {
        return state;
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return std::string(home) + "/.local/state";
    }
    return {};
}

} // namespace plavun::process
