// The display form of host paths: valid UTF-8 as it is, legacy components decoded,
// every invisible, direction-steering or line-breaking character shown as its code.

#include "translit/HostNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using plavun::translit::DisplayUtf8;

// Compares DisplayUtf8 with exact expected texts and then holds TerminalText to the same form. One
// parameterised fixture serves three groups of cases: ordinary and legacy names, control
// characters, and invisible or direction-changing ones. Each Case carries the name its test gets,
// and its input is a std::string so that it can hold a NUL. The TerminalText tests pass a flag for
// a UTF-8 terminal: when it is set the display form itself is expected, and when it is clear a
// form with question marks is.
struct Case {
    const char* name;
    std::string input;
    std::string expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// Case. Without it a failing parameter would be printed as raw bytes of the object.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class DisplayUtf8Cases : public testing::TestWithParam<Case> {};

TEST_P(DisplayUtf8Cases, ShowsThePathAsText) {
    const Case& c = GetParam();
    const std::string result = DisplayUtf8(c.input);
    EXPECT_EQ(result, c.expected);
    // Equality alone would accept an expected text that is itself ill-formed. The result must be
    // valid UTF-8 even for input that is not, such as the bytes ED A0 80.
    EXPECT_TRUE(plavun::translit::IsValidUtf8(result));
}

// The returned text becomes part of the test's name, so each Case name must be unique within its
// group and made only of ASCII letters, digits and underscores.
std::string CaseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// Each path component is judged on its own: in LegacyDirUtf8File the directory is decoded from
// Windows-1250 while the UTF-8 file name beside it stays. ED A0 80 would encode a surrogate, which
// UTF-8 forbids, so its three bytes are read as three legacy characters. The letter a after \xC8
// is written \x61 because a hex escape would otherwise take it in as one more digit.
INSTANTIATE_TEST_SUITE_P(
    HostNames, DisplayUtf8Cases,
    testing::Values(Case{"Empty", "", ""}, Case{"Ascii", "/home/jana/a.txt", "/home/jana/a.txt"},
                    Case{"Utf8AsItIs", "/home/jana/Žltý kôň.txt", "/home/jana/Žltý kôň.txt"},
                    Case{"DecomposedAsItIs", "e\u0301", "e\u0301"},
                    Case{"LegacyDecoded", "\xC8\x61j.txt", "Čaj.txt"},
                    Case{"LegacyDirUtf8File", "/home/\xC8\x61j/Žltý", "/home/Čaj/Žltý"},
                    Case{"UnassignedByte", "\x81x\x98", "‹0x81›x‹0x98›"},
                    Case{"IllFormedTakenAsLegacy", "\xED\xA0\x80", "í\u00A0€"},
                    Case{"HighBytes", "\xFF\xFE", "˙ţ"},
                    Case{"RightToLeftLettersAsThey", "שלום.txt", "שלום.txt"},
                    Case{"VariationSelectorKept", "❤\uFE0F", "❤\uFE0F"},
                    Case{"NoBreakSpaceKept", "a\u00A0b", "a\u00A0b"}),
    CaseName);

// Control characters show in a form every window font here draws (Tahoma has no
// control pictures U+2400..U+2424): the code between U+2039 and U+203A.
INSTANTIATE_TEST_SUITE_P(
    Controls, DisplayUtf8Cases,
    testing::Values(Case{"Newline", "a\nb", "a‹U+000A›b"},
                    Case{"LegacyNewline", "\xC8\n", "Č‹U+000A›"},
                    Case{"LineSeparators", "a\u2028b\u2029c", "a‹U+2028›b‹U+2029›c"},
                    Case{"C1Controls", "a\u0085b\u009B[31m\u00A0", "a‹U+0085›b‹U+009B›[31m\u00A0"},
                    Case{"TerminalTitle", "\x1B]0;TITLE\a", "‹U+001B›]0;TITLE‹U+0007›"},
                    Case{"Controls", std::string("\0\x01\t\r\x1F\x7F", 6),
                         "‹U+0000›‹U+0001›‹U+0009›‹U+000D›‹U+001F›‹U+007F›"}),
    CaseName);

// Bidirectional controls and other invisible characters: a name can neither reorder
// the text around it nor hide a character.
INSTANTIATE_TEST_SUITE_P(
    Invisible, DisplayUtf8Cases,
    testing::Values(
        Case{"RightToLeftOverride", "faktúra\u202Egpj.exe", "faktúra‹U+202E›gpj.exe"},
        Case{"OverrideInDirectory", "/\u202Eťxt.exe/a.txt", "/‹U+202E›ťxt.exe/a.txt"},
        Case{"Embeddings", "\u202A\u202B\u202C\u202D", "‹U+202A›‹U+202B›‹U+202C›‹U+202D›"},
        Case{"Isolates", "\u2066\u2067\u2068\u2069", "‹U+2066›‹U+2067›‹U+2068›‹U+2069›"},
        Case{"Marks", "\u200E\u200F\u061C", "‹U+200E›‹U+200F›‹U+061C›"},
        Case{"ZeroWidth", "a\u200Bb\u200Cc\u200Dd", "a‹U+200B›b‹U+200C›c‹U+200D›d"},
        Case{"WordJoinerAndInvisibleOperators", "\u2060\u2061\u2062\u2063\u2064",
             "‹U+2060›‹U+2061›‹U+2062›‹U+2063›‹U+2064›"},
        Case{"ByteOrderMark", "\uFEFFa.txt", "‹U+FEFF›a.txt"},
        Case{"SoftHyphen", "a\u00ADb", "a‹U+00AD›b"},
        Case{"TagCharacter", "a\U000E0041", "a‹U+E0041›"},
        Case{"HangulFiller", "\u3164.txt", "‹U+3164›.txt"},
        Case{"CombiningGraphemeJoiner", "a\u034Fb", "a‹U+034F›b"}),
    CaseName);

TEST(TerminalText, IsTheDisplayFormOnAUtf8Terminal) {
    const plavun::translit::LegacyCharset charset = plavun::translit::LegacyCharset::Windows1250();
    // The middle component is valid UTF-8, and the lone byte 0xC8 makes only the last one a legacy
    // name.
    const std::string name = "/tmp/\x1B[31m\x1B]0;TITLE\a\u202Eč\u009B/\xC8";
    EXPECT_EQ(plavun::translit::TerminalText(name, charset, true), DisplayUtf8(name));
    // Each angle quote becomes a question mark here, so ESC shows as ?U+001B?. The three marks in
    // a row are the closing quote of U+202E, the letter č and the opening quote of U+009B.
    EXPECT_EQ(plavun::translit::TerminalText(name, charset, false),
              "/tmp/?U+001B?[31m?U+001B?]0;TITLE?U+0007??U+202E???U+009B?/?");
}

TEST(TerminalText, NeverSendsAControlByte) {
    std::string every;
    // The run from 1 to 255 includes the slash, so it forms two components: plain ASCII before it,
    // and after it bytes that are not valid UTF-8 and are read as legacy.
    for (int b = 1; b < 256; ++b) {
        every.push_back(static_cast<char>(b));
    }
    const std::string utf8 = "\u0085\u009B\u2028\u202E";
    // The joined string puts the UTF-8 characters into that ill-formed component, where their
    // bytes are decoded one at a time.
    for (const std::string& name : {every, utf8, every + utf8}) {
        for (const bool utf8Terminal : {true, false}) {
            const std::string shown = plavun::translit::TerminalText(
                name, plavun::translit::LegacyCharset::Windows1250(), utf8Terminal);
            ASSERT_TRUE(plavun::translit::IsValidUtf8(shown));
            for (const char c : shown) {
                // Where char is signed, the bytes of a multi-byte character are negative and would
                // fail the lower bound without this cast.
                const auto b = static_cast<unsigned char>(c);
                EXPECT_TRUE(b >= 0x20 && b != 0x7F) << int(b);
            }
            // No C1 control as a character either.
            EXPECT_EQ(shown.find("\xC2\x85"), std::string::npos);
            // Both bytes of U+009B, 0xC2 and 0x9B, pass the byte check above, so the pair has to
            // be searched for as a whole.
            EXPECT_EQ(shown.find("\xC2\x9B"), std::string::npos);
        }
    }
}

} // namespace
