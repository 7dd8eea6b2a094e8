// The directories of a process on POSIX systems: getcwd and the XDG base directories.

#include "process/Directories.h"

#include <cstdlib>
#include <unistd.h>

namespace plavun::process {

std::string CurrentDirectory() {
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) : std::string();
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
