#include "core/Utf16.h"

#include <climits>
#include <unicode/char16ptr.h>
#include <unicode/ustring.h>
#include <unicode/utypes.h>

namespace plavun::utf16 {

namespace {

// UTF-8 into a string of 16-bit units (std::u16string, or std::wstring on Windows,
// written in place through ICU's pointer wrapper); empty when the text is not UTF-8.
template <class Units> std::optional<Units> Convert(std::string_view utf8) {
    if (utf8.size() > static_cast<std::size_t>(INT32_MAX)) {
        return std::nullopt;
    }
    // One UTF-16 unit per byte at most.
    Units out(utf8.size(), 0);
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    // Without a substitution character ICU fails on bytes that are not UTF-8.
    u_strFromUTF8(icu::Char16Ptr(out.data()), static_cast<int32_t>(out.size()), &length,
                  utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    out.resize(static_cast<std::size_t>(length));
    return out;
}

} // namespace

std::optional<std::u16string> FromUtf8(std::string_view utf8) {
    return Convert<std::u16string>(utf8);
}

std::optional<std::string> ToUtf8(std::u16string_view utf16) {
    if (utf16.size() > static_cast<std::size_t>(INT32_MAX / 3)) {
        return std::nullopt;
    }
    // Three bytes per UTF-16 unit at most (a pair of them gives four).
    std::string out(utf16.size() * 3, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &length, utf16.data(),
                static_cast<int32_t>(utf16.size()), &status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    out.resize(static_cast<std::size_t>(length));
    return out;
}

std::size_t Units(std::string_view utf8) {
    std::size_t units = 0;
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        units += (b & 0xC0) != 0x80 ? 1 : 0; // each character's first byte
        units += b >= 0xF0 ? 1 : 0;          // beyond U+FFFF: a surrogate pair
    }
    return units;
}

#ifdef _WIN32
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::optional<std::wstring> WideFromUtf8(std::string_view utf8) {
    return Convert<std::wstring>(utf8);
}

std::optional<std::string> Utf8FromWide(std::wstring_view wide) {
    // The same 16-bit units, seen as char16_t through ICU's wrapper, not copied.
    return ToUtf8(std::u16string_view(icu::ConstChar16Ptr(wide.data()), wide.size()));
}
#endif

} // namespace plavun::utf16
