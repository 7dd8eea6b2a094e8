// The plain-ASCII form of host path names: UTF-8, decomposed UTF-8, legacy 8-bit
// components, and characters Windows-1250 lacks.

#include "translit/HostNames.h"
#include "translit/Translit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

using plavun::paths::Style;
using plavun::translit::HostRemoveDiacritics;
using plavun::translit::HostRemoveDiacriticsComponent;
using plavun::translit::NameRules;

NameRules Rules(Style style, bool portable = false) {
    NameRules rules;
    rules.style = style;
    rules.portable = portable;
    return rules;
}

struct Case {
    const char* name;
    std::string input;
    std::string expected;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class HostRemoveDiacriticsCases : public testing::TestWithParam<Case> {};

// Paths as POSIX systems spell them, on every platform.
TEST_P(HostRemoveDiacriticsCases, GivesThePlainAsciiForm) {
    const Case& c = GetParam();
    const std::string result = HostRemoveDiacritics(c.input, Rules(Style::Posix));
    EXPECT_EQ(result, c.expected);
    EXPECT_TRUE(IsAsciiName(result));
    EXPECT_EQ(std::count(result.begin(), result.end(), '/'),
              std::count(c.input.begin(), c.input.end(), '/'));
    EXPECT_EQ(result.find('\0'), std::string::npos);
}

std::string Repeat(const std::string& part, std::size_t times) {
    std::string s;
    for (std::size_t i = 0; i < times; ++i) {
        s += part;
    }
    return s;
}

// One long path component: a slash, 127 times the letter, then "a". Built by appending,
// since GCC 12 at -O3 gives a false -Wrestrict inside "literal" + std::string&&.
std::string LongComponent(const std::string& letter) {
    std::string s = "/";
    s += Repeat(letter, 127);
    s += 'a';
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    HostNames, HostRemoveDiacriticsCases,
    testing::Values(
        Case{"Empty", "", ""}, Case{"Ascii", "/home/jana/notes.txt", "/home/jana/notes.txt"},
        Case{"Utf8Name", "Žltý kôň.txt", "Zlty kon.txt"},
        Case{"Utf8Path", "/home/jana/Účty/Žltý kôň.txt", "/home/jana/Ucty/Zlty kon.txt"},
        Case{"Utf8StrokeGivesSpace", "Łódź", " odz"},
        Case{"Windows1250WinsOverIcu", "Straße", "Stra e"},
        // Z + caron, y + acute, o + circumflex, n + caron: the decomposed spelling.
        Case{"Decomposed", "Z\u030Clty\u0301 ko\u0302n\u030C.txt", "Zlty kon.txt"},
        Case{"DecomposedE", "cafe\u0301", "cafe"}, Case{"LegacyName", "\xC8\x61j.txt", "Caj.txt"},
        Case{"LegacyPath", "C:\\\xDA\xE8ty\\\x8Elt\xFD", "C:\\Ucty\\Zlty"},
        Case{"LegacyDirUtf8File", "/home/\xC8\x61j/Žltý.txt", "/home/Caj/Zlty.txt"},
        Case{"Utf8DirLegacyFile", "/home/Účty/\x8Elt\xFD.txt", "/home/Ucty/Zlty.txt"},
        Case{"Cyrillic", "Привет", "Privet"},
        Case{"CyrillicWords", "/tmp/Привет мир.txt", "/tmp/Privet mir.txt"},
        Case{"Greek", "ελληνικά", "ellenika"}, Case{"AGrave", "à", "a"},
        Case{"NTilde", "España", "Espana"}, Case{"OStroke", "København", "Kobenhavn"},
        Case{"LigatureMayGrow", "Æsir", "AEsir"}, Case{"HalfHasNoSlash", "½", " 1 2"},
        Case{"FullwidthSolidus", "a／b", "a b"}, Case{"FractionSlash", "1⁄2", "1 2"},
        Case{"EmojiGivesSpace", "😀.txt", " .txt"},
        // U+0098 is no character of the code page although its byte has a table entry.
        Case{"C1ControlGivesSpace", "a\u0098b", "a b"}, Case{"LoneCombiningMark", "\u0301x", " x"},
        Case{"TrailingDelimiter", "/Účty/", "/Ucty/"},
        Case{"DoubleDelimiters", "//Účty//x", "//Ucty//x"},
        Case{"LongUtf8Name", Repeat("č", 127) + "x", std::string(127, 'c') + "x"},
        Case{"LongLegacyName", std::string(255, '\xE8'), std::string(255, 'c')},
        Case{"LongPath", Repeat(LongComponent("ž"), 15), Repeat(LongComponent("z"), 15)}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// In a name that is renamed anyway every control character becomes a space, as a
// character without a letter does; names of ASCII only are not renamed at all.
INSTANTIATE_TEST_SUITE_P(
    Controls, HostRemoveDiacriticsCases,
    testing::Values(Case{"NewlineInName", "riadok1\nriadok2 ž.txt", "riadok1 riadok2 z.txt"},
                    Case{"EscBelTabDel", "č\x1B[31m\a\t\x7F.txt", "c [31m   .txt"},
                    Case{"TerminalTitle", "ž\x1B]0;TITLE\a", "z ]0;TITLE "},
                    Case{"CarriageReturn", "č\r\n", "c  "},
                    Case{"Nul", std::string("č\0x", 4), "c x"},
                    Case{"LegacyNewline", "\xC8\n\x01", "C  "},
                    Case{"IllFormedWithControls", "\xED\xA0\x80\x1B", "i   "},
                    Case{"IcuPathWithControls", "Привет\tмир", "Privet mir"},
                    Case{"AsciiNameNotRenamed", "riadok1\nriadok2.txt", "riadok1\nriadok2.txt"},
                    Case{"AsciiDirectoryKept", "/a\nb/č\n", "/a\nb/c "}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Paths as Windows spells them: '\' and '/' both delimit names and stay as they are, and
// a root (a drive, a UNC share, a long-path prefix) is never renamed, in the portable
// form neither, so the ':' of "C:" survives.
struct WindowsCase {
    const char* name;
    std::string input;
    std::string plain;
    std::string portable;
};

void PrintTo(const WindowsCase& c, std::ostream* os) {
    *os << c.name;
}

class WindowsPathCases : public testing::TestWithParam<WindowsCase> {};

TEST_P(WindowsPathCases, KeepRootsAndBothDelimiters) {
    const WindowsCase& c = GetParam();
    EXPECT_EQ(HostRemoveDiacritics(c.input, Rules(Style::Windows)), c.plain);
    EXPECT_EQ(HostRemoveDiacritics(c.input, Rules(Style::Windows, true)), c.portable);
}

INSTANTIATE_TEST_SUITE_P(
    HostNames, WindowsPathCases,
    testing::Values(
        WindowsCase{"Drive", "C:\\Účty\\Ďalší.txt", "C:\\Ucty\\Dalsi.txt", "C:\\Ucty\\Dalsi.txt"},
        WindowsCase{"DriveWithSlashes", "C:/Účty/ž", "C:/Ucty/z", "C:/Ucty/z"},
        WindowsCase{"MixedDelimiters", "C:\\a/Účty\\ž/", "C:\\a/Ucty\\z/", "C:\\a/Ucty\\z/"},
        WindowsCase{"DriveRelative", "C:Účty\\ž", "C:Ucty\\z", "C:Ucty\\z"},
        WindowsCase{"DriveRelativeQuestion", "d:Ł?", "d: ?", "d:_"},
        WindowsCase{"CurrentDriveRoot", "\\Účty", "\\Ucty", "\\Ucty"},
        WindowsCase{"Unc", "\\\\sérver\\šhare\\Účty\\ž", "\\\\sérver\\šhare\\Ucty\\z",
                    "\\\\sérver\\šhare\\Ucty\\z"},
        WindowsCase{"UncWithSlashes", "//sérver/šhare/ž", "//sérver/šhare/z", "//sérver/šhare/z"},
        WindowsCase{"UncShareOnly", "\\\\sérver\\šhare", "\\\\sérver\\šhare", "\\\\sérver\\šhare"},
        WindowsCase{"LongDrive", "\\\\?\\C:\\Účty", "\\\\?\\C:\\Ucty", "\\\\?\\C:\\Ucty"},
        WindowsCase{"LongUnc", "\\\\?\\UNC\\sérver\\šhare\\Účty", "\\\\?\\UNC\\sérver\\šhare\\Ucty",
                    "\\\\?\\UNC\\sérver\\šhare\\Ucty"},
        WindowsCase{"Device", "\\\\.\\ž\\č", "\\\\.\\ž\\c", "\\\\.\\ž\\c"},
        WindowsCase{"Relative", "Účty\\Ďalší", "Ucty\\Dalsi", "Ucty\\Dalsi"},
        // A reverse solidus that a transliteration makes would split the name.
        WindowsCase{"FullwidthReverseSolidus", "a＼b", "a b", "a b"},
        WindowsCase{"PortableAfterTheRoot", "C:\\Č:ž\\čon.txt", "C:\\C:z\\con.txt",
                    "C:\\C_z\\con_.txt"}),
    [](const testing::TestParamInfo<WindowsCase>& info) { return std::string(info.param.name); });

TEST(HostRemoveDiacritics, PosixPathsKeepEveryReverseSolidus) {
    EXPECT_EQ(HostRemoveDiacritics("C:\\Účty\\ž", Rules(Style::Posix)), "C:\\Ucty\\z");
    EXPECT_EQ(HostRemoveDiacritics("a＼b", Rules(Style::Posix)), "a\\b");
    EXPECT_EQ(HostRemoveDiacriticsComponent("a＼b", Rules(Style::Windows)), "a b");
}

TEST(ForEachPathName, SplitsAtTheSeparatorsOfTheStyle) {
    const auto names = [](std::string_view path, Style style) {
        std::vector<std::string> out;
        plavun::paths::ForEachPathName(
            path,
            [&out](std::string_view name) {
                out.emplace_back(name);
                return true;
            },
            style);
        return out;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(names("a\\b/c", Style::Windows), (Names{"a", "b", "c"}));
    EXPECT_EQ(names("a\\b/c", Style::Posix), (Names{"a\\b", "c"}));
    EXPECT_EQ(names("\\a//", Style::Windows), (Names{"", "a", "", ""}));
}

TEST(HostRemoveDiacritics, DecomposedAndComposedGiveTheSameName) {
    const std::pair<const char*, const char*> pairs[] = {
        {"e\u0301", "é"}, {"A\u0308", "Ä"}, {"u\u030A", "ů"},      {"L\u030C", "Ľ"},
        {"a\u0300", "à"}, {"n\u0303", "ñ"}, {"\u0418\u0306", "Й"},
    };
    for (const auto& [decomposed, composed] : pairs) {
        EXPECT_EQ(HostRemoveDiacritics(decomposed), HostRemoveDiacritics(composed)) << composed;
        EXPECT_EQ(HostRemoveDiacritics(composed).size(), 1U) << composed;
    }
}

TEST(HostRemoveDiacritics, IdeographsGivePrintableAsciiWithoutDelimiters) {
    for (const char* name : {"北京.txt", "日本語", "한국어", "東京/大阪"}) {
        const std::string input(name);
        const std::string result = HostRemoveDiacritics(input);
        EXPECT_FALSE(result.empty()) << name;
        EXPECT_TRUE(std::all_of(result.begin(), result.end(), [](char c) {
            return c >= 0x20 && c <= 0x7E;
        })) << name;
        EXPECT_EQ(std::count(result.begin(), result.end(), '/'),
                  std::count(input.begin(), input.end(), '/'))
            << name;
    }
    EXPECT_EQ(HostRemoveDiacritics("北京.txt"), "bei jing.txt");
}

// ICU writes some characters as dots (U+2025 as "..", U+3002 as ".") and some as
// nothing (the virama U+094D); a component made of them alone must still be a name of
// its own, or the new path would point into another directory.
TEST(HostRemoveDiacriticsComponent, NeverGivesNothingOrADotDirectory) {
    const std::pair<const char*, const char*> cases[] = {
        {"\u2025", "  "},
        {"\u3002", " "},
        {"\uFF0E\uFF0E", "  "},
        {"\u094D", " "},
        {"\u2025x", "..x"},
        {".\u3002", "  "},
        {"/a/\u2025/\u017E", "/a/  /z"},
        {"a/\u094D/b", "a/ /b"},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(HostRemoveDiacritics(input), expected) << input;
    }
}

TEST(HostRemoveDiacriticsComponent, MatchesThePathFormForOneComponent) {
    for (const char* name : {"", "plain", "Žltý kôň.txt", "\xC8\x61j.txt", "Привет", "½"}) {
        EXPECT_EQ(HostRemoveDiacriticsComponent(name), HostRemoveDiacritics(name)) << name;
    }
}

TEST(IsValidUtf8, TellsWellFormedFromIllFormed) {
    struct Sample {
        std::string bytes;
        bool valid;
    };
    const Sample samples[] = {
        {"", true},
        {"plain ascii", true},
        {"Žltý kôň", true},
        {"😀", true},
        {"\xF4\x8F\xBF\xBF", true},      // U+10FFFF
        {"\xEF\xBF\xBD", true},          // U+FFFD
        {"\xC8", false},                 // a lone Windows-1250 byte
        {"\xC0\xAF", false},             // overlong '/'
        {"\xE0\x80\xAF", false},         // overlong '/'
        {"\xED\xA0\x80", false},         // surrogate
        {"\xF4\x90\x80\x80", false},     // above U+10FFFF
        {"\xF5\x80\x80\x80", false},     // no such lead byte
        {"\xC5\xBD\xC5", false},         // truncated at the end
        {"\xE2\x82", false},             // truncated
        {"\x80", false},                 // a trail byte alone
        {"abcdefgh\xC5\xBDxyz", true},   // past a whole ASCII word
        {"abcdefghijklmnop\xFF", false}, // after two ASCII words
    };
    for (const Sample& sample : samples) {
        EXPECT_EQ(plavun::translit::IsValidUtf8(sample.bytes), sample.valid)
            << testing::PrintToString(sample.bytes);
    }
}

TEST(HostRemoveDiacritics, SameResultsFromSeveralThreads) {
    const std::vector<std::string> names = {"Привет мир", "北京", "Žltý kôň", "½", "ελληνικά"};
    std::vector<std::string> expected;
    for (const std::string& name : names) {
        expected.push_back(HostRemoveDiacritics(name));
    }
    std::vector<std::vector<std::string>> results(4);
    std::vector<std::thread> threads;
    for (auto& result : results) {
        threads.emplace_back([&names, &result] {
            for (int round = 0; round < 50; ++round) {
                for (const std::string& name : names) {
                    result.push_back(HostRemoveDiacritics(name));
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto& result : results) {
        ASSERT_EQ(result.size(), 50 * names.size());
        for (std::size_t i = 0; i < result.size(); ++i) {
            EXPECT_EQ(result[i], expected[i % names.size()]);
        }
    }
}

} // namespace
