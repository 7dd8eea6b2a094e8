#pragma once
// The folder button's glyph, which both windows draw alike: a closed folder in the 16
// standard colours, 16 x 16 pixels, one letter a pixel.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace plavun::glyphs {

inline constexpr int kFolderSize = 16;

// Black outline (k), yellow face (y) with a white highlight (w), olive shade (o); '.' is
// not painted.
inline constexpr std::array<std::string_view, kFolderSize> kFolderRows = {
    "................", //
    "................", //
    "..kkkkk.........", //
    ".kwyyyyk........", //
    ".kyyyyyykkkkkkk.", //
    ".kwwwwwwwwwwwwk.", //
    ".kwyyyyyyyyyyok.", //
    ".kwyyyyyyyyyyok.", //
    ".kwyyyyyyyyyyok.", //
    ".kwyyyyyyyyyyok.", //
    ".kwyyyyyyyyyyok.", //
    ".kwyyyyyyyyyyok.", //
    ".kooooooooooook.", //
    ".kkkkkkkkkkkkkk.", //
    "................", //
    "................", //
};

struct Rgb {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
};

// The colour of a pixel's letter; none for one that is not painted.
constexpr std::optional<Rgb> FolderColour(char pixel) {
    switch (pixel) {
    case 'k':
        return Rgb{0x00, 0x00, 0x00};
    case 'w':
        return Rgb{0xff, 0xff, 0xff};
    case 'y':
        return Rgb{0xff, 0xff, 0x00};
    case 'o':
        return Rgb{0x80, 0x80, 0x00};
    default:
        return std::nullopt;
    }
}

} // namespace plavun::glyphs
