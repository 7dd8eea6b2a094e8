// Host path names: byte strings, UTF-8 by convention, a component that is not valid
// UTF-8 being a legacy name in Windows-1250.

#include "HostNames.h"

#include "Translit.h"
#include "Windows1250.h"

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/stringpiece.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

namespace plavun {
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

// The transliterator for characters Windows-1250 lacks. ICU's transliterators keep
// state while they work, so each thread has its own, made on first use.
icu::Transliterator& ToLatinAscii() {
    thread_local std::unique_ptr<icu::Transliterator> transliterator;
    if (!transliterator) {
        UErrorCode status = U_ZERO_ERROR;
        transliterator.reset(
            icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
        if (!transliterator && U_SUCCESS(status)) {
            status = U_INVALID_ID;
        }
        ThrowOnIcuFailure(status, "ICU transliterator Any-Latin; Latin-ASCII unavailable");
    }
    return *transliterator;
}

// Transliterates a run of characters Windows-1250 lacks and appends the result, each
// character that is not printable ASCII, and each '/', as a space.
void FlushRun(icu::UnicodeString& run, std::string& out) {
    if (run.isEmpty()) {
        return;
    }
    ToLatinAscii().transliterate(run);
    for (int32_t i = 0; i < run.length();) {
        const UChar32 c = run.char32At(i);
        i += U16_LENGTH(c);
        const bool keep = c >= 0x20 && c <= 0x7E && c != '/';
        out.push_back(keep ? static_cast<char>(c) : ' ');
    }
    run.remove();
}

// A run is flushed before it grows past this many UTF-16 units, which keeps it well
// inside what ICU's strings can hold whatever the input.
constexpr int32_t maxRunLength = 1 << 16;

// Appends the plain-ASCII form of a valid UTF-8 component that is already in NFC.
void AppendNormalisedComponent(std::string_view component, std::string& out) {
    const unsigned char* data = Bytes(component);
    icu::UnicodeString run;
    for (std::size_t i = 0; i < component.size();) {
        const char32_t cp = NextCodePoint(data, component.size(), i);
        if (cp < 0x80) {
            FlushRun(run, out);
            out.push_back(static_cast<char>(cp));
            continue;
        }
        const int byte = windows1250::FromUnicode(cp);
        if (byte >= 0) {
            FlushRun(run, out);
            out.push_back(static_cast<char>(DiacriticsTable[byte - 0x80]));
            continue;
        }
        run.append(static_cast<UChar32>(cp));
        if (run.length() >= maxRunLength) {
            FlushRun(run, out);
        }
    }
    FlushRun(run, out);
}

enum class FastPath { Done, IllFormed, NeedsIcu };

// The common case in one pass: valid UTF-8 made only of characters Windows-1250 has.
// Such text is already in NFC: each of those characters passes the NFC quick check and
// has combining class 0. Leaves out as it was unless the result is Done.
FastPath AppendWindows1250Component(std::string_view component, std::string& out) {
    const std::span<const std::uint8_t> byCodePoint = windows1250::UpperHalfByCodePoint();
    const std::size_t mark = out.size();
    // No character takes fewer bytes in UTF-8 than its one output byte.
    out.resize(mark + component.size());
    char* next = out.data() + mark;
    const unsigned char* data = Bytes(component);
    for (std::size_t i = 0; i < component.size();) {
        if (data[i] < 0x80) {
            *next++ = static_cast<char>(data[i++]);
            continue;
        }
        const char32_t cp = NextCodePoint(data, component.size(), i);
        const std::uint8_t byte = cp < byCodePoint.size() ? byCodePoint[cp] : 0;
        if (byte == 0) {
            out.resize(mark);
            return cp == invalidCodePoint ? FastPath::IllFormed : FastPath::NeedsIcu;
        }
        *next++ = static_cast<char>(DiacriticsTable[byte - 0x80]);
    }
    out.resize(static_cast<std::size_t>(next - out.data()));
    return FastPath::Done;
}

// Appends the plain-ASCII form of a valid UTF-8 component that needs ICU.
void AppendUnicodeComponent(std::string_view component, std::string& out) {
    if (component.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
        // Beyond what ICU's normaliser takes; no file system has such names.
        AppendNormalisedComponent(component, out);
        return;
    }
    const icu::Normalizer2& nfc = Nfc();
    const icu::StringPiece piece(component.data(), static_cast<int32_t>(component.size()));
    UErrorCode status = U_ZERO_ERROR;
    const bool normalised = nfc.isNormalizedUTF8(piece, status);
    ThrowOnIcuFailure(status, "NFC check failed");
    if (normalised) {
        AppendNormalisedComponent(component, out);
        return;
    }
    std::string composed;
    icu::StringByteSink<std::string> sink(&composed, static_cast<int32_t>(component.size()));
    nfc.normalizeUTF8(0, piece, sink, nullptr, status);
    ThrowOnIcuFailure(status, "NFC normalisation failed");
    AppendNormalisedComponent(composed, out);
}

void AppendComponent(std::string_view component, std::string& out) {
    if (IsAsciiName(component)) {
        out.append(component);
        return;
    }
    const FastPath fast = AppendWindows1250Component(component, out);
    if (fast == FastPath::Done) {
        return;
    }
    if (fast == FastPath::IllFormed || !IsValidUtf8(component)) {
        out.append(RemoveDiacritics(component));
        return;
    }
    const std::size_t mark = out.size();
    AppendUnicodeComponent(component, out);
    // ICU writes a few characters as dots (U+2025 as "..") or as nothing (a virama);
    // a component must not become "", "." or "..", which would name another directory.
    const std::string_view made = std::string_view(out).substr(mark);
    if (made.empty() || made == "." || made == "..") {
        const std::size_t spaces = std::max<std::size_t>(made.size(), 1);
        out.resize(mark);
        out.append(spaces, ' ');
    }
}

// The path with each component put through append(component, out), the '/'
// delimiters kept where they are.
template <typename Append> std::string MapComponents(std::string_view path, Append append) {
    std::string out;
    out.reserve(path.size());
    bool first = true;
    ForEachPathName(path, [&](std::string_view component) {
        if (!first) {
            out.push_back('/');
        }
        first = false;
        append(component, out);
        return true;
    });
    return out;
}

// Appends one byte below 0x80 for display: control characters as their pictures.
void AppendDisplayAscii(unsigned char b, std::string& out) {
    if (b < 0x20) {
        AppendUtf8(0x2400 + b, out);
    } else if (b == 0x7F) {
        AppendUtf8(0x2421, out);
    } else {
        out.push_back(static_cast<char>(b));
    }
}

void AppendDisplayComponent(std::string_view component, std::string& out) {
    const bool utf8 = IsValidUtf8(component);
    for (std::size_t i = 0; i < component.size(); ++i) {
        const auto b = static_cast<unsigned char>(component[i]);
        if (b < 0x80) {
            AppendDisplayAscii(b, out);
        } else if (!utf8) {
            AppendUtf8(windows1250::ToUnicode(b), out);
        } else if (b == 0xC2 && i + 1 < component.size() &&
                   static_cast<unsigned char>(component[i + 1]) < 0xA0) {
            // The C1 controls (U+0080..U+009F) have no picture and may steer a
            // terminal: shown as the replacement character.
            AppendUtf8(0xFFFD, out);
            i += 1;
        } else if (b == 0xE2 && component.substr(i + 1, 1) == "\x80" &&
                   (component.substr(i + 2, 1) == "\xA8" || component.substr(i + 2, 1) == "\xA9")) {
            // The line and paragraph separators would break the line like a newline.
            AppendUtf8(0x2424, out);
            i += 2;
        } else {
            out.push_back(component[i]); // part of a well-formed sequence, copied as it is
        }
    }
}

} // namespace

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

std::string HostRemoveDiacriticsComponent(std::string_view component) {
    std::string out;
    out.reserve(component.size());
    AppendComponent(component, out);
    return out;
}

std::string HostRemoveDiacritics(std::string_view hostPath) {
    if (IsAsciiName(hostPath)) {
        return std::string(hostPath);
    }
    return MapComponents(hostPath, AppendComponent);
}

std::string DisplayUtf8(std::string_view hostPath) {
    return MapComponents(hostPath, AppendDisplayComponent);
}

} // namespace plavun
