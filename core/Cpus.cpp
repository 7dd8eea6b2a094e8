/*
 * Counts the processors in the affinity mask, not all that the machine has; 0 means the count is
 * unknown.
 */
#include "core/Cpus.h"

#ifdef _WIN32
#include "core/Win32.h"

#include <bit>
#include <cstdint>
#else
#include <sched.h>
#endif

namespace plavun {

unsigned UsableCpus() {
#ifdef _WIN32
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
        return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process)));
    }
#else
    cpu_set_t set;
    CPU_ZERO(&set);
    // Pid 0 asks for the calling thread; a kernel mask wider than cpu_set_t makes the call fail.
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return static_cast<unsigned>(CPU_COUNT(&set));
    }
#endif
    return 0;
}

} // namespace plavun
