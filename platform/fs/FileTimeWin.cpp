// The file-time conversions on Windows: the system's own, from a FILETIME to local
// time and to a DOS date-time.

#include "fs/FileTime.h"
#include "fs/Win32.h"

namespace plavun::fs {

double DateTimeFromFileTime(std::uint64_t fileTime) {
    FILETIME utc{};
    utc.dwLowDateTime = static_cast<DWORD>(fileTime);
    utc.dwHighDateTime = static_cast<DWORD>(fileTime >> 32);
    FILETIME local{};
    if (!FileTimeToLocalFileTime(&utc, &local)) {
        local = utc;
    }
    constexpr std::int64_t kTicksPerSecond = 10000000;
    constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;
    // Local 1980-01-01 00:00:00 and 2108-01-01 00:00:00, in seconds since 1970.
    constexpr std::int64_t kDosFirst = 315532800;
    constexpr std::int64_t kDosEnd = 4354819200;
    const std::uint64_t ticks = (std::uint64_t{local.dwHighDateTime} << 32) | local.dwLowDateTime;
    const auto seconds =
        static_cast<std::int64_t>(ticks / kTicksPerSecond) - kSecondsFrom1601To1970;
    WORD date = 0;
    WORD time = 0;
    // The range is checked here as well: Wine's FileTimeToDosDateTime takes a year past
    // 2107 and wraps it into the seven bits of the DOS year.
    if (seconds >= kDosFirst && seconds < kDosEnd && FileTimeToDosDateTime(&local, &date, &time)) {
        return DateTimeFromDos(static_cast<std::uint32_t>(date) << 16 | time);
    }
    // Outside what a DOS date-time holds: the local time itself, to the even second.
    return DateTimeFromLocalSeconds(seconds);
}

} // namespace plavun::fs
