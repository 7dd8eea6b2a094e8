#pragma once
// The 8-bit code page in which a name that is not valid UTF-8 is read.

#include "core/Result.h"
#include <array>
#include <memory>
#include <string>

#include <string_view>

namespace plavun::translit {

// A single-byte, ASCII-based code page, as ICU's converter gives it. Bytes below 0x80
// always stand for themselves (a name's '/' and ASCII letters are the same bytes in
// every such code page); only the upper half is looked up. Cheap to copy; immutable.
class LegacyCharset {
public:
    // Windows-1250, whose bytes the DiacriticsTable is indexed by.
    static LegacyCharset Windows1250();

    // The code page ICU knows by `name` or one of its aliases ("windows-1250",
    // "iso-8859-2", "latin2", "cp852", ...). Fails with EINVAL for a name ICU does not
    // know, or for a code page that cannot stand for legacy file names (one that is not
    // single-byte, or whose bytes 0x20..0x7E are not ASCII); the reason says which, in
    // English, marked for the message catalogue (core/Message.h), so that a front end
    // can name the code page and give the reason in its own language.
    static Result<LegacyCharset> Open(std::string_view name);

    // The name it was opened by.
    const std::string& Name() const;

    // True for Windows-1250 under any of its names: its names go through the table byte
    // for byte.
    bool IsWindows1250() const;

    // The character at byte b: b itself below 0x80, kUnassigned where the code page has
    // no character at b.
    char32_t ToUnicode(unsigned char b) const;

    static constexpr char32_t kUnassigned = 0xFFFFFFFF;

    // What the character at byte b (0x80 and above) is, for telling legacy names.
    enum class Letter : unsigned char {
        None,    // no letter of the Latin script (or no character at all)
        Small,   // a small Latin letter
        Capital, // a capital Latin letter (title case too)
        Other,   // a Latin letter without case
    };
    Letter LetterAt(unsigned char b) const;

private:
    struct Table {
        std::string name;
        bool windows1250 = false;
        std::array<char32_t, 128> upperHalf{};
        std::array<Letter, 128> letters{};
    };
    explicit LegacyCharset(std::shared_ptr<const Table> table) : table_(std::move(table)) {}
    static void FillLetters(Table& table);

    std::shared_ptr<const Table> table_;
};

// Whether a name component that is valid UTF-8 is a legacy name all the same: one that
// an old program wrote in `charset` and whose bytes happen to form UTF-8 (píšťala in
// Windows-1250, 70 ED 9A 9D 61 6C 61, is the UTF-8 of "p", a Hangul syllable and
// "ala"). It is when both hold:
// - its UTF-8 reading mixes scripts inside one word: some run of letters and marks
//   (unassigned code points count as letters of no script) holds a Latin letter and a
//   character of another script or none (Hangul, Ogham, Han, Cyrillic, Greek...), which a
//   Central European name never mixes in; the Common and Inherited scripts (digits,
//   signs, combining marks) go with any;
// - its reading in `charset` is all Latin letters of that code page: every byte from 0x80
//   on reads as a Latin letter, and none of those that is a capital follows a small
//   letter inside a word (a genuine K팝 reads as KíŚť).
// A UTF-8 name in one script (Korean, Greek, Cyrillic...) or in Latin letters only is
// always read as UTF-8, and so is every name where `charset` has no Latin letters.
bool ReadsAsLegacy(std::string_view validUtf8, const LegacyCharset& charset);

} // namespace plavun::translit
