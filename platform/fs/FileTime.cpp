// The file-time conversions (file time to local time, to a DOS date-time, to the
// date-time value): the arithmetic shared by both platforms, and the stand-in for the
// Windows conversions on the C library's time-zone rules (FileTimeWin.cpp has the
// Windows ones).

#include "fs/FileTime.h"

#include <algorithm>
#include <ctime>
#include <iterator>

namespace plavun::fs {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// Times further from the epoch (some thirty million years) are taken as this far.
constexpr std::int64_t kFarSeconds = std::int64_t{1} << 50;
// The offset is probed this often, and a stretch reaches this far each way.
constexpr std::int64_t kProbeStep = kSecondsPerDay;
constexpr std::int64_t kStretchReach = 366 * kSecondsPerDay;
// Stretches kept at most (times scattered over thousands of years start afresh).
constexpr std::size_t kMaxStretches = 4096;
// Days from 1899-12-30, where date-time values count from, to 1970-01-01.
constexpr std::int64_t kUnixEpochDays = 25569;

constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
constexpr std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = FloorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

#ifndef _WIN32
std::int32_t UtcOffsetAt(std::int64_t utcSeconds) {
    const std::time_t t = static_cast<std::time_t>(utcSeconds);
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr) {
        return 0;
    }
    return static_cast<std::int32_t>(tm.tm_gmtoff);
}
#endif

double Compose(std::int64_t days, std::int64_t secondOfDay) {
    const double fraction = static_cast<double>(secondOfDay) / kSecondsPerDay;
    const double whole = static_cast<double>(days);
    return days < 0 ? whole - fraction : whole + fraction;
}

} // namespace

std::int64_t SecondsFromCivil(const CivilTime& time) {
    return DaysFromCivil(time.Year, time.Month, time.Day) * kSecondsPerDay + time.Hour * 3600 +
           time.Minute * 60 + time.Second;
}

CivilTime CivilFromSeconds(std::int64_t seconds) {
    const std::int64_t days = FloorDiv(seconds, kSecondsPerDay);
    const std::int64_t secondOfDay = seconds - days * kSecondsPerDay;
    const std::int64_t z = days + 719468;
    const std::int64_t era = FloorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    CivilTime t;
    t.Year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    t.Month = month;
    t.Day = day;
    t.Hour = static_cast<int>(secondOfDay / 3600);
    t.Minute = static_cast<int>(secondOfDay / 60 % 60);
    t.Second = static_cast<int>(secondOfDay % 60);
    return t;
}

std::optional<std::uint32_t> DosDateTimeFromCivil(const CivilTime& t) {
    if (t.Year < 1980 || t.Year > 2107) {
        return std::nullopt;
    }
    const auto date = static_cast<std::uint32_t>(((t.Year - 1980) << 9) | (t.Month << 5) | t.Day);
    const auto time = static_cast<std::uint32_t>((t.Hour << 11) | (t.Minute << 5) | (t.Second / 2));
    return date << 16 | time;
}

double DateTimeFromDos(std::uint32_t dos) {
    CivilTime t;
    t.Year = 1980 + (dos >> 25);
    t.Month = static_cast<int>(dos >> 21 & 0x0F);
    t.Day = static_cast<int>(dos >> 16 & 0x1F);
    t.Hour = static_cast<int>(dos >> 11 & 0x1F);
    t.Minute = static_cast<int>(dos >> 5 & 0x3F);
    t.Second = static_cast<int>(dos & 0x1F) * 2;
    return DateTimeFromCivil(t);
}

double DateTimeFromCivil(const CivilTime& t) {
    const std::int64_t days = DaysFromCivil(t.Year, t.Month, t.Day) + kUnixEpochDays;
    return Compose(days, std::int64_t{t.Hour} * 3600 + t.Minute * 60 + t.Second);
}

double DateTimeFromLocalSeconds(std::int64_t local) {
    // The same value as DateTimeFromDos(*DosDateTimeFromCivil(CivilFromSeconds(local)))
    // wherever a DOS date-time holds the time, computed without taking it apart.
    const std::int64_t days = FloorDiv(local, kSecondsPerDay);
    const std::int64_t secondOfDay = local - days * kSecondsPerDay;
    return Compose(days + kUnixEpochDays, secondOfDay - secondOfDay % 2);
}

#ifndef _WIN32
LocalTimeConverter::LocalTimeConverter() {
    Reset();
}

void LocalTimeConverter::Reset() {
    tzset();
    stretches_.clear();
    last_ = 0;
}

// The stretch around utcSeconds, from the cache or found: from the time itself a day
// at a time each way, up to a year, then to the second where the offset changes.
const LocalTimeConverter::Stretch& LocalTimeConverter::Find(std::int64_t t) {
    if (last_ < stretches_.size() && stretches_[last_].First <= t && t <= stretches_[last_].Last) {
        return stretches_[last_];
    }
    // Stretches found apart never hold one another, so the last one that starts at
    // or before t is the one that can hold it.
    const auto byFirst = [](std::int64_t time, const Stretch& s) { return time < s.First; };
    auto after = std::upper_bound(stretches_.begin(), stretches_.end(), t, byFirst);
    if (after != stretches_.begin() && t <= std::prev(after)->Last) {
        last_ = static_cast<std::size_t>(std::prev(after) - stretches_.begin());
        return stretches_[last_];
    }
    const std::int32_t offset = UtcOffsetAt(t);
    // The last time with the offset, going the way of `step` (+1 or -1) from t.
    const auto edge = [&](std::int64_t step) {
        std::int64_t inside = t;
        for (std::int64_t travelled = 0; travelled < kStretchReach; travelled += kProbeStep) {
            const std::int64_t probe =
                std::clamp(inside + step * kProbeStep, -kFarSeconds, kFarSeconds);
            if (probe == inside) {
                return inside;
            }
            if (UtcOffsetAt(probe) != offset) {
                // The change lies after inside and at or before probe.
                std::int64_t outside = probe;
                while ((outside - inside) * step > 1) {
                    const std::int64_t middle = inside + (outside - inside) / 2;
                    (UtcOffsetAt(middle) == offset ? inside : outside) = middle;
                }
                return inside;
            }
            inside = probe;
        }
        return inside;
    };
    const Stretch found{edge(-1), edge(+1), offset};
    if (stretches_.size() >= kMaxStretches) {
        stretches_.clear();
    }
    after = std::upper_bound(stretches_.begin(), stretches_.end(), found.First, byFirst);
    const auto inserted = stretches_.insert(after, found);
    last_ = static_cast<std::size_t>(inserted - stretches_.begin());
    return stretches_[last_];
}

std::int64_t LocalTimeConverter::LocalSeconds(std::int64_t utcSeconds) {
    utcSeconds = std::clamp(utcSeconds, -kFarSeconds, kFarSeconds);
    return utcSeconds + Find(utcSeconds).Offset;
}

double LocalTimeConverter::FileTimeToDateTime(std::int64_t utcSeconds) {
    return DateTimeFromLocalSeconds(LocalSeconds(utcSeconds));
}

#endif

} // namespace plavun::fs
