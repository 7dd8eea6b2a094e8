/*
 * Splits the system clock's time since the epoch into whole seconds and the nanoseconds left over:
 * 5.25 s gives 5 and 250000000.
 */
#include "process/Clock.h"

#include <chrono>
#include <ctime>

namespace plavun::process {

timespec Now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    timespec now{};
    now.tv_sec = static_cast<std::time_t>(seconds.count());
    now.tv_nsec = static_cast<long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count());
    return now;
}

} // namespace plavun::process
