// Host path names: byte strings, UTF-8 by convention, a component that is not valid
// UTF-8 being a legacy name in Windows-1250; on Windows a root kept apart.

#include "translit/HostNames.h"

#include "translit/Translit.h"
#include "translit/Windows1250.h"

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/stringpiece.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace plavun::translit {
namespace {

constexpr char32_t invalidCodePoint = 0xFFFFFFFF;

// Decodes the UTF-8 sequence at data[i] and moves i past it. A sequence that is not
// well-formed (overlong, surrogate, above U+10FFFF, truncated) gives invalidCodePoint.
char32_t NextCodePoint(const unsigned char* data, std::size_t size, std::size_t& i) {
    const unsigned char lead = data[i];
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    std::size_t trailCount;
    char32_t cp;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0xC2 || lead > 0xF4) {
        ++i;
        return invalidCodePoint;
    } else if (lead < 0xE0) {
        trailCount = 1;
        cp = lead & 0x1F;
    } else if (lead < 0xF0) {
        trailCount = 2;
        cp = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else {
        trailCount = 3;
        cp = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;  // no overlong forms
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
    }
    if (size - i - 1 < trailCount) {
        ++i;
        return invalidCodePoint;
    }
    for (std::size_t k = 1; k <= trailCount; ++k) {
        const unsigned char trail = data[i + k];
        if (trail < low || trail > high) {
            ++i;
            return invalidCodePoint;
        }
        low = 0x80;
        high = 0xBF;
        cp = (cp << 6) | (trail & 0x3F);
    }
    i += trailCount + 1;
    return cp;
}

const unsigned char* Bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

void AppendUtf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void ThrowOnIcuFailure(UErrorCode status, const char* what) {
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
    }
}

const icu::Normalizer2& Nfc() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    ThrowOnIcuFailure(status, "ICU NFC normaliser unavailable");
    return *nfc;
}

// What a run of characters goes through for Table::Cp1250 and Table::Ascii.
constexpr const char* kLatinAscii = "Any-Latin; Latin-ASCII";

// And for Table::German: the rules of ICU's de-ASCII (a capital umlaut is two capitals
// unless a small letter follows it), written out here because ICU finds de-ASCII by
// its locale, whose data the Windows build leaves out, then Latin-ASCII for the rest
// (ß included).
constexpr char16_t kGermanRules[] = u"::Any-Latin;"
                                    u"$AE = [\u00C4 {A \u0308}];"
                                    u"$OE = [\u00D6 {O \u0308}];"
                                    u"$UE = [\u00DC {U \u0308}];"
                                    u"[\u00E4 {a \u0308}] > ae;"
                                    u"[\u00F6 {o \u0308}] > oe;"
                                    u"[\u00FC {u \u0308}] > ue;"
                                    u"{$AE} [:Lowercase:] > Ae;"
                                    u"{$OE} [:Lowercase:] > Oe;"
                                    u"{$UE} [:Lowercase:] > Ue;"
                                    u"$AE > AE;"
                                    u"$OE > OE;"
                                    u"$UE > UE;"
                                    u"::Latin-ASCII;";

std::unique_ptr<icu::Transliterator> MakeTransliterator(Table table) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> made;
    if (table == Table::German) {
        UParseError parseError{};
        made.reset(icu::Transliterator::createFromRules("plavun-de-ASCII",
                                                        icu::UnicodeString(kGermanRules),
                                                        UTRANS_FORWARD, parseError, status));
    } else {
        made.reset(icu::Transliterator::createInstance(kLatinAscii, UTRANS_FORWARD, status));
    }
    if (!made && U_SUCCESS(status)) {
        status = U_INVALID_ID;
    }
    ThrowOnIcuFailure(status, table == Table::German
                                  ? "ICU transliterator for German names unavailable"
                                  : "ICU transliterator Any-Latin; Latin-ASCII unavailable");
    return made;
}

// Transliterates a run of characters in place, as `table` has it (for Table::Cp1250
// the characters Windows-1250 lacks). ICU's transliterators keep state while they work,
// so no two threads may use one at once: they wait in a pool, one pool a transform, and
// each run of text borrows one. (A thread_local one with a destructor would be simpler,
// but the mingw-w64 build of GCC 12 frees such a variable before its destructor runs
// when a thread ends.)
void Transliterate(icu::UnicodeString& text, Table table) {
    struct Pool {
        std::mutex mutex;
        std::vector<std::unique_ptr<icu::Transliterator>> idle;
    };
    static Pool pools[2];
    Pool& pool = pools[table == Table::German ? 1 : 0];
    std::unique_ptr<icu::Transliterator> transliterator;
    {
        const std::lock_guard lock(pool.mutex);
        if (!pool.idle.empty()) {
            transliterator = std::move(pool.idle.back());
            pool.idle.pop_back();
        }
    }
    if (!transliterator) {
        transliterator = MakeTransliterator(table);
    }
    transliterator->transliterate(text);
    const std::lock_guard lock(pool.mutex);
    pool.idle.push_back(std::move(transliterator));
}

// A space that the transliteration makes (for a character without a letter, or a
// control character) is written as `made`: a space for the plain form, kMadeSpace
// while a portable name is being made, which tells those spaces from the name's own.
constexpr char kMadeSpace = '\x01';

bool IsMadeSpace(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
}

// The output of the table for the Windows-1250 byte b above 0x7F.
char TableByte(int b, char made) {
    const unsigned char out = DiacriticsTable[b - 0x80];
    return out == ' ' ? made : static_cast<char>(out);
}

// An ASCII character of a renamed component: a control character is a made space.
char AsciiByte(unsigned char b, char made) {
    return b < 0x20 || b == 0x7F ? made : static_cast<char>(b);
}

// A run is flushed before it grows past this many UTF-16 units, which keeps it well
// inside what ICU's strings can hold whatever the input.
constexpr int32_t maxRunLength = 1 << 16;

bool IsAsciiLetter(char32_t cp) {
    return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
}

// Appends the plain-ASCII form of a sequence of characters as a table has it. With
// Table::Cp1250: ASCII as it is, characters Windows-1250 has through DiacriticsTable,
// runs of the others through ICU. With the others: ASCII signs, digits and spaces as
// they are, runs of everything else (ASCII letters too, which a rule may look at)
// through ICU.
class Writer {
public:
    Writer(std::string& out, char made, paths::Style style, Table table)
        : out_(out), made_(made), style_(style), table_(table) {}
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void Add(char32_t cp) {
        if (table_ != Table::Cp1250 && (cp >= 0x80 || IsAsciiLetter(cp))) {
            Append(cp);
            return;
        }
        if (cp < 0x80) {
            Flush();
            out_.push_back(AsciiByte(static_cast<unsigned char>(cp), made_));
            return;
        }
        const int byte = windows1250::FromUnicode(cp);
        if (byte >= 0) {
            Flush();
            out_.push_back(TableByte(byte, made_));
            return;
        }
        Append(cp);
    }

    void AddMadeSpace() {
        Flush();
        out_.push_back(made_);
    }

    // Transliterates the run of characters Windows-1250 lacks and appends the result,
    // each character that is not printable ASCII, each separator of the style ('/', on
    // Windows '\' too: "＼" becomes one) and each space as a made space.
    void Flush() {
        if (run_.isEmpty()) {
            return;
        }
        Transliterate(run_, table_);
        for (int32_t i = 0; i < run_.length();) {
            const UChar32 c = run_.char32At(i);
            i += U16_LENGTH(c);
            const bool keep =
                c > 0x20 && c <= 0x7E && !paths::IsSeparator(static_cast<char>(c), style_);
            out_.push_back(keep ? static_cast<char>(c) : made_);
        }
        run_.remove();
    }

private:
    void Append(char32_t cp) {
        run_.append(static_cast<UChar32>(cp));
        if (run_.length() >= maxRunLength) {
            Flush();
        }
    }

    std::string& out_;
    char made_;
    paths::Style style_;
    Table table_;
    icu::UnicodeString run_;
};

// Appends the plain-ASCII form of a valid UTF-8 component that is already in NFC.
void AppendNormalisedComponent(std::string_view component, char made, paths::Style style,
                               Table table, std::string& out) {
    const unsigned char* data = Bytes(component);
    Writer writer(out, made, style, table);
    for (std::size_t i = 0; i < component.size();) {
        writer.Add(NextCodePoint(data, component.size(), i));
    }
    writer.Flush();
}

// Appends the plain-ASCII form of a component that is not valid UTF-8, read in a code
// page: with Table::Cp1250 Windows-1250 byte for byte through DiacriticsTable, any other
// through the Windows-1250 byte of each character where it has one, else ICU; with the
// other tables each character as the Writer has it.
void AppendLegacyComponent(std::string_view component, const LegacyCharset& charset, char made,
                           paths::Style style, Table table, std::string& out) {
    if (charset.IsWindows1250() && table == Table::Cp1250) {
        const std::size_t mark = out.size();
        out.append(RemoveDiacritics(component));
        for (std::size_t i = 0; i < component.size(); ++i) {
            const auto b = static_cast<unsigned char>(component[i]);
            if (b < 0x80) {
                out[mark + i] = AsciiByte(b, made);
            } else if (out[mark + i] == ' ') {
                out[mark + i] = made;
            }
        }
        return;
    }
    Writer writer(out, made, style, table);
    for (const char c : component) {
        const char32_t cp = charset.ToUnicode(static_cast<unsigned char>(c));
        if (cp == LegacyCharset::kUnassigned) {
            writer.AddMadeSpace();
        } else {
            writer.Add(cp);
        }
    }
    writer.Flush();
}

enum class FastPath { Done, IllFormed, NeedsIcu };

// The common case in one pass: valid UTF-8 made only of characters Windows-1250 has.
// Such text is already in NFC: each of those characters passes the NFC quick check and
// has combining class 0. Leaves out as it was unless the result is Done.
FastPath AppendWindows1250Component(std::string_view component, char made, std::string& out) {
    const std::span<const std::uint8_t> byCodePoint = windows1250::UpperHalfByCodePoint();
    const std::size_t mark = out.size();
    // No character takes fewer bytes in UTF-8 than its one output byte.
    out.resize(mark + component.size());
    char* next = out.data() + mark;
    const unsigned char* data = Bytes(component);
    for (std::size_t i = 0; i < component.size();) {
        if (data[i] < 0x80) {
            *next++ = AsciiByte(data[i++], made);
            continue;
        }
        const char32_t cp = NextCodePoint(data, component.size(), i);
        const std::uint8_t byte = cp < byCodePoint.size() ? byCodePoint[cp] : 0;
        if (byte == 0) {
            out.resize(mark);
            return cp == invalidCodePoint ? FastPath::IllFormed : FastPath::NeedsIcu;
        }
        *next++ = TableByte(byte, made);
    }
    out.resize(static_cast<std::size_t>(next - out.data()));
    return FastPath::Done;
}

// Appends the plain-ASCII form of a valid UTF-8 component that needs ICU.
void AppendUnicodeComponent(std::string_view component, char made, paths::Style style, Table table,
                            std::string& out) {
    if (component.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
        // Beyond what ICU's normaliser takes; no file system has such names.
        AppendNormalisedComponent(component, made, style, table, out);
        return;
    }
    const icu::Normalizer2& nfc = Nfc();
    const icu::StringPiece piece(component.data(), static_cast<int32_t>(component.size()));
    UErrorCode status = U_ZERO_ERROR;
    const bool normalised = nfc.isNormalizedUTF8(piece, status);
    ThrowOnIcuFailure(status, "NFC check failed");
    if (normalised) {
        AppendNormalisedComponent(component, made, style, table, out);
        return;
    }
    std::string composed;
    icu::StringByteSink<std::string> sink(&composed, static_cast<int32_t>(component.size()));
    nfc.normalizeUTF8(0, piece, sink, nullptr, status);
    ThrowOnIcuFailure(status, "NFC normalisation failed");
    AppendNormalisedComponent(composed, made, style, table, out);
}

// Appends the plain form of a component that is not ASCII only, each space the
// transliteration makes as `made`.
void AppendMarkedComponent(std::string_view component, const NameRules& rules, char made,
                           std::string& out) {
    FastPath fast = FastPath::NeedsIcu;
    if (rules.table == Table::Cp1250) {
        fast = AppendWindows1250Component(component, made, out);
        if (fast == FastPath::Done) {
            return;
        }
    }
    const std::size_t mark = out.size();
    if (fast == FastPath::IllFormed || !IsValidUtf8(component) ||
        ReadsAsLegacy(component, rules.charset)) {
        AppendLegacyComponent(component, rules.charset, made, rules.style, rules.table, out);
    } else {
        AppendUnicodeComponent(component, made, rules.style, rules.table, out);
    }
    // ICU writes a few characters as dots (U+2025 as "..") or as nothing (a virama);
    // a component must not become "", "." or "..", which would name another directory.
    const std::string_view name = std::string_view(out).substr(mark);
    if (name.empty() || name == "." || name == "..") {
        const std::size_t spaces = std::max<std::size_t>(name.size(), 1);
        out.resize(mark);
        out.append(spaces, made);
    }
}

bool IsPortableRefused(char c) {
    return c == '"' || c == '<' || c == '>' || c == ':' || c == '|' || c == '?' || c == '*' ||
           c == '\\';
}

bool IsSpaceOrDot(char c) {
    return c == ' ' || c == '.';
}

// The portable form of a marked component (see NameRules::portable).
std::string PortableComponent(std::string_view marked) {
    std::string name;
    name.reserve(marked.size());
    for (std::size_t i = 0; i < marked.size();) {
        const char c = marked[i];
        if (c != ' ' && !IsMadeSpace(c)) {
            name.push_back(IsPortableRefused(c) ? kPortableReplacement : c);
            ++i;
            continue;
        }
        std::size_t end = i;
        bool made = false;
        while (end < marked.size() && (marked[end] == ' ' || IsMadeSpace(marked[end]))) {
            made = made || IsMadeSpace(marked[end]);
            ++end;
        }
        name.append(made ? 1 : end - i, ' ');
        i = end;
    }
    const auto trimTrailing = [&name] {
        while (!name.empty() && IsSpaceOrDot(name.back())) {
            name.pop_back();
        }
    };
    trimTrailing();
    name.erase(0, std::min(name.find_first_not_of(' '), name.size()));
    if (IsReservedDeviceName(name)) {
        const std::size_t device = name.find_first_of(". ");
        name.insert(device == std::string::npos ? name.size() : device, 1, kPortableReplacement);
    }
    if (name.size() > kPortableNameMax) {
        constexpr std::size_t kKeptExtension = 16;
        const std::size_t dot = name.rfind('.');
        if (dot != std::string::npos && dot > 0 && name.size() - dot <= kKeptExtension) {
            name.erase(kPortableNameMax - (name.size() - dot), name.size() - kPortableNameMax);
        } else {
            name.resize(kPortableNameMax);
        }
        trimTrailing();
    }
    if (name.empty()) {
        name.push_back(kPortableReplacement);
    }
    return name;
}

const NameRules& DefaultRules() {
    static const NameRules rules;
    return rules;
}

void AppendRenamedComponent(std::string_view component, const NameRules& rules, std::string& out) {
    if (IsAsciiName(component)) {
        out.append(component);
        return;
    }
    if (!rules.portable) {
        AppendMarkedComponent(component, rules, ' ', out);
        return;
    }
    const std::size_t mark = out.size();
    AppendMarkedComponent(component, rules, kMadeSpace, out);
    const std::string portable = PortableComponent(std::string_view(out).substr(mark));
    out.resize(mark);
    out.append(portable);
}

enum class Root { Kept, Mapped };

// The path with each component put through append(component, out), each delimiter
// kept as it is (on Windows either of '\' and '/'). With Root::Kept the root
// (paths::RootLength) is copied as it is; with Root::Mapped its names go through
// append too.
template <typename Append>
std::string MapComponents(std::string_view path, paths::Style style, Root root, Append append) {
    std::string out;
    out.reserve(path.size());
    const std::size_t kept = root == Root::Kept ? paths::RootLength(path, style) : 0;
    out.append(path.substr(0, kept));
    const std::string_view rest = path.substr(kept);
    std::size_t at = 0;
    paths::ForEachPathName(
        rest,
        [&](std::string_view component) {
            append(component, out);
            at += component.size();
            if (at < rest.size()) {
                out.push_back(rest[at++]); // the delimiter, as it was
            }
            return true;
        },
        style);
    return out;
}

void AppendHex(std::uint32_t value, int digits, std::string& out) {
    constexpr const char* kHex = "0123456789ABCDEF";
    int shift = 28;
    while (shift > 0 && (value >> shift) == 0 && shift >= digits * 4) {
        shift -= 4;
    }
    for (; shift >= 0; shift -= 4) {
        out.push_back(kHex[(value >> shift) & 0xF]);
    }
}

// "‹U+202E›": a character shown by its code.
void AppendCode(char32_t cp, std::string& out) {
    out.append("\u2039U+");
    AppendHex(cp, 4, out);
    out.append("\u203A");
}

void AppendDisplayChar(char32_t cp, std::string& out) {
    if (cp >= 0x20 && cp < 0x7F) {
        out.push_back(static_cast<char>(cp));
    } else if (IsShownAsCode(cp)) {
        AppendCode(cp, out);
    } else {
        AppendUtf8(cp, out);
    }
}

void AppendDisplayComponent(std::string_view component, const LegacyCharset& charset,
                            std::string& out) {
    if (ReadsAsUtf8(component, charset)) {
        const unsigned char* data = Bytes(component);
        for (std::size_t i = 0; i < component.size();) {
            AppendDisplayChar(NextCodePoint(data, component.size(), i), out);
        }
        return;
    }
    for (const char c : component) {
        const auto b = static_cast<unsigned char>(c);
        const char32_t cp = charset.ToUnicode(b);
        if (cp == LegacyCharset::kUnassigned) {
            out.append("\u20390x");
            AppendHex(b, 2, out);
            out.append("\u203A");
        } else {
            AppendDisplayChar(cp, out);
        }
    }
}

} // namespace

std::string_view TableName(Table table) {
    const auto index = static_cast<std::size_t>(table);
    return index < std::size(kTableNames) ? kTableNames[index] : kTableNames[0];
}

bool TableNamed(std::string_view name, Table& table) {
    for (std::size_t i = 0; i < std::size(kTableNames); ++i) {
        if (name == kTableNames[i]) {
            table = static_cast<Table>(i);
            return true;
        }
    }
    return false;
}

bool IsValidUtf8(std::string_view bytes) {
    const unsigned char* data = Bytes(bytes);
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    while (i < size) {
        // Runs of ASCII are skipped eight bytes at a time.
        while (i + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, data + i, sizeof word);
            if ((word & 0x8080808080808080u) != 0) {
                break;
            }
            i += 8;
        }
        if (i == size) {
            break;
        }
        if (data[i] < 0x80) {
            ++i;
            continue;
        }
        if (NextCodePoint(data, size, i) == invalidCodePoint) {
            return false;
        }
    }
    return true;
}

bool ReadsAsUtf8(std::string_view hostPath, const LegacyCharset& charset) {
    return IsValidUtf8(hostPath) &&
           paths::ForEachPathName(hostPath, [&](std::string_view component) {
               return !ReadsAsLegacy(component, charset);
           });
}

bool IsReservedDeviceName(std::string_view name) {
    std::string_view device = name.substr(0, std::min(name.find('.'), name.size()));
    while (!device.empty() && device.back() == ' ') {
        device.remove_suffix(1);
    }
    std::string upper(device);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL" || upper == "CONIN$" ||
        upper == "CONOUT$") {
        return true;
    }
    return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
           upper[3] >= '0' && upper[3] <= '9';
}

std::string HostRemoveDiacriticsComponent(std::string_view component) {
    return HostRemoveDiacriticsComponent(component, DefaultRules());
}

std::string HostRemoveDiacriticsComponent(std::string_view component, const NameRules& rules) {
    std::string out;
    out.reserve(component.size());
    AppendRenamedComponent(component, rules, out);
    return out;
}

std::string HostRemoveDiacritics(std::string_view hostPath) {
    return HostRemoveDiacritics(hostPath, DefaultRules());
}

std::string HostRemoveDiacritics(std::string_view hostPath, const NameRules& rules) {
    if (IsAsciiName(hostPath)) {
        return std::string(hostPath);
    }
    return MapComponents(hostPath, rules.style, Root::Kept,
                         [&rules](std::string_view component, std::string& out) {
                             AppendRenamedComponent(component, rules, out);
                         });
}

bool IsShownAsCode(char32_t cp) {
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
        return true;
    }
    if (cp < 0xA0) {
        return false;
    }
    const auto c = static_cast<UChar32>(cp);
    switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
        return true;
    default:
        break;
    }
    // Variation selectors pick a glyph for the character before them (an emoji's
    // colour form) and never move text.
    return u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) &&
           !u_hasBinaryProperty(c, UCHAR_VARIATION_SELECTOR);
}

std::string DisplayUtf8(std::string_view hostPath) {
    return DisplayUtf8(hostPath, DefaultRules().charset);
}

std::string DisplayUtf8(std::string_view hostPath, const LegacyCharset& charset) {
    return MapComponents(hostPath, paths::kNativeStyle, Root::Mapped,
                         [&charset](std::string_view component, std::string& out) {
                             AppendDisplayComponent(component, charset, out);
                         });
}

std::string TerminalText(std::string_view hostPath, const LegacyCharset& charset,
                         bool utf8Terminal) {
    std::string shown = DisplayUtf8(hostPath, charset);
    if (utf8Terminal) {
        return shown;
    }
    std::string ascii;
    ascii.reserve(shown.size());
    for (const char c : shown) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            ascii.push_back(c);
        } else if (b >= 0xC0) {
            ascii.push_back('?'); // one for each character, at its lead byte
        }
    }
    return ascii;
}

} // namespace plavun::translit
