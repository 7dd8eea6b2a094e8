// The names of errno values from glibc's strerrorname_np.

#include "process/ErrnoName.h"

#include <cstring>

namespace plavun::process {

std::string ErrnoName(int error) {
    const char* name = strerrorname_np(error);
    return name != nullptr ? std::string(name) : std::string();
}

} // namespace plavun::process
