// The tables a new name's letters come from: the window's Windows-1250 table, ICU's
// Latin-ASCII, and German conventions before it.

#include "translit/HostNames.h"
#include "translit/Translit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>

namespace {

using plavun::translit::HostRemoveDiacritics;
using plavun::translit::NameRules;
using plavun::translit::Table;

// Compares what one name becomes under the three letter tables, with and without the portable
// rules. The rules for each call are built here, and the table rows then hold one expected result
// per table for the same input. Further tests cover the lookup of tables by name, the portable
// form and a character that expands to dots. The last one joins random pieces into paths and
// checks properties of the result, component by component, where no exact answer is known
// beforehand.
NameRules RulesFor(Table table, bool portable = false) {
    NameRules rules;
    rules.table = table;
    rules.portable = portable;
    // Fixed so that "/" separates components in these tests whatever system they run on.
    rules.style = plavun::paths::Style::Posix;
    return rules;
}

struct Case {
    const char* name;
    std::string input;
    std::string cp1250;
    std::string ascii;
    std::string german;
};

// Makes a failure show the row's name in place of the raw bytes of its five strings.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class TableCases : public testing::TestWithParam<Case> {};

TEST_P(TableCases, GiveTheirOwnName) {
    const Case& c = GetParam();
    // The same input goes through each table, so a row shows where they part: "Łódź" gives " odz"
    // here, as the stroke letter becomes a space, but "Lodz" from the other two.
    EXPECT_EQ(HostRemoveDiacritics(c.input, RulesFor(Table::Cp1250)), c.cp1250);
    EXPECT_EQ(HostRemoveDiacritics(c.input, RulesFor(Table::Ascii)), c.ascii);
    EXPECT_EQ(HostRemoveDiacritics(c.input, RulesFor(Table::German)), c.german);
}

// The German table looks at the letter after a capital umlaut: in "ÄPFEL Öl" the Ä stands before a
// capital and gives "AE", while the Ö stands before a small letter and gives "Oe". An umlaut
// written as a letter plus U+0308, or as a Windows-1250 byte, has to give the same result as the
// composed letter.
INSTANTIATE_TEST_SUITE_P(
    NameTables, TableCases,
    testing::Values(
        Case{"Slovak", "/d/Žltý kôň.txt", "/d/Zlty kon.txt", "/d/Zlty kon.txt", "/d/Zlty kon.txt"},
        Case{"Polish", "Łódź", " odz", "Lodz", "Lodz"},
        Case{"SharpS", "Straße", "Stra e", "Strasse", "Strasse"},
        Case{"CapitalSharpS", "STRAẞE", "STRASSE", "STRASSE", "STRASSE"},
        Case{"Umlauts", "Müller öl Ärger", "Muller ol Arger", "Muller ol Arger",
             "Mueller oel Aerger"},
        Case{"UmlautInACapitalWord", "ÄPFEL Öl", "APFEL Ol", "APFEL Ol", "AEPFEL Oel"},
        Case{"DecomposedUmlaut", "U\u0308ber", "Uber", "Uber", "Ueber"},
        Case{"Quotes", "„úvod“", "\"uvod\"", ",,uvod\"", ",,uvod\""},
        Case{"Guillemets", "«x» ©", " x   ", "<<x>> (C)", "<<x>> (C)"},
        Case{"Ligature", "Æon", "AEon", "AEon", "AEon"},
        Case{"Cyrillic", "Привет", "Privet", "Privet", "Privet"},
        Case{"LegacyWindows1250",
             "\xA3\xF3"
             "d\x9F",
             " odz", "Lodz", "Lodz"},
        Case{"LegacyUmlaut", "\xC4pfel", "Apfel", "Apfel", "Aepfel"},
        Case{"ControlCharacter", "ß\tx", "  x", "ss x", "ss x"},
        Case{"AsciiDirectoryKept", "/Strasse/ß", "/Strasse/ ", "/Strasse/ss", "/Strasse/ss"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(NameTables, HaveTheirNames) {
    for (const Table table : {Table::Cp1250, Table::Ascii, Table::German}) {
        Table named = Table::Cp1250;
        // An assertion that ends the test, since after a failed lookup the comparison below would
        // look at a value that was not set by it.
        ASSERT_TRUE(plavun::translit::TableNamed(plavun::translit::TableName(table), named));
        EXPECT_EQ(named, table);
    }
    EXPECT_EQ(plavun::translit::TableName(Table::German), "de");
    // Starts at a value other than Cp1250, so that a lookup which ignored case and wrote its
    // result would be noticed below.
    Table untouched = Table::Ascii;
    EXPECT_FALSE(plavun::translit::TableNamed("CP1250", untouched));
    EXPECT_FALSE(plavun::translit::TableNamed("", untouched));
    EXPECT_EQ(untouched, Table::Ascii);
}

// The table is applied first and the refused characters are replaced after it. In the first line
// the quotes become plain ones and then "_", as does the question mark, giving "_ odz__"; with
// Ascii the low quote becomes two commas, which are allowed and stay. In the last line each
// guillemet turns into two refused characters, hence two underscores, and the final dot is
// dropped.
TEST(NameTables, PortableNamesWorkWithEach) {
    EXPECT_EQ(HostRemoveDiacritics("„Łódź“?", RulesFor(Table::Cp1250, true)), "_ odz__");
    EXPECT_EQ(HostRemoveDiacritics("„Łódź“?", RulesFor(Table::Ascii, true)), ",,Lodz__");
    EXPECT_EQ(HostRemoveDiacritics("Öl € «x».", RulesFor(Table::German, true)), "Oel __x__");
}

TEST(NameTables, ANameOfDotsIsNoDirectoryName) {
    // ICU writes U+2025 as "..", which would name the parent.
    EXPECT_EQ(HostRemoveDiacritics("/d/\u2025", RulesFor(Table::Ascii)), "/d/  ");
    EXPECT_EQ(HostRemoveDiacritics("/d/\u2025", RulesFor(Table::German)), "/d/  ");
}

// Works whether char is signed or not: a byte from 0x80 up is either negative and fails the lower
// bound, or too large for the upper one.
bool IsPrintableAscii(char c) {
    return c >= 0x20 && c < 0x7F;
}

// Whatever the bytes, every table makes each renamed component printable ASCII, keeps
// the separators where they were and never makes a component name its directory or
// its parent.
TEST(NameTables, RandomNamesKeepTheInvariants) {
    // Pieces may join into something none of them is alone: the bytes 0xC4 and 0x81 side by side
    // are valid UTF-8 for U+0101, and U+0308 attaches to a letter before it. The last piece is the
    // start of a four-byte sequence, cut short.
    const std::string pieces[] = {"/",  "a", "Ä",  "ß", "Ł",      "e\u0301", "\u0308", "Привет",
                                  "北", "😀", "\t", ".", "\u2025", "\xC4",    "\x81",   "\xF0\x9F"};
    // A fixed seed makes a failure repeatable with the same standard library; the distributions
    // may draw other values in another one.
    std::mt19937 random(20250301);
    std::uniform_int_distribution<int> count(0, 16);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    for (int round = 0; round < 1500; ++round) {
        std::string input;
        for (int n = count(random); n > 0; --n) {
            input += pieces[pick(random)];
        }
        SCOPED_TRACE(testing::PrintToString(input));
        for (const Table table : {Table::Ascii, Table::German}) {
            for (const bool portable : {false, true}) {
                const std::string plain = HostRemoveDiacritics(input, RulesFor(table, portable));
                // The walk below pairs the components of both strings by position, which needs
                // equal numbers of separators.
                EXPECT_EQ(std::count(plain.begin(), plain.end(), '/'),
                          std::count(input.begin(), input.end(), '/'));
                std::size_t start = 0;
                std::size_t inStart = 0;
                for (;;) {
                    // When no separator is left, find gives npos and the minimum turns it into the
                    // end of the string, so the last component is handled like the others.
                    const std::size_t end = std::min(plain.find('/', start), plain.size());
                    const std::size_t inEnd = std::min(input.find('/', inStart), input.size());
                    const std::string_view in(input.data() + inStart, inEnd - inStart);
                    const std::string_view out(plain.data() + start, end - start);
                    // An empty component, as between two slashes, counts as ASCII and must stay
                    // empty; the check for an empty result below therefore concerns renamed
                    // components.
                    if (IsAsciiName(in)) {
                        EXPECT_EQ(out, in);
                    } else {
                        EXPECT_TRUE(std::all_of(out.begin(), out.end(), IsPrintableAscii));
                        EXPECT_FALSE(out.empty() || out == "." || out == "..");
                    }
                    if (end == plain.size()) {
                        break;
                    }
                    // Each string keeps its own offset because a component may change its length,
                    // as "ß" does when it becomes "ss".
                    start = end + 1;
                    inStart = inEnd + 1;
                }
            }
        }
    }
}

} // namespace
