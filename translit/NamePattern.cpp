// Shell patterns over entry names: the pattern cut into tokens once, each name decoded
// into characters and matched by the usual walk that, on a mismatch, lets the last '*'
// take one character more.

#include "translit/NamePattern.h"

#include "translit/HostNames.h"

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/stringpiece.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace plavun::translit {

namespace {

// A byte that is not part of well-formed UTF-8 is this plus the byte: no code point is.
constexpr char32_t kByteUnit = 0x110000;

// The characters of `text`: code points, and a unit of its own for each byte that is
// not part of well-formed UTF-8. Valid UTF-8 is put in NFC first.
std::u32string Characters(std::string_view text) {
    std::string composed;
    // Pattern and name both come through here, so an é written as e plus a combining accent equals
    // the single é. Text that is not valid UTF-8 skips this and keeps its own bytes. The size
    // limit is there because StringPiece is given an int32_t length.
    if (IsValidUtf8(text) &&
        text.size() <= static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
        const icu::StringPiece piece(text.data(), static_cast<int32_t>(text.size()));
        if (U_SUCCESS(status) && !nfc->isNormalizedUTF8(piece, status) && U_SUCCESS(status)) {
            icu::StringByteSink<std::string> sink(&composed, static_cast<int32_t>(text.size()));
            nfc->normalizeUTF8(0, piece, sink, nullptr, status);
            if (U_SUCCESS(status)) {
                // From here `text` views `composed`, which is declared outside this block so that
                // it outlives the decoding loop below. If ICU fails at any step, `text` stays as
                // it was given.
                text = composed;
            }
        }
    }
    std::u32string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<int64_t>(text.size());
    for (int64_t i = 0; i < length;) {
        if (bytes[i] < 0x80) {
            out.push_back(bytes[i++]);
            continue;
        }
        const int64_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            // U8_NEXT may step over several bytes of a broken sequence at once. Each becomes its
            // own unit: E2 82 before an "a" gives 0x1100E2, 0x110082, then "a", so it takes two
            // '?' to match the broken part.
            for (int64_t k = start; k < i; ++k) {
                out.push_back(kByteUnit + bytes[k]);
            }
        } else {
            out.push_back(static_cast<char32_t>(c));
        }
    }
    return out;
}

// Simple case folding, one character to one character, so ß does not become "ss" and positions in
// the name stay put. Byte units lie beyond the code points and pass unchanged.
char32_t Folded(char32_t c) {
    return c < kByteUnit
               ? static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT))
               : c;
}

struct CharClass {
    std::string_view name;
    UBool (*test)(UChar32);
};

// The index of an entry is its bit in Token's Classes: the constructor sets the bit and
// MatchesCharacters tests it, both through this array. The 1u shifts need the array to stay within
// the bits of an unsigned int.
const std::array<CharClass, 12> kClasses = {{
    {"alpha", &u_isalpha},
    {"digit", &u_isdigit},
    {"alnum", &u_isalnum},
    {"upper", &u_isupper},
    {"lower", &u_islower},
    {"space", &u_isspace},
    {"blank", &u_isblank},
    {"punct", &u_ispunct},
    {"xdigit", &u_isxdigit},
    {"cntrl", &u_iscntrl},
    {"print", &u_isprint},
    {"graph", &u_isgraph},
}};

} // namespace

// Cuts the pattern into tokens in one pass and refuses none: what cannot be read as special stands
// for itself. For example, "a*[0-9]" becomes the character a, a star and a set with one range.
NamePattern::NamePattern(std::string_view pattern, bool foldCase, paths::Style style)
    : text_(pattern), foldCase_(foldCase) {
    const std::u32string p = Characters(pattern);
    // Where '\' separates names it cannot escape, and is an ordinary character in the pattern.
    const bool escapes = !paths::IsSeparator('\\', style);
    const auto token = [](Token::Kind kind) {
        Token made;
        made.Type = kind;
        return made;
    };
    const auto literal = [&](char32_t c) {
        Token made;
        // The pattern's side is folded once here; MatchesCharacters folds the name's side the same
        // way, and the two must agree.
        made.Char = foldCase_ ? Folded(c) : c;
        tokens_.push_back(made);
    };
    for (std::size_t i = 0; i < p.size(); ++i) {
        const char32_t c = p[i];
        if (c == '*') {
            // A run of stars matches what one star does, so "a**b" gives the tokens of "a*b".
            if (tokens_.empty() || tokens_.back().Type != Token::Kind::Star) {
                tokens_.push_back(token(Token::Kind::Star));
            }
        } else if (c == '?') {
            tokens_.push_back(token(Token::Kind::Any));
        } else if (c == '\\' && escapes && i + 1 < p.size()) {
            literal(p[++i]);
        } else if (c == '[') {
            // The set, if its ']' comes; otherwise the '[' is itself.
            Token set = token(Token::Kind::Set);
            // `i` stays on the '[' while `j` looks ahead, so an unclosed set can be dropped and
            // its characters read again as ordinary pattern.
            std::size_t j = i + 1;
            if (j < p.size() && (p[j] == '!' || p[j] == '^')) {
                set.Negated = true;
                ++j;
            }
            bool closed = false;
            // A ']' in first place, also after '!' or '^', is a member: "[]a]" holds ']' and 'a'.
            for (bool first = true; j < p.size(); first = false) {
                if (p[j] == ']' && !first) {
                    closed = true;
                    break;
                }
                if (p[j] == '[' && j + 1 < p.size() && p[j + 1] == ':') {
                    const std::size_t end = p.find(U":]", j + 2);
                    if (end != std::u32string::npos) {
                        std::string name;
                        for (std::size_t k = j + 2; k < end; ++k) {
                            // No class name contains '?', so a non-ASCII character makes the
                            // look-up fail. An unknown class adds nothing to the set.
                            name.push_back(p[k] < 0x80 ? static_cast<char>(p[k]) : '?');
                        }
                        for (std::size_t k = 0; k < kClasses.size(); ++k) {
                            if (kClasses[k].name == name) {
                                set.Classes |= 1u << k;
                            }
                        }
                        j = end + 2;
                        continue;
                    }
                }
                char32_t low = p[j];
                if (low == '\\' && escapes && j + 1 < p.size()) {
                    low = p[++j];
                }
                char32_t high = low;
                // A '-' just before the ']' is no range: "[a-]" holds 'a' and '-'.
                if (j + 2 < p.size() && p[j + 1] == '-' && p[j + 2] != ']') {
                    j += 2;
                    high = p[j];
                    if (high == '\\' && escapes && j + 1 < p.size()) {
                        high = p[++j];
                    }
                }
                // A single character is a range with equal ends. The ends are kept unfolded, since
                // inSet tries the name's character in several forms; a range with its ends
                // reversed holds nothing.
                set.Ranges.emplace_back(low, high);
                ++j;
            }
            if (closed) {
                tokens_.push_back(std::move(set));
                // Leaves `i` on the closing ']', which the loop's own step then passes.
                i = j;
            } else {
                literal(c);
            }
        } else {
            literal(c);
        }
    }
}

bool NamePattern::Matches(std::string_view name) const {
    return MatchesCharacters(Characters(name));
}

// Decodes the name once for all the patterns, which is why the matching proper works on
// characters.
bool NamePattern::AnyMatches(const std::vector<NamePattern>& patterns, std::string_view name) {
    if (patterns.empty()) {
        return false;
    }
    const std::u32string n = Characters(name);
    return std::any_of(patterns.begin(), patterns.end(),
                       [&n](const NamePattern& pattern) { return pattern.MatchesCharacters(n); });
}

// The whole name must match. Only the last star is ever retried, which keeps the walk free of
// recursion. With "*ab" and "aab", the star first takes nothing, 'b' fails on the second 'a', the
// star then takes one character and "ab" fits the rest.
bool NamePattern::MatchesCharacters(const std::u32string& n) const {
    const auto inSet = [this](const Token& set, char32_t c) {
        bool in = false;
        // Folded, a character is mostly its small letter: "[A-Z]" takes it by its capital.
        const char32_t folded = foldCase_ ? Folded(c) : c;
        const char32_t upper = foldCase_ && c < kByteUnit
                                   ? static_cast<char32_t>(u_toupper(static_cast<UChar32>(c)))
                                   : c;
        for (const auto& [low, high] : set.Ranges) {
            const auto within = [&](char32_t x) { return x >= low && x <= high; };
            in = in || within(c) || within(folded) || within(upper);
        }
        // Byte units are kept from ICU's tests, which expect code points, so they belong to no
        // class.
        if (!in && set.Classes != 0 && c < kByteUnit) {
            for (std::size_t k = 0; k < kClasses.size() && !in; ++k) {
                in = (set.Classes & (1u << k)) != 0 && kClasses[k].test(static_cast<UChar32>(c));
            }
        }
        // Negation comes after all the forms were tried, so with folding "[!a]" refuses 'A' too.
        return in != set.Negated;
    };
    const auto one = [&](const Token& token, char32_t c) {
        switch (token.Type) {
        case Token::Kind::Any:
            return true;
        case Token::Kind::Set:
            return inSet(token, c);
        case Token::Kind::Char:
            return token.Char == (foldCase_ ? Folded(c) : c);
        // The walk below handles a star before it calls this.
        case Token::Kind::Star:
            break;
        }
        return false;
    };
    // The last '*' met and where in the name its run would end next.
    std::size_t t = 0;
    std::size_t i = 0;
    // The token count stands for "no star met yet", as no token has that index.
    std::size_t starToken = tokens_.size();
    std::size_t starEnd = 0;
    while (i < n.size()) {
        if (t < tokens_.size() && tokens_[t].Type == Token::Kind::Star) {
            starToken = t++;
            starEnd = i;
        } else if (t < tokens_.size() && one(tokens_[t], n[i])) {
            ++t;
            ++i;
        } else if (starToken != tokens_.size()) {
            // The star takes one character more, and matching starts again at the token after it.
            t = starToken + 1;
            i = ++starEnd;
        } else {
            return false;
        }
    }
    // The name is used up: stars left over match nothing at all, while any other token left means
    // no match. So "a*" matches "a", and "a?" does not.
    while (t < tokens_.size() && tokens_[t].Type == Token::Kind::Star) {
        ++t;
    }
    return t == tokens_.size();
}

} // namespace plavun::translit
