// Shell patterns over entry names, as --exclude takes them.

#include "translit/NamePattern.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using plavun::translit::NamePattern;

// Checks a shell-style matcher over names with a table of pattern, entry and expected answer, then
// with a few properties that need more than one row. Each row builds a case-sensitive pattern with
// POSIX escaping and asks whether it covers the whole entry, not just a part of it. The later
// tests turn on case folding, switch the path style, read the pattern's text back and run a
// pattern of many stars over a long name.
struct Case {
    const char* name;
    std::string pattern;
    std::string entry;
    bool matches;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failing row would be printed as a dump of the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class PatternCases : public testing::TestWithParam<Case> {};

TEST_P(PatternCases, MatchAsTheShellDoes) {
    const Case& c = GetParam();
    // The style is spelled out because the EscapedStar rows depend on it: in Posix style a
    // backslash makes the star after it literal.
    EXPECT_EQ(NamePattern(c.pattern, false, plavun::paths::Style::Posix).Matches(c.entry),
              c.matches)
        << c.pattern << " on " << c.entry;
}

// Row names become part of the test names, so they must be unique here and hold only characters
// GoogleTest accepts. The stars keep their order: "*a*b" fails on "ba" because no b follows the a.
// A byte such as 0xC8 that is not valid UTF-8 counts as one character equal to itself, so "?"
// takes it but "Č" does not.
INSTANTIATE_TEST_SUITE_P(
    NamePattern, PatternCases,
    testing::Values(
        Case{"Literal", ".git", ".git", true}, Case{"LiteralIsWhole", ".git", ".gitignore", false},
        Case{"LiteralPrefix", "node_modules", "node_modules2", false},
        Case{"StarTakesALeadingDot", "*", ".git", true}, Case{"StarTakesNothing", "a*", "a", true},
        Case{"StarInside", "*.tmp", "Účty.tmp", true},
        Case{"StarWrongEnd", "*.tmp", "a.tmp~", false}, Case{"TwoStars", "*a*b*", "xxaxxbxx", true},
        Case{"TwoStarsWrongOrder", "*a*b", "ba", false},
        Case{"QuestionIsOneCharacter", "?.txt", "č.txt", true},
        Case{"QuestionIsNotTwo", "?.txt", "ab.txt", false},
        Case{"QuestionNeedsOne", "a?", "a", false}, Case{"Set", "[abc].txt", "b.txt", true},
        Case{"SetMisses", "[abc].txt", "d.txt", false}, Case{"Range", "file[0-9]", "file7", true},
        Case{"NegatedSet", "[!.]*", ".hidden", false}, Case{"CaretNegates", "[^.]*", "seen", true},
        Case{"BracketFirstInSet", "[]x]", "]", true},
        Case{"UnclosedBracketIsItself", "a[b", "a[b", true},
        Case{"ClassDigit", "[[:digit:]][[:digit:]]", "42", true},
        Case{"ClassAlphaTakesEveryScript", "[[:alpha:]]", "ж", true},
        Case{"ClassUpper", "[[:upper:]]*", "Účty", true},
        Case{"ClassLower", "[[:upper:]]*", "účty", false}, Case{"EscapedStar", "\\*", "*", true},
        Case{"EscapedStarIsNoStar", "\\*", "x", false},
        Case{"CaseMatters", "build", "Build", false},
        Case{"ComposedPatternDecomposedName", "Účty", "U\u0301c\u030Cty", true},
        Case{"LegacyBytes", "\xC8*",
             "\xC8"
             "ierny",
             true},
        Case{"LegacyByteIsOneCharacter", "?ierny",
             "\xC8"
             "ierny",
             true},
        Case{"LegacyByteIsNotItsLetter", "Č*",
             "\xC8"
             "ierny",
             false},
        Case{"EmptyPatternMatchesNothingReal", "", "a", false}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(NamePattern, FoldsCaseWhenAsked) {
    const NamePattern pattern("node_modules", true);
    EXPECT_TRUE(pattern.Matches("Node_Modules"));
    EXPECT_TRUE(NamePattern("účty*", true).Matches("ÚČTY 2024"));
    EXPECT_TRUE(NamePattern("[a-c]x", true).Matches("Bx"));
    // The capitals are in the range this time, so folding has to reach the bounds of a set as well
    // as the entry.
    EXPECT_TRUE(NamePattern("[A-C]x", true).Matches("bx"));
    EXPECT_FALSE(NamePattern("[a-c]x", true).Matches("dx"));
    EXPECT_FALSE(NamePattern("Účty", false).Matches("účty"));
}

TEST(NamePattern, OnWindowsABackslashEscapesNothing) {
    // In Windows style the backslash matches itself and the star takes "b"; in Posix style the
    // same pattern matches just the name "a*".
    EXPECT_TRUE(NamePattern("a\\*", false, plavun::paths::Style::Windows).Matches("a\\b"));
    EXPECT_FALSE(NamePattern("a\\*", false, plavun::paths::Style::Posix).Matches("a\\b"));
}

TEST(NamePattern, KeepsItsText) {
    EXPECT_EQ(NamePattern("*.o").Text(), "*.o");
}

TEST(NamePattern, ManyStarsOverALongNameEnd) {
    // A pattern that a backtracking matcher takes exponential time over (this one
    // would not end in a lifetime); the walk here takes some 10^5 steps.
    const NamePattern pattern("*a*a*a*a*a*a*a*a*a*a*a*a*b");
    // With no b in the name every way of placing the stars has to fail, which is the costly case;
    // one b at the end makes it match.
    EXPECT_FALSE(pattern.Matches(std::string(4000, 'a')));
    EXPECT_TRUE(pattern.Matches(std::string(4000, 'a') + "b"));
}

} // namespace
