// Names painted as they are stored, whatever their script.

#include "win32ui/LeftToRight.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace plavun::win32ui {

namespace {

// Measures and draws a line strictly left to right with Uniscribe, shortens text in the middle to
// fit a width, and marks right-to-left lines in plain text. A LeftToRightLine holds one analysis
// for its lifetime, shared by its measuring and drawing methods; ElideMiddle builds such lines to
// measure its candidates. LeftToRightWhereNeeded needs no device context, as it puts the override
// characters into the text itself.
constexpr wchar_t kLeftToRightOverride = 0x202D;
constexpr wchar_t kPopDirectionalFormatting = 0x202C;
constexpr wchar_t kEllipsis = 0x2026;

// The places between the letters the user reads (grapheme clusters), first to last, 0
// and the text's length included.
std::vector<int> LetterBoundaries(const std::wstring& text) {
    std::vector<int> bounds;
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* letters =
        ubrk_open(UBRK_CHARACTER, nullptr, reinterpret_cast<const UChar*>(text.data()),
                  static_cast<int32_t>(text.size()), &status);
    // Without an iterator each UTF-16 unit counts as a letter, so callers still get bounds from 0
    // to the length.
    if (U_FAILURE(status)) {
        for (int i = 0; i <= static_cast<int>(text.size()); ++i) {
            bounds.push_back(i);
        }
        return bounds;
    }
    for (int32_t at = ubrk_first(letters); at != UBRK_DONE; at = ubrk_next(letters)) {
        bounds.push_back(at);
    }
    ubrk_close(letters);
    return bounds;
}

bool HasRightToLeft(std::wstring_view line) {
    const auto* units = reinterpret_cast<const UChar*>(line.data());
    const int32_t length = static_cast<int32_t>(line.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c = 0;
        // Advances i by one unit, or by two for a surrogate pair, so letters outside the basic
        // plane are judged whole.
        U16_NEXT(units, i, length, c);
        const UCharDirection direction = u_charDirection(c);
        if (direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC) {
            return true;
        }
    }
    return false;
}

} // namespace

LeftToRightLine::LeftToRightLine(HDC dc, std::wstring_view text)
    : length_(static_cast<int>(text.size())) {
    if (text.empty()) {
        return;
    }
    // One embedding level for every character, none reordered.
    SCRIPT_STATE state{};
    state.uBidiLevel = 0;
    state.fOverrideDirection = 1;
    SCRIPT_CONTROL control{};
    // The glyph buffer leaves room for more glyphs than characters: 10 characters get 31. The -1
    // says that the text is Unicode.
    if (FAILED(ScriptStringAnalyse(dc, text.data(), length_, length_ * 3 / 2 + 16, -1,
                                   SSA_GLYPHS | SSA_FALLBACK, 0, &control, &state, nullptr, nullptr,
                                   nullptr, &analysis_))) {
        // A null analysis is what the other methods test for: width 0, no positions, nothing drawn
        // or freed.
        analysis_ = nullptr;
    }
}

LeftToRightLine::~LeftToRightLine() {
    if (analysis_ != nullptr) {
        ScriptStringFree(&analysis_);
    }
}

int LeftToRightLine::Width() const {
    if (analysis_ == nullptr) {
        return 0;
    }
    const SIZE* size = ScriptString_pSize(analysis_);
    return size != nullptr ? size->cx : 0;
}

std::vector<int> LeftToRightLine::Positions() const {
    std::vector<int> positions;
    for (int i = 0; i < length_ && analysis_ != nullptr; ++i) {
        int x = 0;
        // FALSE asks for the leading edge, so each UTF-16 unit gives the x where it begins.
        ScriptStringCPtoX(analysis_, i, FALSE, &x);
        positions.push_back(x);
    }
    return positions;
}

void LeftToRightLine::Draw(int x, int y, const RECT& clip) const {
    if (analysis_ != nullptr) {
        ScriptStringOut(analysis_, x, y, ETO_CLIPPED, &clip, 0, 0, FALSE);
    }
}

std::wstring ElideMiddle(HDC dc, const std::wstring& text, int width) {
    if (LeftToRightLine(dc, text).Width() <= width) {
        return text;
    }
    const std::vector<int> bounds = LetterBoundaries(text);
    const int letters = static_cast<int>(bounds.size()) - 1;
    // Keeps that many letters, the odd one at the head: 5 of 7 gives the first 3, the ellipsis,
    // then the last 2 from bound 7 - 2 = 5.
    const auto shortened = [&](int kept) {
        const auto head =
            static_cast<std::size_t>(bounds[static_cast<std::size_t>((kept + 1) / 2)]);
        const auto tail =
            static_cast<std::size_t>(bounds[static_cast<std::size_t>(letters - kept / 2)]);
        return text.substr(0, head) + kEllipsis + text.substr(tail);
    };
    // Searches for the most letters that fit; all of them are already known not to. The middle is
    // rounded up so that low = middle makes progress: with 3 and 4 it tries 4, where 3 would
    // repeat forever. If nothing fits, the ellipsis stands alone.
    int low = 0;
    int high = letters - 1;
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (LeftToRightLine(dc, shortened(middle)).Width() <= width) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return shortened(low);
}

std::wstring LeftToRightWhereNeeded(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size() + 4);
    std::size_t start = 0;
    // Equality is let in so that text ending in a line break passes once more with an empty last
    // line and leaves by the break below.
    while (start <= text.size()) {
        std::size_t end = start;
        while (end < text.size() && text[end] != L'\r' && text[end] != L'\n') {
            ++end;
        }
        const std::wstring_view line = text.substr(start, end - start);
        // Each line gets its own pair of marks, since an override ends with its paragraph.
        if (HasRightToLeft(line)) {
            out += kLeftToRightOverride;
            out += line;
            out += kPopDirectionalFormatting;
        } else {
            out += line;
        }
        if (end == text.size()) {
            break;
        }
        // The line's end as it was: CR, LF or CR LF.
        out += text[end];
        if (text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n') {
            out += L'\n';
            ++end;
        }
        start = end + 1;
    }
    return out;
}

} // namespace plavun::win32ui
