#include "win32/Wide.h"

#include "core/Utf16.h"

#include <unicode/char16ptr.h>

namespace plavun::utf16 {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::optional<std::wstring> WideFromUtf8(std::string_view utf8) {
    // Written in place through ICU's pointer wrapper; one UTF-16 unit per byte at most.
    std::wstring out(utf8.size(), L'\0');
    const std::optional<std::size_t> length = FromUtf8Into(utf8, icu::Char16Ptr(out.data()));
    if (!length) {
        return std::nullopt;
    }
    out.resize(*length);
    return out;
}

std::optional<std::string> Utf8FromWide(std::wstring_view wide) {
    // The same 16-bit units, seen as char16_t through ICU's wrapper, not copied.
    return ToUtf8(std::u16string_view(icu::ConstChar16Ptr(wide.data()), wide.size()));
}

} // namespace plavun::utf16
