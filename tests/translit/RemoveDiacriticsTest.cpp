// The diacritics test and the byte-for-byte transliteration of Windows-1250 strings.

#include "translit/Translit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the byte-wise conversion of Windows-1250 text to ASCII and the test that tells whether a
// string is ASCII already. The conversion keeps the length, one byte out for each byte in, and the
// ASCII test is used to judge its results. That test is therefore also checked by itself, for all
// byte values and for a high byte at each position of strings up to 33 bytes.
struct Case {
    const char* name;
    std::string input; // Windows-1250 bytes
    std::string expected;
};

// Prints the row's name, as the inputs hold bytes that are not readable as UTF-8.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class RemoveDiacriticsCases : public testing::TestWithParam<Case> {};

TEST_P(RemoveDiacriticsCases, GivesThePlainAsciiForm) {
    const Case& c = GetParam();
    const std::string result = RemoveDiacritics(c.input);
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(result.size(), c.input.size());
    EXPECT_TRUE(IsAsciiName(result));
}

std::string AllAsciiBytes() {
    std::string bytes;
    // Starts at 0, so the string holds a NUL and must be handled by its length.
    for (int b = 0; b < 0x80; ++b) {
        bytes.push_back(static_cast<char>(b));
    }
    return bytes;
}

// The d of the Łódź row is written \x64 because a plain d after \xF3 would be read as a further
// hex digit. EmbeddedNul gives its length, since a string made from the bare literal would end at
// the NUL.
INSTANTIATE_TEST_SUITE_P(
    Windows1250, RemoveDiacriticsCases,
    testing::Values(Case{"Empty", "", ""}, Case{"AsciiUnchanged", AllAsciiBytes(), AllAsciiBytes()},
                    Case{"WholePath", "C:\\Dokumenty\\\xDA\xE8ty\\\x8Elt\xFD k\xF4\xF2.txt",
                         "C:\\Dokumenty\\Ucty\\Zlty kon.txt"},
                    Case{"LodzStrokeGivesSpace", "\xA3\xF3\x64\x9F", " odz"},
                    Case{"CharactersWindowsRefuses", "\x84\x93\x94\xA8\xBD\x8B\x9B",
                         "\"\"\"\"\"<>"},
                    Case{"DifferentInputsSameOutput", "\xE8.txt", "c.txt"},
                    Case{"EmbeddedNul", std::string("\xE8\0\xE8", 3), std::string("c\0c", 3)}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(IsAsciiName, EmptyIsAscii) {
    EXPECT_TRUE(IsAsciiName(""));
}

TEST(IsAsciiName, EveryByteBelow0x80IsAscii) {
    EXPECT_TRUE(IsAsciiName(AllAsciiBytes()));
}

TEST(IsAsciiName, EveryByteAbove0x7FIsFound) {
    // The counter is an int because a char could not pass 0xFF and end the loop.
    for (int b = 0x80; b <= 0xFF; ++b) {
        EXPECT_FALSE(IsAsciiName(std::string(1, static_cast<char>(b)))) << b;
    }
}

TEST(IsAsciiName, FindsAHighByteAtEveryPosition) {
    // Covers the word-at-a-time part and the tail of the walk.
    for (std::size_t length = 1; length <= 33; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            std::string s(length, 'a');
            s[at] = '\x80';
            EXPECT_FALSE(IsAsciiName(s)) << length << " " << at;
            // A view that starts off the word boundary.
            EXPECT_FALSE(IsAsciiName(std::string_view(s).substr(at))) << length << " " << at;
            if (at > 0) {
                // The view stops just before the high byte, so a walk that read past its end would
                // wrongly find it.
                EXPECT_TRUE(IsAsciiName(std::string_view(s).substr(0, at))) << length << " " << at;
            }
        }
    }
}

TEST(RemoveDiacritics, EveryByteGivesOneAsciiByte) {
    std::string all;
    for (int b = 0; b <= 0xFF; ++b) {
        all.push_back(static_cast<char>(b));
    }
    const std::string result = RemoveDiacritics(all);
    ASSERT_EQ(result.size(), all.size());
    EXPECT_TRUE(IsAsciiName(result));
    // The lower half maps to itself, control characters included.
    EXPECT_EQ(result.substr(0, 0x80), all.substr(0, 0x80));
}

} // namespace
