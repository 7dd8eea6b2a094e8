// Legacy names read in a chosen code page: Windows-1250 by default, ISO-8859-2 for old
// Linux names, CP852 for old DOS archives.

#include "translit/LegacyCharset.h"
#include "translit/HostNames.h"
#include "translit/Translit.h"

#include <gtest/gtest.h>

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <cerrno>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <utility>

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

// The bytes an old program writes for `utf8` in the code page `charset`.
std::string Written(const std::string& utf8, const char* charset = "windows-1250") {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, void (*)(UConverter*)> converter(ucnv_open(charset, &status),
                                                                       ucnv_close);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                          &status);
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
    std::string bytes(std::size_t(text.length()) * 2 + 1, '\0');
    const int32_t length = ucnv_fromUChars(converter.get(), bytes.data(), int32_t(bytes.size()),
                                           text.getBuffer(), text.length(), &status);
    EXPECT_TRUE(U_SUCCESS(status)) << utf8;
    bytes.resize(U_SUCCESS(status) ? std::size_t(length) : 0);
    return bytes;
}

// A legacy name whose bytes happen to be valid UTF-8, and what it gives: its UTF-8
// reading puts another script (or an unassigned code point) inside a Latin word.
struct Disguised {
    const char* name;
    std::string written; // what the old program meant, in UTF-8
    std::string plain;
};
void PrintTo(const Disguised& c, std::ostream* os) {
    *os << c.name;
}

class LegacyInDisguise : public testing::TestWithParam<Disguised> {};

TEST_P(LegacyInDisguise, IsReadAsItsWriterMeant) {
    const Disguised& c = GetParam();
    const std::string bytes = Written(c.written);
    ASSERT_TRUE(plavun::translit::IsValidUtf8(bytes));
    const LegacyCharset windows1250 = LegacyCharset::Windows1250();
    EXPECT_FALSE(plavun::translit::ReadsAsUtf8(bytes, windows1250));
    EXPECT_EQ(plavun::translit::HostRemoveDiacritics(bytes), c.plain);
    EXPECT_EQ(plavun::translit::DisplayUtf8(bytes), c.written);
}

INSTANTIATE_TEST_SUITE_P(
    HostNames, LegacyInDisguise,
    testing::Values(
        // "šť" after "í" is the UTF-8 of a Hangul syllable (U+D69D), after "á" of an
        // unassigned code point in the Ogham block (U+169D).
        Disguised{"Pistala", "píšťala", "pistala"},
        Disguised{"Plastovce", "Plášťovce", "Plastovce"},
        Disguised{"AtTheEndOfAWord", "déšť.txt", "dest.txt"},
        Disguised{"AtTheStartOfAWord", "Úľany", "Ulany"}, Disguised{"Polish", "księżą", "ksieza"},
        Disguised{"OneNameOfAPath", "/home/jana/píšťala.mp3", "/home/jana/pistala.mp3"},
        Disguised{"EachNameOfAPath", "píšťala/Plášťovce", "pistala/Plastovce"}),
    [](const testing::TestParamInfo<Disguised>& info) { return std::string(info.param.name); });

// Names in UTF-8 that a Central European code page could not have written, or whose
// legacy reading is no word, stay UTF-8: in one script, or mixing scripts only across
// words, or reading as no word in Windows-1250 (K팝 would be "KíŚť", Tシャツ "Tă‚·...").
class GenuineUtf8 : public testing::TestWithParam<const char*> {};

TEST_P(GenuineUtf8, StaysUtf8) {
    const std::string name = GetParam();
    EXPECT_TRUE(plavun::translit::ReadsAsUtf8(name, LegacyCharset::Windows1250()));
    EXPECT_FALSE(plavun::translit::ReadsAsLegacy(name, LegacyCharset::Windows1250()));
    EXPECT_EQ(plavun::translit::DisplayUtf8(name), name);
}

INSTANTIATE_TEST_SUITE_P(HostNames, GenuineUtf8,
                         testing::Values("서울특별시.txt", "한국어 문서.hwp", "K팝.mp3", "LG전자",
                                         "Αθήνα", "Ελληνικά έγγραφα.odt", "Привет", "Україна",
                                         "Москва 2024.doc", "Wi-Fi роутер", "Tシャツ.jpg", "東京",
                                         "Žltý kôň.txt", "píšťala", "Łódź", "naïve café"));

// Each name of a path is read on its own: a UTF-8 name beside a legacy one stays UTF-8.
TEST(LegacyInDisguise, EachNameOfAPathIsReadOnItsOwn) {
    const std::string path = "/d/Žltý kôň/" + Written("píšťala") + "/Привет";
    EXPECT_EQ(plavun::translit::HostRemoveDiacritics(path), "/d/Zlty kon/pistala/Privet");
    EXPECT_EQ(plavun::translit::DisplayUtf8(path), "/d/Žltý kôň/píšťala/Привет");
}

// The code page of legacy names decides: bytes that read as no word in it stay UTF-8.
TEST(LegacyInDisguise, IsTheChosenCodePagesReading) {
    const std::string bytes = Written("píšťala");
    const LegacyCharset latin2 = LegacyCharset::Open("iso-8859-2").Value();
    EXPECT_TRUE(plavun::translit::ReadsAsUtf8(bytes, latin2)); // 0x9A is a C1 control there
    plavun::translit::NameRules rules;
    rules.charset = LegacyCharset::Open("cp1250").Value();
    EXPECT_EQ(plavun::translit::HostRemoveDiacritics(bytes, rules), "pistala");
}

// Bytes an old program wrote that are not UTF-8 at all are legacy as before.
TEST(LegacyInDisguise, IllFormedUtf8IsLegacyAsBefore) {
    const std::string bytes = Written("Žltý kôň.txt");
    ASSERT_FALSE(plavun::translit::IsValidUtf8(bytes));
    EXPECT_FALSE(plavun::translit::ReadsAsUtf8(bytes, LegacyCharset::Windows1250()));
    EXPECT_EQ(plavun::translit::HostRemoveDiacritics(bytes), "Zlty kon.txt");
}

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

// The reason says why the code page cannot be used (the front end names it). Which
// converters an ICU has depends on its data: the minimal data of the Windows build has
// no Shift_JIS and no EBCDIC, so those are only refused.
TEST(LegacyCharset, AnUnknownNameIsAClearError) {
    const std::set<std::string> reasons = {"ICU does not know it", "it is not single-byte",
                                           "it is not based on ASCII"};
    for (const auto& [name, reason] : std::initializer_list<std::pair<const char*, const char*>>{
             {"", "ICU does not know it"},
             {"bogus", "ICU does not know it"},
             {"utf-8", "it is not single-byte"},
             {"utf-16", "it is not single-byte"},
             {"shift_jis", nullptr},
             {"ibm-037", nullptr}}) {
        const auto opened = LegacyCharset::Open(name);
        if (opened.Ok()) {
            ADD_FAILURE() << name;
            continue;
        }
        EXPECT_EQ(opened.Error().Code, EINVAL) << name;
        EXPECT_EQ(reasons.count(opened.Error().Reason), 1u)
            << name << ": " << opened.Error().Reason;
        if (reason != nullptr) {
            EXPECT_EQ(opened.Error().Reason, reason) << name;
        }
    }
    EXPECT_FALSE(LegacyCharset::Open(std::string("cp852\0x", 7)).Ok());
}

TEST(LegacyCharset, KeepsTheNameItWasOpenedBy) {
    EXPECT_EQ(LegacyCharset::Open("latin2").Value().Name(), "latin2");
    EXPECT_EQ(LegacyCharset::Windows1250().Name(), "windows-1250");
}

} // namespace
