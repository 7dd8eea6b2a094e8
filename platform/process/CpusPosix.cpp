// The CPUs of the process on POSIX systems: sched_getaffinity.

#include "process/Cpus.h"

#include <sched.h>

namespace plavun::process {

unsigned UsableCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return static_cast<unsigned>(CPU_COUNT(&set));
    }
    return 0;
}

} // namespace plavun::process
