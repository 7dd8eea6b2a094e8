#include "core/Utf16.h"

#include <climits>
#include <unicode/ustring.h>
#include <unicode/utypes.h>

namespace plavun::utf16 {

std::optional<std::size_t> FromUtf8Into(std::string_view utf8, char16_t* out) {
    if (utf8.size() > static_cast<std::size_t>(INT32_MAX)) {
        return std::nullopt;
    }
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    // Without a substitution character ICU fails on bytes that are not UTF-8.
    u_strFromUTF8(out, static_cast<int32_t>(utf8.size()), &length, utf8.data(),
                  static_cast<int32_t>(utf8.size()), &status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(length);
}

std::optional<std::u16string> FromUtf8(std::string_view utf8) {
    // One UTF-16 unit per byte at most.
    std::u16string out(utf8.size(), u'\0');
    const std::optional<std::size_t> length = FromUtf8Into(utf8, out.data());
    if (!length) {
        return std::nullopt;
    }
    out.resize(*length);
    return out;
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

} // namespace plavun::utf16
