// Legacy names read in a chosen code page: Windows-1250 by default, ISO-8859-2 for old
// Linux names, CP852 for old DOS archives.

#include "translit/LegacyCharset.h"
#include "translit/HostNames.h"
#include "translit/Translit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using plavun::translit::LegacyCharset;

struct Case {
    const char* name;
    const char* charset;
    std::string input;
    std::string plain;
    std::string shown;
};

class LegacyCharsetCases : public testing::TestWithParam<Case> {};

TEST_P(LegacyCharsetCases, ReadsTheNameInTheCodePage) {
    const Case& c = GetParam();
    plavun::translit::NameRules rules;
    rules.charset = LegacyCharset::Open(c.charset).Value();
    EXPECT_EQ(plavun::translit::HostRemoveDiacritics(c.input, rules), c.plain);
    EXPECT_EQ(plavun::translit::DisplayUtf8(c.input, rules.charset), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    HostNames, LegacyCharsetCases,
    testing::Values(Case{"Iso88592", "iso-8859-2", "Ko\xB9ice \xBEivot \xB5\x61\x64.txt",
                         "Kosice zivot lad.txt", "Košice život ľad.txt"},
                    Case{"Iso88592ReadAsWindows1250", "windows-1250",
                         "Ko\xB9ice \xBEivot \xB5\x61\x64.txt", "Koaice livot  ad.txt",
                         "Koąice ľivot µad.txt"},
                    Case{"Cp852", "cp852", "Ko\xE7ice \xA7ivot \x96\x61\x64.txt",
                         "Kosice zivot lad.txt", "Košice život ľad.txt"},
                    Case{"Cp852BoxDrawingGivesSpace", "cp852", "\xC9\xCD\xBB\xAC", "   C", "╔═╗Č"},
                    Case{"Iso88592C1ControlsGiveSpaces", "iso-8859-2", "\x85\x9B\xE8", "  c",
                         "‹U+0085›‹U+009B›č"},
                    Case{"Iso88592LowBytesStay", "latin2", "\xE8/a\n\x01/\xE8\n", "c/a\n\x01/c ",
                         "č/a‹U+000A›‹U+0001›/č‹U+000A›"},
                    Case{"Windows1250ByAlias", "cp1250", "\x98\x81\xE8", "~ c", "‹0x98›‹0x81›č"},
                    Case{"ValidUtf8StaysUtf8", "iso-8859-2", "Košice", "Kosice", "Košice"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(LegacyCharset, Windows1250IsTheTableByteForByte) {
    const LegacyCharset opened = LegacyCharset::Open("windows-1250").Value();
    EXPECT_TRUE(opened.IsWindows1250());
    EXPECT_TRUE(LegacyCharset::Windows1250().IsWindows1250());
    EXPECT_FALSE(LegacyCharset::Open("iso-8859-2").Value().IsWindows1250());
    plavun::translit::NameRules rules;
    rules.charset = opened;
    for (int b = 0x80; b < 0x100; ++b) {
        const std::string legacy(1, static_cast<char>(b));
        EXPECT_EQ(plavun::translit::HostRemoveDiacritics(legacy, rules), RemoveDiacritics(legacy))
            << b;
    }
}

TEST(LegacyCharset, AnUnknownNameIsAClearError) {
    for (const char* name : {"", "bogus", "utf-8", "shift_jis", "utf-16", "ibm-037"}) {
        const auto opened = LegacyCharset::Open(name);
        if (opened.Ok()) {
            ADD_FAILURE() << name;
        } else {
            EXPECT_NE(opened.Error().Reason.find("\"" + std::string(name) + "\""),
                      std::string::npos)
                << opened.Error().Reason;
        }
    }
    EXPECT_FALSE(LegacyCharset::Open(std::string("cp852\0x", 7)).Ok());
}

TEST(LegacyCharset, KeepsTheNameItWasOpenedBy) {
    EXPECT_EQ(LegacyCharset::Open("latin2").Value().Name(), "latin2");
    EXPECT_EQ(LegacyCharset::Windows1250().Name(), "windows-1250");
}

} // namespace
