// Random byte strings through the host-name functions: whatever the bytes, the results
// keep their invariants.

#include "translit/HostNames.h"
#include "translit/Translit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Pieces random paths are made of, so that valid UTF-8 of every kind turns up as often
// as stray bytes do.
const std::vector<std::string> kPieces = {
    "/",    "a",      ".",       "\n",     "\x7F",         "č",        "Ž",      "ý",
    "ß",    "Ł",      "e\u0301", "\u0301", "Привет",       "北京",     "½",      "／",
    "😀",    "\u0098", "\u202E",  "\u2066", "\u200B",       "\u2028",   "\u0085", "\x1B",
    "\xC8", "\xE8",   "\x81",    "\xC5",   "\xED\xA0\x80", "\xF0\x9F",
};

// And those of Windows paths: both delimiters, drives and shares, a fullwidth reverse
// solidus that a transliteration makes a '\\' of.
std::vector<std::string> WindowsPieces() {
    // Extending a copy leaves the POSIX test's choice of pieces, and so its sequence of paths, as
    // it was.
    std::vector<std::string> pieces = kPieces;
    // The single reverse solidus is listed twice, which doubles its chance of being drawn.
    for (const char* piece : {"\\", "\\", "C:", "\\\\", "\\\\?\\", "＼", ":"}) {
        pieces.emplace_back(piece);
    }
    return pieces;
}

// Joins up to 24 random parts, about one in three a single byte and the rest whole pieces. A count
// of zero gives the empty path, so that is covered too. The list of pieces must not be empty, or
// size() - 1 would wrap around.
std::string RandomPath(std::mt19937& random, const std::vector<std::string>& pieces = kPieces) {
    std::uniform_int_distribution<int> count(0, 24);
    std::uniform_int_distribution<int> kind(0, 2);
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> byte(1, 255); // host names never hold NUL
    std::string path;
    for (int n = count(random); n > 0; --n) {
        if (kind(random) == 0) {
            path.push_back(static_cast<char>(byte(random)));
        } else {
            path += pieces[piece(random)];
        }
    }
    return path;
}

// Splits at any one character of separators and keeps empty parts, so n delimiters always give n +
// 1 components: "/a//" gives "", "a", "", "" and an empty path gives one empty part. The results
// are views into path, whose text must outlive them.
std::vector<std::string_view> Components(std::string_view path, const char* separators = "/") {
    std::vector<std::string_view> components;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find_first_of(separators, start);
        // With no further separator, slash is npos and the length is huge. substr cuts it at the
        // end of the path, which gives the last component.
        components.push_back(path.substr(start, slash - start));
        if (slash == std::string_view::npos) {
            return components;
        }
        // After a trailing separator start equals the size of the path. substr allows that
        // position and gives the final empty component.
        start = slash + 1;
    }
}

bool IsControl(char c) {
    // Where char is signed, bytes above 0x7F are negative and would count as below 0x20. The first
    // comparison keeps them out, so the bytes of UTF-8 text are not taken for controls.
    return (c >= 0 && c < 0x20) || c == 0x7F;
}

// POSIX paths, on every platform.
TEST(HostNamesFuzz, RandomBytesKeepTheInvariants) {
    plavun::translit::NameRules posix;
    posix.style = plavun::paths::Style::Posix;
    // The seed is fixed, but the standard leaves the algorithm of the distributions to each
    // library, so the same round may hold another path elsewhere. The trace below prints the input
    // itself for that reason.
    std::mt19937 random(20240611);
    for (int round = 0; round < 4000; ++round) {
        const std::string input = RandomPath(random);
        SCOPED_TRACE(testing::PrintToString(input));

        const std::string plain = plavun::translit::HostRemoveDiacritics(input, posix);
        EXPECT_TRUE(IsAsciiName(plain));
        EXPECT_EQ(plain.find('\0'), std::string::npos);
        // Equal counts show that no slash is lost and none is made. The pieces include ½ and the
        // fullwidth solidus, whose ASCII spellings contain one.
        EXPECT_EQ(std::count(plain.begin(), plain.end(), '/'),
                  std::count(input.begin(), input.end(), '/'));

        const auto inParts = Components(input);
        const auto outParts = Components(plain);
        ASSERT_EQ(inParts.size(), outParts.size());
        for (std::size_t i = 0; i < inParts.size(); ++i) {
            // A name that is already ASCII must come back unchanged, control characters included.
            // This is why the control check comes only after this branch.
            if (IsAsciiName(inParts[i])) {
                EXPECT_EQ(outParts[i], inParts[i]);
                continue;
            }
            // A renamed component is printable ASCII.
            EXPECT_EQ(std::count_if(outParts[i].begin(), outParts[i].end(), IsControl), 0);
            // For ill-formed components the exact result is known: the table's output with control
            // characters turned into spaces. The bytes C8 0A, for example, give "C" and a space.
            if (!plavun::translit::IsValidUtf8(inParts[i])) {
                std::string table = RemoveDiacritics(inParts[i]);
                std::replace_if(table.begin(), table.end(), IsControl, ' ');
                EXPECT_EQ(outParts[i], table);
            }
            EXPECT_EQ(plavun::translit::HostRemoveDiacriticsComponent(inParts[i], posix),
                      outParts[i]);
        }

        if constexpr (plavun::paths::kWindows) {
            continue; // the display form splits a path at the native delimiters
        }
        const std::string shown = plavun::translit::DisplayUtf8(input);
        EXPECT_TRUE(plavun::translit::IsValidUtf8(shown));
        EXPECT_EQ(std::count_if(shown.begin(), shown.end(), IsControl), 0);
        // IsControl looks at single ASCII bytes and cannot see these characters. All five are
        // among the pieces, so they do turn up in the input.
        for (const char* hidden : {"\u202E", "\u2066", "\u200B", "\u2028", "\u0085"}) {
            EXPECT_EQ(shown.find(hidden), std::string::npos);
        }
        EXPECT_EQ(std::count(shown.begin(), shown.end(), '/'),
                  std::count(input.begin(), input.end(), '/'));
    }
}

// Windows paths, on every platform: the root stays byte for byte, every delimiter stays
// where it was, and each name after the root is made plain ASCII without a delimiter.
TEST(HostNamesFuzz, RandomWindowsPathsKeepTheirRootsAndDelimiters) {
    using plavun::paths::Style;
    const std::vector<std::string> pieces = WindowsPieces();
    std::mt19937 random(20261222);
    // The generator is not seeded again between the two passes, so the portable rules meet other
    // paths than the plain ones.
    for (bool portable : {false, true}) {
        plavun::translit::NameRules rules;
        rules.style = Style::Windows;
        rules.portable = portable;
        for (int round = 0; round < 4000; ++round) {
            const std::string input = RandomPath(random, pieces);
            SCOPED_TRACE(testing::PrintToString(input) + (portable ? " portable" : ""));
            const std::string plain = plavun::translit::HostRemoveDiacritics(input, rules);
            const std::size_t root = plavun::paths::RootLength(input, Style::Windows);
            // A root may hold letters outside ASCII, as in a server name, so it is compared as it
            // stands and only the rest must be ASCII. A mismatch ends the test, since both rests
            // are cut at this same length.
            ASSERT_EQ(plain.substr(0, root), input.substr(0, root));
            // The conversion to string_view comes before substr. On the string itself substr would
            // return a temporary, and the view would be left pointing at freed text.
            const std::string_view inRest = std::string_view(input).substr(root);
            const std::string_view outRest = std::string_view(plain).substr(root);
            EXPECT_TRUE(IsAsciiName(outRest));
            const auto inParts = Components(inRest, "/\\");
            const auto outParts = Components(outRest, "/\\");
            ASSERT_EQ(inParts.size(), outParts.size());
            // The two offsets move separately because a renamed component may change length. For
            // "Ž/a" the name takes two bytes before and one after, so inAt is 2 and outAt is 1,
            // and both point at the slash.
            std::size_t inAt = 0;
            std::size_t outAt = 0;
            for (std::size_t i = 0; i < inParts.size(); ++i) {
                inAt += inParts[i].size();
                outAt += outParts[i].size();
                // The last component has no delimiter after it, so the comparison is skipped
                // there. For the others both offsets step past the delimiter to the start of the
                // next name.
                if (inAt < inRest.size()) {
                    ASSERT_LT(outAt, outRest.size());
                    EXPECT_EQ(outRest[outAt++], inRest[inAt++]); // the same delimiter
                }
                if (IsAsciiName(inParts[i])) {
                    EXPECT_EQ(outParts[i], inParts[i]);
                } else {
                    EXPECT_EQ(plavun::translit::HostRemoveDiacriticsComponent(inParts[i], rules),
                              outParts[i]);
                }
            }
        }
    }
}

} // namespace
