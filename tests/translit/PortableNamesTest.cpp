// Portable new names: what Windows, SMB shares, FAT and ISO 9660/Joliet accept.

#include "translit/HostNames.h"
#include "translit/Translit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using plavun::translit::HostRemoveDiacritics;
using plavun::translit::NameRules;

// Checks the portable form of new names, which must be acceptable to Windows as well as plain
// ASCII. Table rows go through one test that compares the exact result and then checks general
// rules on the last component, so a new row is tested against them too. The other tests cover
// names that outgrow the length limit, ASCII names that are left alone, the form without the
// portable rule, and the recognition of device names.
struct Case {
    const char* name;
    std::string input;
    std::string expected;
};

// Counts in copies of the part, not in bytes: 300 times "ž" is 600 bytes of UTF-8.
std::string Repeat(const std::string& part, std::size_t times) {
    std::string s;
    for (std::size_t i = 0; i < times; ++i) {
        s += part;
    }
    return s;
}

// Portable names of POSIX paths, on every platform (Windows paths: HostNamesTest).
NameRules Portable() {
    NameRules rules;
    rules.portable = true;
    // Keeps ":" and the backslash ordinary characters of a name, so the rows can check that they
    // are replaced.
    rules.style = plavun::paths::Style::Posix;
    return rules;
}

class PortableCases : public testing::TestWithParam<Case> {};

TEST_P(PortableCases, GivesANameWindowsAccepts) {
    const Case& c = GetParam();
    const std::string result = HostRemoveDiacritics(c.input, Portable());
    EXPECT_EQ(result, c.expected);
    EXPECT_TRUE(IsAsciiName(result));
    // Without a slash rfind gives npos, and adding 1 wraps it to 0, so the whole result is taken.
    // Directories before the last slash are left out, since an ASCII one such as "/a:b/CON" is
    // kept although it breaks the rules below.
    const std::string_view last = std::string_view(result).substr(result.rfind('/') + 1);
    EXPECT_LE(last.size(), plavun::translit::kPortableNameMax);
    EXPECT_FALSE(last.empty());
    EXPECT_NE(last.back(), '.');
    EXPECT_NE(last.back(), ' ');
    EXPECT_NE(last.front(), ' ');
    EXPECT_FALSE(plavun::translit::IsReservedDeviceName(last));
    EXPECT_EQ(last.find_first_of("\"<>:|?*\\"), std::string_view::npos);
}

// The underscore goes right after the device word, before a space or the first dot: "ČON .txt"
// gives "CON_ .txt". In LongKeepsExtension the cut is made in front of the extension, leaving 251
// letters and the 4 bytes of ".txt", 255 in all.
INSTANTIATE_TEST_SUITE_P(
    HostNames, PortableCases,
    testing::Values(
        // The names from the table that the plain form leaves to fail on Windows.
        Case{"LowAndHighQuotes", "„úvod“", "_uvod_"}, Case{"LeadingSpace", "Łódź", "odz"},
        Case{"EuroSign", "€ 5", "5"}, Case{"LegacyQuotes", "\x84\xFAvod\x93", "_uvod_"},
        Case{"Guillemets", "‹č›", "_c_"},
        Case{"RefusedCharacters", "č:*?<>|\\\".txt", "c________.txt"},
        Case{"MadeSpacesCollapse", "a€€€b č", "a b c"}, Case{"OwnSpacesStay", "a  č", "a  c"},
        Case{"MixedRunCollapses", "a €b č", "a b c"}, Case{"ControlsCollapse", "č\n\n\tx", "c x"},
        Case{"TrailingDot", "ž.", "z"}, Case{"TrailingDotsAndSpaces", "ž. . €", "z"},
        Case{"LeadingDotStays", ".ž", ".z"}, Case{"NothingLeft", "€", "_"},
        Case{"DotAndNothing", ".€", "_"}, Case{"TwoDotLeader", "\u2025", "_"},
        Case{"Ellipsis", "…", "_"}, Case{"DeviceWithExtension", "Čon.txt", "Con_.txt"},
        Case{"DeviceAlone", "ňul", "nul_"}, Case{"DeviceTwoExtensions", "AUX.tar.ž", "AUX_.tar.z"},
        Case{"DeviceBeforeSpace", "ČON .txt", "CON_ .txt"}, Case{"DevicePort", "lpt9.ž", "lpt9_.z"},
        Case{"PortInAnyCase", "Čom1", "Com1_"}, Case{"NotADevice", "Čonsole.txt", "Console.txt"},
        Case{"NotAPort", "COM10ž", "COM10z"},
        Case{"LongKeepsExtension", Repeat("ž", 300) + ".txt", std::string(251, 'z') + ".txt"},
        Case{"AsciiDirectoryNotRenamed", "/a:b/CON/č?", "/a:b/CON/c_"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(PortableNames, ANameThatGrowsIsCutToTheLimit) {
    // 85 times U+FDFA is 255 bytes; its plain form is six times as long.
    const std::string grown = Repeat("ﷺ", 85);
    // Shows that the input really outgrows the limit, without which the cut below would prove
    // nothing.
    EXPECT_GT(HostRemoveDiacritics(grown).size(), 1500U);
    const std::string cut = HostRemoveDiacritics(grown, Portable());
    EXPECT_TRUE(cut.starts_with("sly allh lyh wslmsly")) << cut;
    // One byte less than the limit is accepted, because a cut right after a space has to give up
    // that space too.
    EXPECT_GE(cut.size(), plavun::translit::kPortableNameMax - 1);
    EXPECT_LE(cut.size(), plavun::translit::kPortableNameMax);
}

TEST(PortableNames, AsciiNamesAreNotRenamed) {
    // A name already in ASCII is returned as it is, even a device name or one with a refused
    // character and a trailing space.
    EXPECT_EQ(HostRemoveDiacritics("CON.txt", Portable()), "CON.txt");
    EXPECT_EQ(plavun::translit::HostRemoveDiacriticsComponent(" a:b. ", Portable()), " a:b. ");
}

// The same inputs as in the table above, with default rules: the quotes and the leading spaces
// stay.
TEST(PortableNames, ThePlainFormIsUnchanged) {
    EXPECT_EQ(HostRemoveDiacritics("„úvod“"), "\"uvod\"");
    EXPECT_EQ(HostRemoveDiacritics("Łódź"), " odz");
    EXPECT_EQ(HostRemoveDiacritics("€ 5"), "  5");
}

// The part before the first dot decides, without regard to case or to spaces at its end.
TEST(ReservedDeviceName, TellsDevicesFromOtherNames) {
    for (const char* name : {"CON", "con", "Prn.txt", "aux.tar.gz", "NUL", "COM0", "com9.x", "LPT1",
                             "CONIN$", "conout$.log", "CON .txt"}) {
        EXPECT_TRUE(plavun::translit::IsReservedDeviceName(name)) << name;
    }
    // A port needs exactly one digit, so "COM" and "COM10" are ordinary names, and so is ".CON",
    // whose part before the dot is empty.
    for (const char* name : {"", "CONS", "xCON", "COM", "COM10", "LPTx", ".CON", "CO N", "NULL"}) {
        EXPECT_FALSE(plavun::translit::IsReservedDeviceName(name)) << name;
    }
}

} // namespace
