// Legacy code pages through ICU's converters.

#include "translit/LegacyCharset.h"

#include "core/Message.h"
#include "translit/Windows1250.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>
#include <unicode/utypes.h>

#include <cerrno>
#include <memory>

namespace plavun::translit {
namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// The code point of one byte, or kUnassigned when the converter has no mapping for it
// (substitutes and fallbacks included).
char32_t DecodeByte(UConverter* converter, unsigned char b) {
    const char byte = static_cast<char>(b);
    UChar units[4];
    UErrorCode status = U_ZERO_ERROR;
    ucnv_resetToUnicode(converter);
    const int32_t count = ucnv_toUChars(converter, units, 4, &byte, 1, &status);
    if (U_FAILURE(status) || count < 1) {
        return LegacyCharset::kUnassigned;
    }
    if (count == 1) {
        return units[0];
    }
    if (count == 2 && U16_IS_LEAD(units[0]) && U16_IS_TRAIL(units[1])) {
        return U16_GET_SUPPLEMENTARY(units[0], units[1]);
    }
    return LegacyCharset::kUnassigned;
}

UScriptCode ScriptOf(UChar32 c) {
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(c, &status);
    return U_SUCCESS(status) ? script : USCRIPT_INVALID_CODE;
}

// A character that belongs to a word: a letter, a mark, or a code point not assigned
// (which a name can only hold by mistake).
bool IsWordCharacter(UChar32 c) {
    switch (u_charType(c)) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_UNASSIGNED:
        return true;
    default:
        return false;
    }
}

// Whether some word of the UTF-8 text holds a Latin letter and a character of another
// script or of none.
bool MixesScriptsInAWord(std::string_view utf8) {
    const auto* data = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto size = static_cast<int32_t>(utf8.size());
    bool latin = false;
    bool foreign = false;
    for (int32_t i = 0; i < size;) {
        UChar32 c;
        U8_NEXT(data, i, size, c);
        if (c < 0 || !IsWordCharacter(c)) {
            latin = foreign = false;
            continue;
        }
        const UScriptCode script = u_charType(c) == U_UNASSIGNED ? USCRIPT_UNKNOWN : ScriptOf(c);
        if (script == USCRIPT_LATIN) {
            latin = true;
        } else if (script != USCRIPT_COMMON && script != USCRIPT_INHERITED) {
            foreign = true;
        }
        if (latin && foreign) {
            return true;
        }
    }
    return false;
}

// Whether the text read in `charset` is all Latin letters of it: every byte from 0x80
// on a Latin letter, and no capital among them after a small letter of the same word.
bool ReadsAsLatinLetters(std::string_view bytes, const LegacyCharset& charset) {
    using Letter = LegacyCharset::Letter;
    bool afterSmall = false;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            const bool letter = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
            afterSmall = letter && (afterSmall || (b >= 'a' && b <= 'z'));
            continue;
        }
        const Letter letter = charset.LetterAt(b);
        if (letter == Letter::None || (letter == Letter::Capital && afterSmall)) {
            return false;
        }
        afterSmall = afterSmall || letter == Letter::Small;
    }
    return true;
}

} // namespace

bool ReadsAsLegacy(std::string_view validUtf8, const LegacyCharset& charset) {
    // The byte test first: it is a table look-up, and almost every UTF-8 name fails it
    // (the second byte of most of its letters is no letter in a legacy code page).
    bool upperHalf = false;
    for (const char c : validUtf8) {
        upperHalf = upperHalf || static_cast<unsigned char>(c) >= 0x80;
    }
    return upperHalf && ReadsAsLatinLetters(validUtf8, charset) && MixesScriptsInAWord(validUtf8);
}

void LegacyCharset::FillLetters(Table& table) {
    for (std::size_t i = 0; i < table.letters.size(); ++i) {
        const char32_t cp = table.upperHalf[i];
        Letter letter = Letter::None;
        if (cp != kUnassigned && cp <= 0x10FFFF) {
            const auto c = static_cast<UChar32>(cp);
            if (u_isalpha(c) && ScriptOf(c) == USCRIPT_LATIN) {
                letter = u_islower(c)                   ? Letter::Small
                         : u_isupper(c) || u_istitle(c) ? Letter::Capital
                                                        : Letter::Other;
            }
        }
        table.letters[i] = letter;
    }
}

LegacyCharset::Letter LegacyCharset::LetterAt(unsigned char b) const {
    return b < 0x80 ? Letter::None : table_->letters[b - 0x80];
}

LegacyCharset LegacyCharset::Windows1250() {
    static const std::shared_ptr<const Table> table = [] {
        auto made = std::make_shared<Table>();
        made->name = "windows-1250";
        made->windows1250 = true;
        for (int i = 0; i < 128; ++i) {
            const char32_t cp = windows1250::ToUnicode(static_cast<unsigned char>(0x80 + i));
            made->upperHalf[i] = cp == 0xFFFD ? kUnassigned : cp;
        }
        FillLetters(*made);
        return made;
    }();
    return LegacyCharset(table);
}

Result<LegacyCharset> LegacyCharset::Open(std::string_view name) {
    const std::string zeroTerminated(name);
    if (zeroTerminated.empty() || zeroTerminated.find('\0') != std::string::npos) {
        return Failure{EINVAL, N_("ICU does not know it")};
    }
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(zeroTerminated.c_str(), &status));
    if (U_FAILURE(status) || !converter) {
        return Failure{EINVAL, N_("ICU does not know it")};
    }
    UErrorCode nameStatus = U_ZERO_ERROR;
    const std::string canonical = ucnv_getName(converter.get(), &nameStatus);
    Converter reference(ucnv_open("windows-1250", &nameStatus));
    const bool isWindows1250 = U_SUCCESS(nameStatus) && reference &&
                               canonical == ucnv_getName(reference.get(), &nameStatus);
    if (isWindows1250) {
        auto table = std::make_shared<Table>(*Windows1250().table_);
        table->name = zeroTerminated;
        return LegacyCharset(std::move(table));
    }
    if (ucnv_getMaxCharSize(converter.get()) != 1) {
        return Failure{EINVAL, N_("it is not single-byte")};
    }
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
    for (unsigned char b = 0x20; b < 0x7F; ++b) {
        if (DecodeByte(converter.get(), b) != b) {
            return Failure{EINVAL, N_("it is not based on ASCII")};
        }
    }
    auto table = std::make_shared<Table>();
    table->name = zeroTerminated;
    for (int i = 0; i < 128; ++i) {
        table->upperHalf[i] = DecodeByte(converter.get(), static_cast<unsigned char>(0x80 + i));
    }
    FillLetters(*table);
    return LegacyCharset(std::move(table));
}

const std::string& LegacyCharset::Name() const {
    return table_->name;
}

bool LegacyCharset::IsWindows1250() const {
    return table_->windows1250;
}

char32_t LegacyCharset::ToUnicode(unsigned char b) const {
    return b < 0x80 ? char32_t{b} : table_->upperHalf[b - 0x80];
}

} // namespace plavun::translit
