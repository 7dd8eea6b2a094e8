// The display form of host paths: valid UTF-8 as it is, legacy components decoded as
// Windows-1250, control characters as their visible pictures.

#include "HostNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using plavun::DisplayUtf8;

struct Case {
    const char* name;
    std::string input;
    std::string expected;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class DisplayUtf8Cases : public testing::TestWithParam<Case> {};

TEST_P(DisplayUtf8Cases, ShowsThePathAsText) {
    const Case& c = GetParam();
    const std::string result = DisplayUtf8(c.input);
    EXPECT_EQ(result, c.expected);
    EXPECT_TRUE(plavun::IsValidUtf8(result));
}

INSTANTIATE_TEST_SUITE_P(
    HostNames, DisplayUtf8Cases,
    testing::Values(Case{"Empty", "", ""}, Case{"Ascii", "/home/jana/a.txt", "/home/jana/a.txt"},
                    Case{"Utf8AsItIs", "/home/jana/Žltý kôň.txt", "/home/jana/Žltý kôň.txt"},
                    Case{"DecomposedAsItIs", "e\u0301", "e\u0301"},
                    Case{"LegacyDecoded", "\xC8\x61j.txt", "Čaj.txt"},
                    Case{"LegacyDirUtf8File", "/home/\xC8\x61j/Žltý", "/home/Čaj/Žltý"},
                    Case{"UnassignedByte", "\x81x\x98", "\uFFFDx\uFFFD"},
                    Case{"IllFormedTakenAsLegacy", "\xED\xA0\x80", "í\u00A0€"},
                    Case{"HighBytes", "\xFF\xFE", "˙ţ"}, Case{"Newline", "a\nb", "a\u240Ab"},
                    Case{"LegacyNewline", "\xC8\n", "Č\u240A"},
                    Case{"LineSeparators", "a\u2028b\u2029c", "a\u2424b\u2424c"},
                    Case{"C1Controls", "a\u0085b\u009B[31m\u00A0", "a\uFFFDb\uFFFD[31m\u00A0"},
                    Case{"Controls", std::string("\0\x01\t\r\x1F\x7F", 6),
                         "\u2400\u2401\u2409\u240D\u241F\u2421"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
