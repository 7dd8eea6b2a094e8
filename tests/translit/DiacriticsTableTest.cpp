// Every entry of the diacritics table, checked against a transcription of the code page
// (byte, character, expected output) and against the rules the table follows.

#include "translit/HostNames.h"
#include "translit/Translit.h"
#include "translit/Windows1250.h"

#include <gtest/gtest.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/unorm2.h>
#include <unicode/uscript.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// Ties the 128 table entries for bytes 0x80 to 0xFF to Windows-1250 and to ICU. The entries array
// drives most of the tests: position i stands for byte 0x80 + i, so the same index reaches
// DiacriticsTable. One test sends each byte through the raw table, the functions built on it and
// the code page conversion in both directions. The others ask ICU whether the characters are
// stable and whether each output follows from its character, with SignOutput giving the answer for
// whatever is not a Latin letter. A wrong output typed into both tables therefore still fails the
// rule test. The tests share only constant data and can run in any order.
struct Entry {
    unsigned char byte;
    const char* character; // UTF-8, nullptr where the code page assigns nothing
    char output;
};

// clang-format off
constexpr std::array<Entry, 128> entries = {{
    {0x80, "€", ' '},  {0x81, nullptr, ' '}, {0x82, "‚", ','},  {0x83, nullptr, ' '},
    {0x84, "„", '"'},  {0x85, "…", ' '},  {0x86, "†", ' '},  {0x87, "‡", ' '},
    {0x88, nullptr, ' '}, {0x89, "‰", ' '},  {0x8A, "Š", 'S'},  {0x8B, "‹", '<'},
    {0x8C, "Ś", 'S'},  {0x8D, "Ť", 'T'},  {0x8E, "Ž", 'Z'},  {0x8F, "Ź", 'Z'},
    {0x90, nullptr, ' '}, {0x91, "‘", '\''}, {0x92, "’", '\''}, {0x93, "“", '"'},
    {0x94, "”", '"'},  {0x95, "•", ' '},  {0x96, "–", '-'},  {0x97, "—", '-'},
    {0x98, nullptr, '~'}, {0x99, "™", ' '},  {0x9A, "š", 's'},  {0x9B, "›", '>'},
    {0x9C, "ś", 's'},  {0x9D, "ť", 't'},  {0x9E, "ž", 'z'},  {0x9F, "ź", 'z'},
    {0xA0, "\u00A0", ' '}, {0xA1, "ˇ", ' '}, {0xA2, "˘", ' '},  {0xA3, "Ł", ' '},
    {0xA4, "¤", ' '},  {0xA5, "Ą", 'A'},  {0xA6, "¦", ' '},  {0xA7, "§", ' '},
    {0xA8, "¨", '"'},  {0xA9, "©", ' '},  {0xAA, "Ş", 'S'},  {0xAB, "«", ' '},
    {0xAC, "¬", ' '},  {0xAD, "\u00AD", '-'}, {0xAE, "®", ' '}, {0xAF, "Ż", 'Z'},
    {0xB0, "°", ' '},  {0xB1, "±", ' '},  {0xB2, "˛", ' '},  {0xB3, "ł", ' '},
    {0xB4, "´", '`'},  {0xB5, "µ", ' '},  {0xB6, "¶", ' '},  {0xB7, "·", ' '},
    {0xB8, "¸", ' '},  {0xB9, "ą", 'a'},  {0xBA, "ş", 's'},  {0xBB, "»", ' '},
    {0xBC, "Ľ", 'L'},  {0xBD, "˝", '"'},  {0xBE, "ľ", 'l'},  {0xBF, "ż", 'z'},
    {0xC0, "Ŕ", 'R'},  {0xC1, "Á", 'A'},  {0xC2, "Â", 'A'},  {0xC3, "Ă", 'A'},
    {0xC4, "Ä", 'A'},  {0xC5, "Ĺ", 'L'},  {0xC6, "Ć", 'C'},  {0xC7, "Ç", 'C'},
    {0xC8, "Č", 'C'},  {0xC9, "É", 'E'},  {0xCA, "Ę", 'E'},  {0xCB, "Ë", 'E'},
    {0xCC, "Ě", 'E'},  {0xCD, "Í", 'I'},  {0xCE, "Î", 'I'},  {0xCF, "Ď", 'D'},
    {0xD0, "Đ", 'D'},  {0xD1, "Ń", 'N'},  {0xD2, "Ň", 'N'},  {0xD3, "Ó", 'O'},
    {0xD4, "Ô", 'O'},  {0xD5, "Ő", 'O'},  {0xD6, "Ö", 'O'},  {0xD7, "×", 'x'},
    {0xD8, "Ř", 'R'},  {0xD9, "Ů", 'U'},  {0xDA, "Ú", 'U'},  {0xDB, "Ű", 'U'},
    {0xDC, "Ü", 'U'},  {0xDD, "Ý", 'Y'},  {0xDE, "Ţ", 'T'},  {0xDF, "ß", ' '},
    {0xE0, "ŕ", 'r'},  {0xE1, "á", 'a'},  {0xE2, "â", 'a'},  {0xE3, "ă", 'a'},
    {0xE4, "ä", 'a'},  {0xE5, "ĺ", 'l'},  {0xE6, "ć", 'c'},  {0xE7, "ç", 'c'},
    {0xE8, "č", 'c'},  {0xE9, "é", 'e'},  {0xEA, "ę", 'e'},  {0xEB, "ë", 'e'},
    {0xEC, "ě", 'e'},  {0xED, "í", 'i'},  {0xEE, "î", 'i'},  {0xEF, "ď", 'd'},
    {0xF0, "đ", 'd'},  {0xF1, "ń", 'n'},  {0xF2, "ň", 'n'},  {0xF3, "ó", 'o'},
    {0xF4, "ô", 'o'},  {0xF5, "ő", 'o'},  {0xF6, "ö", 'o'},  {0xF7, "÷", ' '},
    {0xF8, "ř", 'r'},  {0xF9, "ů", 'u'},  {0xFA, "ú", 'u'},  {0xFB, "ű", 'u'},
    {0xFC, "ü", 'u'},  {0xFD, "ý", 'y'},  {0xFE, "ţ", 't'},  {0xFF, "˙", ' '},
}};
// clang-format on

std::string Hex(unsigned char b) {
    // The longest result, such as "0xFF", takes five bytes with its terminator. The text is part
    // of an expected display form below as well as of failure messages, so its format is under
    // test too.
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", b);
    return text;
}

// The count guards the transcription itself: a letter typed in decomposed form, such as C followed
// by a combining caron, would count as two and be reported instead of passing as a bare C. The
// check does not stop the test, since GoogleTest's fatal assertions need a function that returns
// void. The pointer must not be null.
UChar32 CodePointOf(const char* utf8) {
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
    EXPECT_EQ(text.countChar32(), 1) << utf8;
    return text.char32At(0);
}

TEST(DiacriticsTable, EveryEntryMatchesTheCodePage) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        SCOPED_TRACE(Hex(entry.byte));
        // The raw table is read by i and everything else by entry.byte, so a missing or doubled
        // row would put all later comparisons one off. That makes the failure fatal. Row 0x18, for
        // example, must hold byte 0x98.
        ASSERT_EQ(entry.byte, 0x80 + i);
        const std::string legacy(1, static_cast<char>(entry.byte));
        const std::string expected(1, entry.output);

        EXPECT_EQ(DiacriticsTable[i], static_cast<unsigned char>(entry.output));
        EXPECT_EQ(RemoveDiacritics(legacy), expected);
        // A lone byte above 0x7F is never valid UTF-8, so the host layer takes it as
        // a legacy name.
        EXPECT_EQ(plavun::translit::HostRemoveDiacritics(legacy), expected);

        // Five bytes have no character: 0x81, 0x83, 0x88, 0x90 and 0x98. They still have a table
        // output ('~' for 0x98, a space for the others), which is why the table checks come before
        // this branch.
        if (entry.character == nullptr) {
            EXPECT_EQ(plavun::translit::windows1250::ToUnicode(entry.byte), U'\uFFFD');
            // A byte without a character shows as itself, in the font's angle quotes.
            EXPECT_EQ(plavun::translit::DisplayUtf8(legacy), "\u2039" + Hex(entry.byte) + "\u203A");
            // Nothing below applies without a character: there is no code point to convert back,
            // and CodePointOf would be handed a null pointer.
            continue;
        }
        const auto cp = static_cast<char32_t>(CodePointOf(entry.character));
        EXPECT_EQ(plavun::translit::windows1250::ToUnicode(entry.byte), cp);
        // The two conversions must undo each other: byte 0x8A becomes U+0160, and U+0160 must come
        // back as 0x8A.
        EXPECT_EQ(plavun::translit::windows1250::FromUnicode(cp), entry.byte);
        // The branch follows IsShownAsCode, but the expected text names one code only. If another
        // character of the code page were classed as shown by its code, the comparison would fail
        // here.
        if (plavun::translit::IsShownAsCode(cp)) {
            EXPECT_EQ(plavun::translit::DisplayUtf8(legacy),
                      "\u2039U+00AD\u203A"); // the soft hyphen
        } else {
            EXPECT_EQ(plavun::translit::DisplayUtf8(legacy), entry.character);
        }
        // The same character spelt in UTF-8 goes through the same entry.
        EXPECT_EQ(plavun::translit::HostRemoveDiacritics(entry.character), expected);
    }
}

TEST(DiacriticsTable, EveryOutputIsPrintableAscii) {
    for (std::size_t i = 0; i < DiacriticsTable.size(); ++i) {
        // The bounds leave out the control characters below the space and DEL above '~'. Both ends
        // occur in the table: many signs give a space, and 0x98 gives '~'.
        EXPECT_GE(DiacriticsTable[i], 0x20) << Hex(static_cast<unsigned char>(0x80 + i));
        EXPECT_LE(DiacriticsTable[i], 0x7E) << Hex(static_cast<unsigned char>(0x80 + i));
    }
}

// Text made only of ASCII and Windows-1250 characters needs no NFC normalisation,
// which the host-name layer relies on to skip ICU for such names.
TEST(DiacriticsTable, CodePageCharactersAreStableUnderNfc) {
    for (const Entry& entry : entries) {
        if (entry.character == nullptr) {
            continue;
        }
        const UChar32 cp = CodePointOf(entry.character);
        // The quick check must say yes and not maybe, the answer for a character that may combine
        // with the one before it. Together with a combining class of zero, which rules out
        // reordering, this holds for any sequence of these characters and not just for each one
        // alone.
        EXPECT_EQ(u_getIntPropertyValue(cp, UCHAR_NFC_QUICK_CHECK), UNORM_YES) << Hex(entry.byte);
        EXPECT_EQ(u_getCombiningClass(cp), 0) << Hex(entry.byte);
    }
}

// The signs that do not become a space, with what they become.
char SignOutput(unsigned char byte) {
    // Switching on the byte and not on the character lets 0x98, which has no character in the
    // transcription, have a rule as well.
    switch (byte) {
    case 0x82:
        return ',';
    case 0x84:
    case 0x93:
    case 0x94:
    case 0xA8:
    case 0xBD:
        return '"';
    case 0x91:
    case 0x92:
        return '\'';
    case 0x8B:
        return '<';
    case 0x9B:
        return '>';
    case 0x96:
    case 0x97:
    case 0xAD:
        return '-';
    case 0xD7:
        return 'x';
    case 0xB4:
        return '`';
    case 0x98:
        return '~';
    // Signs without a close ASCII look-alike, such as the euro sign, end here, and so do the four
    // other bytes without a character.
    default:
        return ' ';
    }
}

TEST(DiacriticsTable, FollowsItsRules) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> toAscii(
        icu::Transliterator::createInstance("Latin-ASCII", UTRANS_FORWARD, status));
    // Without a transliterator the pointer is null and the loop below would dereference it, so the
    // test stops here.
    ASSERT_TRUE(U_SUCCESS(status));
    for (const Entry& entry : entries) {
        SCOPED_TRACE(Hex(entry.byte));
        const char output = static_cast<char>(DiacriticsTable[entry.byte - 0x80]);
        bool latinLetter = false;
        UChar32 cp = 0;
        if (entry.character != nullptr) {
            cp = CodePointOf(entry.character);
            // Both conditions are needed. The micro sign at 0xB5 counts as alphabetic, but its
            // script is Common, so it is judged as a sign and must give a space.
            latinLetter = u_isalpha(cp) && uscript_getScript(cp, &status) == USCRIPT_LATIN;
        }
        if (!latinLetter) {
            EXPECT_EQ(output, SignOutput(entry.byte));
            continue;
        }
        // These three are Latin letters that the table turns into a space, although ICU would
        // spell them L, l and ss. The crossed D at 0xD0 and 0xF0 is no such exception and goes
        // through the rule below.
        if (cp == U'Ł' || cp == U'ł' || cp == U'ß') {
            EXPECT_EQ(output, ' ');
            continue;
        }
        // The base letter, as ICU's plain-ASCII spelling of the letter starts.
        icu::UnicodeString plain = icu::UnicodeString::fromUTF8(entry.character);
        toAscii->transliterate(plain);
        // Only the first character counts, because a table entry has room for one byte. For 0x8A
        // ICU gives "S", which must equal the output.
        const UChar32 base = plain.char32At(0);
        // A letter ICU had no ASCII spelling for would stay as it was and fail here. The bound
        // also means that the cast on the next line loses nothing.
        EXPECT_LT(base, 0x80);
        EXPECT_EQ(output, static_cast<char>(base));
        EXPECT_EQ(u_isupper(cp), u_isupper(output));
    }
}

} // namespace
