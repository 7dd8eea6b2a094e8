// The file-time conversions both platforms share (FileTimePosixTest.cpp has the POSIX
// stand-in's time-zone rules, WindowsAttributesTest.cpp the Windows conversion).

#include "fs/FileTime.h"

#include <gtest/gtest.h>

namespace {

using namespace plavun::fs;

// Date-time values count in days, so one second is this fraction of a day.
constexpr double kSecond = 1.0 / 86400;

TEST(FileTime, DosDateTimePacking) {
    EXPECT_EQ(DosDateTimeFromCivil({1980, 1, 1, 0, 0, 0}), 0x00210000u);
    // The year is kept as an offset from 1980 in seven bits, so 2107 (127) is the last; seconds
    // are halved into five bits, so 59 is stored as 29 and means 58.
    EXPECT_EQ(DosDateTimeFromCivil({2107, 12, 31, 23, 59, 59}), 0xFF9FBF7Du);
    EXPECT_EQ(DosDateTimeFromCivil({2024, 2, 29, 13, 45, 31}),
              DosDateTimeFromCivil({2024, 2, 29, 13, 45, 30}));
    // A year outside that range gives no value, rather than the nearest one that fits.
    EXPECT_FALSE(DosDateTimeFromCivil({1979, 12, 31, 23, 59, 59}));
    EXPECT_FALSE(DosDateTimeFromCivil({2108, 1, 1, 0, 0, 0}));
    EXPECT_DOUBLE_EQ(DateTimeFromDos(0x00210000u), 29221.0);
    // Second 31 is packed as 15, so it comes back as 30.
    EXPECT_DOUBLE_EQ(DateTimeFromDos(*DosDateTimeFromCivil({2024, 2, 29, 13, 45, 31})),
                     45351.0 + (13 * 3600 + 45 * 60 + 30) * kSecond);
}

TEST(FileTime, CivilFromSeconds) {
    EXPECT_EQ(CivilFromSeconds(0), (CivilTime{1970, 1, 1, 0, 0, 0}));
    EXPECT_EQ(CivilFromSeconds(1709214331), (CivilTime{2024, 2, 29, 13, 45, 31}));
    // Times before 1970 must round down to the day before: dividing toward zero would leave day 0
    // with a negative second.
    EXPECT_EQ(CivilFromSeconds(-1), (CivilTime{1969, 12, 31, 23, 59, 59}));
    // 2000 is divisible by 400, so it has a leap day although it ends a century.
    EXPECT_EQ(CivilFromSeconds(951782400), (CivilTime{2000, 2, 29, 0, 0, 0}));
}

} // namespace
