#pragma once
// The diacritics test and the byte-for-byte transliteration of Windows-1250 strings.

#include <array>
#include <string>
#include <string_view>

// Output byte for each input byte 0x80..0xFF, indexed by the byte minus 0x80.
// Every entry is printable ASCII (0x20..0x7E).
extern const std::array<unsigned char, 128> DiacriticsTable;

// True when no byte of S is above 0x7F (the empty string included).
bool IsAsciiName(std::string_view S);

// Each byte below 0x80 kept, each other byte replaced through DiacriticsTable;
// the result has exactly as many bytes as S.
std::string RemoveDiacritics(std::string_view S);
