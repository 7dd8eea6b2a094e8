#pragma once
// The file-time conversions: a last-write time to local time, to a DOS date-time, and
// from that to the date-time value (days since 30 December 1899, the time of day as
// the fraction). On Windows they are the system's own (FileTimeToLocalFileTime,
// FileTimeToDosDateTime); elsewhere a stand-in for them on the C library's time-zone
// rules, from seconds since the Unix epoch (UTC).

#include <cstdint>
#include <optional>
#include <vector>

namespace plavun::fs {

// A last-write time as the platform's enumeration gives it, UTC: on POSIX systems
// seconds since the epoch (st_mtim.tv_sec), on Windows a FILETIME (ftLastWriteTime,
// 100 ns since 1601).
#ifdef _WIN32
using WriteTime = std::uint64_t;
#else
using WriteTime = std::int64_t;
#endif

// A broken-down local time.
struct CivilTime {
    std::int64_t Year = 1970;
    int Month = 1; // 1..12
    int Day = 1;   // 1..31
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    bool operator==(const CivilTime&) const = default;
};

// Seconds since 1970-01-01 00:00:00 of the same clock to a broken-down time, and back.
CivilTime CivilFromSeconds(std::int64_t seconds);
std::int64_t SecondsFromCivil(const CivilTime& time);

// The DOS date-time of a local time: the date in the high 16 bits (years since 1980,
// month, day), the time in the low 16 (hour, minute, seconds / 2), so an odd second
// rounds down. Empty outside 1980-01-01 .. 2107-12-31, which it cannot hold.
std::optional<std::uint32_t> DosDateTimeFromCivil(const CivilTime& time);

// The date-time value of a DOS date-time.
double DateTimeFromDos(std::uint32_t dosDateTime);

// The date-time value of a broken-down time taken as it stands (any year). For a day
// before 30 December 1899 the value is negative and the time of day still counts
// away from zero, as the date-time value has it: 29 December 1899 06:00 is -1.25.
double DateTimeFromCivil(const CivilTime& time);

// The date-time value of a local time (seconds since 1970-01-01 00:00:00 of the local
// clock) rounded down to an even second: the value of its DOS date-time wherever one
// holds it, and the same rule without the range limit elsewhere.
double DateTimeFromLocalSeconds(std::int64_t localSeconds);

#ifdef _WIN32
// The Time of an entry last written at `fileTime` (a FILETIME: 100 ns since 1601, UTC):
// FileTimeToLocalFileTime, then FileTimeToDosDateTime (which rounds down to two
// seconds), then the date-time value. A time that a DOS date-time cannot hold (local
// time before 1980 or after 2107) is converted the same way without the range limit:
// the local time rounded down to an even second, as a date-time value.
double DateTimeFromFileTime(std::uint64_t fileTime);
#else
// Converts last-write times to date-time values. It keeps the local time zone's UTC
// offset over whole stretches of time between two changes of the offset (found once
// with the C library's rules: probing a day at a time, then halving to the second),
// so a tree whose times span decades costs a few calls into the C library per
// stretch, not per entry. A day is shorter than the shortest time any zone of the
// time-zone database has spent away from an offset and back to it (some four days,
// Freetown 1939), so no change is missed between two probes. The time zone is read
// when the converter is made or reset.
class LocalTimeConverter {
public:
    LocalTimeConverter();
    void Reset();

    // Local seconds since 1970-01-01 00:00:00 for UTC seconds since the epoch (a time
    // more than 2^50 seconds from the epoch is taken as 2^50 seconds away).
    std::int64_t LocalSeconds(std::int64_t utcSeconds);

    // The Time of an entry last written at utcSeconds: local time rounded down to
    // the 2-second resolution of a DOS date-time, then the date-time value.
    // A time that a DOS date-time cannot hold (local time before 1980 or after 2107)
    // is converted the same way, without the range limit: the local time rounded
    // down to an even second, as a date-time value (so 1970-01-01 00:00:00 gives
    // 25569.0, and order between entries is kept).
    double FileTimeToDateTime(std::int64_t utcSeconds);

private:
    // Every time from First to Last (UTC seconds, both included) has Offset.
    struct Stretch {
        std::int64_t First = 1;
        std::int64_t Last = 0;
        std::int32_t Offset = 0;
    };
    const Stretch& Find(std::int64_t utcSeconds);

    std::vector<Stretch> stretches_; // ordered by First
    std::size_t last_ = 0;           // the stretch found last
};
#endif

// Last-write times as the enumeration gives them to date-time values, the platform's
// way: DateTimeFromFileTime on Windows, a LocalTimeConverter (made with the clock, so
// read the time zone then) elsewhere.
class WriteTimeClock {
public:
    double DateTime(WriteTime written) {
#ifdef _WIN32
        return DateTimeFromFileTime(written);
#else
        return local_.FileTimeToDateTime(written);
#endif
    }

private:
#ifndef _WIN32
    LocalTimeConverter local_;
#endif
};

} // namespace plavun::fs
