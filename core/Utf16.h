#pragma once
// UTF-8 inside the program, UTF-16 at the Windows boundary. Both directions refuse what
// has no faithful image on the other side (bytes that are not UTF-8; a lone surrogate,
// which Windows allows in a name), so a name is never mangled on its way through: the
// caller reports it instead.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace plavun::utf16 {

// The UTF-16 form of UTF-8 text; empty when the text is not valid UTF-8.
std::optional<std::u16string> FromUtf8(std::string_view utf8);
// The UTF-8 form of UTF-16 text; empty when it holds an unpaired surrogate.
std::optional<std::string> ToUtf8(std::u16string_view utf16);
// The length of UTF-8 text in UTF-16 units (two for a character past U+FFFF), as
// Windows counts a name against its limit, without converting it. Bytes that are not
// UTF-8 are counted as if they were.
std::size_t Units(std::string_view utf8);

#ifdef _WIN32
// The same with the wide strings of the Win32 calls (wchar_t is 16 bits there).
std::optional<std::wstring> WideFromUtf8(std::string_view utf8);
std::optional<std::string> Utf8FromWide(std::wstring_view wide);
#endif

} // namespace plavun::utf16
