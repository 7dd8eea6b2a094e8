// The CPUs of the process on Windows: GetProcessAffinityMask.

#include "process/Cpus.h"

#include "win32/Win32.h"

#include <bit>
#include <cstdint>

namespace plavun::process {

unsigned UsableCpus() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
        return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process)));
    }
    return 0;
}

} // namespace plavun::process
