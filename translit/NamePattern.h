#pragma once
// Shell patterns over the name of one entry, as find -name and fd --exclude take them:
//   *        any run of characters, none included (a leading dot too: "*" matches ".git")
//   ?        one character
//   [set]    one character of the set: characters, ranges ("[a-z]"), classes
//            ("[[:digit:]]": alpha, digit, alnum, upper, lower, space, blank, punct,
//            xdigit, cntrl, print, graph, each as ICU has it for every script); "[!set]"
//            or "[^set]" one character not in it; a ']' right after the '[' (or the '!')
//            is in the set
//   \c       the character c itself (on Windows, where '\' separates names, there is no
//            escape)
// anything else stands for itself; a '[' without its ']' too. A character is a code
// point of UTF-8, and a byte that is not part of well-formed UTF-8 one of its own, so a
// legacy name matches by its bytes. Pattern and name are compared in NFC, so a name a
// Mac wrote decomposed matches the pattern typed composed; with case folding (on
// Windows, whose names know no case) each character is compared by its simple case
// fold, as the file system does. Matching takes time in proportion to the name's length
// times the pattern's, whatever they hold: no pattern makes it backtrack without end.

#include "core/Paths.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plavun::translit {

class NamePattern {
public:
    // A '\' escapes the character after it unless it separates names in `style`.
    explicit NamePattern(std::string_view pattern, bool foldCase = paths::kWindows,
                         paths::Style style = paths::kNativeStyle);

    // Whether the whole name matches the whole pattern. Safe on several threads at once.
    bool Matches(std::string_view name) const;
    // Whether any of `patterns` matches the name, which is taken apart into its
    // characters once for all of them.
    static bool AnyMatches(const std::vector<NamePattern>& patterns, std::string_view name);

    // The pattern as it was given.
    const std::string& Text() const { return text_; }

private:
    // Matches, of the name's characters in NFC.
    bool MatchesCharacters(const std::u32string& name) const;

    // One piece of the pattern: a character, '?', '*' or a set.
    struct Token {
        enum class Kind { Char, Any, Star, Set } Type = Kind::Char;
        char32_t Char = 0;    // Kind::Char: the character (folded with foldCase)
        bool Negated = false; // Kind::Set: "[!...]"
        std::vector<std::pair<char32_t, char32_t>> Ranges; // Kind::Set: its characters
        unsigned Classes = 0; // Kind::Set: the classes named in it, one bit each
    };
    std::string text_;
    bool foldCase_;
    std::vector<Token> tokens_;
};

} // namespace plavun::translit
