#pragma once
// The Windows-1250 code page as Unicode, taken from ICU's converter once per process.
// Internal to the transliteration library.

#include <cstdint>
#include <span>

namespace plavun::translit::windows1250 {

// The character at byte b; bytes below 0x80 are themselves, and the five unassigned
// bytes (0x81, 0x83, 0x88, 0x90, 0x98) give U+FFFD.
char32_t ToUnicode(unsigned char b);

// The byte that holds code point cp, or -1 when Windows-1250 has no such character.
// Code points below 0x80 are their own byte.
int FromUnicode(char32_t cp);

// FromUnicode as a table for hot loops: entry cp is the byte above 0x7F that holds code
// point cp, or 0 where there is none (below 0x80 too). Code points past its end have
// no byte either.
std::span<const std::uint8_t> UpperHalfByCodePoint();

} // namespace plavun::translit::windows1250
