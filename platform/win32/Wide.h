#pragma once
// The wide strings of the Win32 calls (wchar_t is 16 bits there) to and from the
// program's UTF-8, with the refusals of core/Utf16.h: bytes that are not UTF-8, a lone
// surrogate.

#include <optional>
#include <string>
#include <string_view>

namespace plavun::utf16 {

std::optional<std::wstring> WideFromUtf8(std::string_view utf8);
std::optional<std::string> Utf8FromWide(std::wstring_view wide);

} // namespace plavun::utf16
