#pragma once
// UTF-8 inside the program, UTF-16 at the Windows boundary. Both directions refuse what
// has no faithful image on the other side (bytes that are not UTF-8; a lone surrogate,
// which Windows allows in a name), so a name is never mangled on its way through: the
// caller reports it instead. (The wide strings of the Win32 calls: win32/Wide.h.)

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

// UTF-8 into 16-bit units written in place into `out` (room for utf8.size() units at
// least): their number, or empty when the text is not UTF-8. For the strings of other
// 16-bit types (win32/Wide.h), which need no copy this way.
std::optional<std::size_t> FromUtf8Into(std::string_view utf8, char16_t* out);

} // namespace plavun::utf16
