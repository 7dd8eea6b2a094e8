// Shortening a folder path for the folder browser's status line.

#include "win32ui/ShellPathText.h"

#include "core/Paths.h"

#include <unicode/ubrk.h>
#include <unicode/ustring.h>

#include <vector>

namespace plavun::win32ui {

// Shortens a path by trial: ShortenPath builds one candidate after another, each with less of the
// path in it, and returns the first that VisibleLength finds short enough. Lengths are counted in
// grapheme clusters through ICU, not in bytes, so accented names are not cut early.
int VisibleLength(std::string_view utf8) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t units = 0;
    u_strFromUTF8WithSub(nullptr, 0, &units, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD,
                         nullptr, &status);
    // The measuring call reports a buffer overflow by design, and ICU functions do nothing when
    // handed a failed status, so it is cleared before the real conversion.
    status = U_ZERO_ERROR;
    std::vector<UChar> text(static_cast<std::size_t>(units) + 1);
    u_strFromUTF8WithSub(text.data(), units + 1, nullptr, utf8.data(),
                         static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    UBreakIterator* letters = ubrk_open(UBRK_CHARACTER, nullptr, text.data(), units, &status);
    if (U_FAILURE(status)) {
        // Without a break iterator the UTF-16 length stands in, which is never less than the
        // cluster count.
        return units;
    }
    int count = 0;
    ubrk_first(letters);
    while (ubrk_next(letters) != UBRK_DONE) {
        ++count;
    }
    ubrk_close(letters);
    return count;
}

std::string ShortenPath(std::string_view path, int max) {
    if (VisibleLength(path) <= max) {
        return std::string(path);
    }
    constexpr auto kStyle = paths::Style::Windows;
    const std::size_t rootLength = paths::RootLength(path, kStyle);
    const std::string root(path.substr(0, rootLength));
    std::vector<std::string> names;
    std::string_view rest = path.substr(rootLength);
    while (!rest.empty()) {
        std::size_t end = 0;
        while (end < rest.size() && !paths::IsSeparator(rest[end], kStyle)) {
            ++end;
        }
        // Doubled or trailing separators yield empty names, which are left out.
        if (end > 0) {
            names.emplace_back(rest.substr(0, end));
        }
        rest.remove_prefix(end < rest.size() ? end + 1 : end);
    }
    if (names.empty()) {
        return root;
    }
    const std::string last = names.back();
    names.pop_back();
    const auto joined = [&](std::size_t from) {
        std::string out;
        for (std::size_t i = from; i < names.size(); ++i) {
            out += names[i];
            out += '\\';
        }
        return out;
    };
    // Without a trailing separator, the path may already fit.
    if (std::string whole = root + joined(0) + last; VisibleLength(whole) <= max) {
        return whole;
    }
    // With max 30, C:\Data\Letters\Customers\Outgoing (34) becomes
    // C:\...\Letters\Customers\Outgoing (33), then C:\...\Customers\Outgoing (25), which is
    // returned. The last round drops every name but the final one.
    for (std::size_t dropped = 1; dropped <= names.size(); ++dropped) {
        if (std::string shorter = root + "...\\" + joined(dropped) + last;
            VisibleLength(shorter) <= max) {
            return shorter;
        }
    }
    if (std::string shorter = "...\\" + last; VisibleLength(shorter) <= max) {
        return shorter;
    }
    return last;
}

} // namespace plavun::win32ui
