// The POSIX stand-in's own time-zone rules, under time zones set with setenv("TZ")
// (WindowsAttributesTest.cpp has the Windows conversion).

#include "fs/FileTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

using namespace plavun::fs;

constexpr double kSecond = 1.0 / 86400;

// Sets TZ for one test and puts the old value back.
class TimeZone {
public:
    explicit TimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) {
            old_ = old;
        }
        setenv("TZ", tz, 1);
        tzset();
    }
    ~TimeZone() {
        if (old_) {
            setenv("TZ", old_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    std::optional<std::string> old_;
};

std::int64_t ReferenceLocal(std::int64_t utc) {
    const std::time_t t = utc;
    std::tm tm{};
    localtime_r(&t, &tm);
    return utc + tm.tm_gmtoff;
}

TEST(FileTime, DateTimeValuesInUtc) {
    TimeZone zone("UTC0");
    LocalTimeConverter clock;
    const struct {
        std::int64_t utc;
        double time;
    } cases[] = {
        {946684800, 36526.0},                                         // 2000-01-01 00:00:00
        {946684801, 36526.0},                                         // odd second rounds down
        {946684803, 36526.0 + 2 * kSecond},                           //
        {1709214330, 45351.0 + (13 * 3600 + 45 * 60 + 30) * kSecond}, // 2024-02-29 13:45:30
        {315532800, 29221.0},                                         // 1980-01-01, first DOS day
        {4354819199, 75971.0 + 86398 * kSecond},                      // 2107-12-31 23:59:59
        // Outside the DOS range: the same rule without its limits.
        {0, 25569.0},                           // 1970-01-01
        {315532799, 29220.0 + 86398 * kSecond}, // 1979-12-31 23:59:59
        {4354819203, 75972.0 + 2 * kSecond},    // 2108-01-01 00:00:03
        {-2209161600 + 6 * 3600 + 1, 0.25},     // 1899-12-30 06:00:01
        {-2209161600 - 18 * 3600, -1.25},       // 1899-12-29 06:00
        {-2209161600 - 86400 * 2, -2.0},        // 1899-12-28
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(clock.FileTimeToDateTime(c.utc), c.time) << c.utc;
    }
}

TEST(FileTime, FarTimesDoNotOverflow) {
    TimeZone zone("UTC0");
    LocalTimeConverter clock;
    EXPECT_GT(clock.FileTimeToDateTime(INT64_MAX), 1e10);
    EXPECT_LT(clock.FileTimeToDateTime(INT64_MIN), -1e10);
}

// The kept offsets give what the C library gives, around daylight-saving switches on
// the hour (Central Europe) and off it (a half-hour zone switching at 15:30 UTC), and
// for times scattered over two centuries, one converter for them all.
TEST(FileTime, LocalTimeMatchesTheCLibraryAcrossDaylightSaving) {
    for (const char* tz : {"CET-1CEST,M3.5.0,M10.5.0/3", "LHST-10:30LHDT-11,M10.1.0,M4.1.0", "UTC0",
                           "Europe/Bratislava"}) {
        TimeZone zone(tz);
        LocalTimeConverter clock;
        // 2024-03-31, 2024-10-27, 2024-04-07 and 2024-10-06, each from 12 hours before.
        for (const std::int64_t day : {1711843200, 1729987200, 1712448000, 1728172800}) {
            for (std::int64_t t = day - 12 * 3600; t < day + 36 * 3600; t += 97) {
                ASSERT_EQ(clock.LocalSeconds(t), ReferenceLocal(t)) << tz << " " << t;
            }
        }
        std::uint64_t x = 88172645463325252u;
        for (int i = 0; i < 20000; ++i) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            // 1900 to 2100.
            const auto t = static_cast<std::int64_t>(x % 6311390400u) - 2208988800;
            ASSERT_EQ(clock.LocalSeconds(t), ReferenceLocal(t)) << tz << " " << t;
        }
    }
}

// The offset kept between two changes gives what the C library gives on both sides
// of each change and right at it, however the converter's cache was warmed: from
// deep inside the stretch before, from the stretch after, or not at all.
struct Change {
    const char* what;
    std::int64_t at;     // UTC seconds of the change in Europe/Bratislava
    std::int32_t before; // its UTC offset there just before and from `at` on
    std::int32_t after;
};

const Change kChanges[] = {
    {"Spring2024", 1711846800, 3600, 7200}, // 2024-03-31 02:00 CET becomes 03:00 CEST
    {"Autumn2024", 1729990800, 7200, 3600}, // 2024-10-27 03:00 CEST becomes 02:00 CET
    {"Spring1979", 291776400, 3600, 7200},  // the first change after 30 years without
    {"Winter1946", -728517600, 3600, 0},    // 1946-12-01: a winter on Greenwich time
    {"Spring1947", -721260000, 0, 3600},    // 1947-02-23: and back
    {"Autumn2099", 4096573200, 7200, 3600}, // from the zone's rule for the future
};

void PrintTo(const Change& c, std::ostream* out) {
    *out << c.what;
}

class SummerTime : public ::testing::TestWithParam<Change> {};

TEST_P(SummerTime, KeptOffsetsMatchTheCLibraryOnBothSidesInBratislavaAndUtc) {
    const Change& c = GetParam();
    for (const bool bratislava : {true, false}) {
        TimeZone zone(bratislava ? "Europe/Bratislava" : "UTC0");
        if (bratislava && ReferenceLocal(c.at) - c.at != c.after) {
            GTEST_SKIP() << "no Europe/Bratislava in this system's time-zone database";
        }
        for (const std::int64_t warm : {std::int64_t{0}, std::int64_t{-60}, std::int64_t{60}}) {
            LocalTimeConverter clock;
            if (warm != 0) {
                clock.LocalSeconds(c.at + warm * 86400);
            }
            for (const std::int64_t d : {-86400, -3600, -3, -2, -1, 0, 1, 2, 3, 3600, 86400}) {
                const std::int64_t t = c.at + d;
                ASSERT_EQ(clock.LocalSeconds(t), ReferenceLocal(t))
                    << (bratislava ? "Bratislava " : "UTC ") << t << " warmed " << warm;
            }
            const std::int32_t before = bratislava ? c.before : 0;
            const std::int32_t after = bratislava ? c.after : 0;
            EXPECT_EQ(clock.LocalSeconds(c.at - 1), c.at - 1 + before);
            EXPECT_EQ(clock.LocalSeconds(c.at), c.at + after);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, SummerTime, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.what); });

// Within the DOS range the converter gives exactly the value of the DOS date-time
// (the step is odd, so odd and even seconds take turns).
TEST(FileTime, TheValueIsThatOfTheDosDateTime) {
    TimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    LocalTimeConverter clock;
    for (std::int64_t t = 315532800 - 3600; t < 4354819199 - 86400; t += 2654435) {
        const std::int64_t local = clock.LocalSeconds(t);
        const auto dos = DosDateTimeFromCivil(CivilFromSeconds(local));
        ASSERT_TRUE(dos) << t;
        ASSERT_EQ(clock.FileTimeToDateTime(t), DateTimeFromDos(*dos)) << t;
    }
}

TEST(FileTime, LocalTimeGoesThroughTheDosRounding) {
    TimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    LocalTimeConverter clock;
    // 2024-07-01 10:00:01 UTC is 12:00:01 summer time: 12:00:00 after rounding.
    EXPECT_DOUBLE_EQ(clock.FileTimeToDateTime(1719828001), 45474.5);
    // 2024-01-01 11:00:00 UTC is 12:00 winter time.
    EXPECT_DOUBLE_EQ(clock.FileTimeToDateTime(1704106800), 45292.5);
}

TEST(FileTime, ResetReadsTheTimeZoneAgain) {
    TimeZone utc("UTC0");
    LocalTimeConverter clock;
    EXPECT_EQ(clock.LocalSeconds(1704106800), 1704106800);
    TimeZone east("EST-5");
    EXPECT_EQ(clock.LocalSeconds(1704106800), 1704106800); // cached
    clock.Reset();
    EXPECT_EQ(clock.LocalSeconds(1704106800), 1704106800 + 5 * 3600);
}

} // namespace
