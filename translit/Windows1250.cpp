// The Windows-1250 code page as Unicode, built from ICU's converter on first use.

#include "translit/Windows1250.h"

#include <unicode/ucnv.h>
#include <unicode/utypes.h>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace plavun::translit::windows1250 {
namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

struct Maps {
    std::array<char32_t, 128> upperHalf{}; // byte 0x80 + i -> code point
    std::vector<std::uint8_t> byCodePoint; // code point -> byte, 0 where none
};

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

Maps BuildMaps() {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open("windows-1250", &status));
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string("ICU has no windows-1250 converter: ") +
                                 u_errorName(status));
    }
    // An unassigned byte must fail rather than turn into a substitute.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);

    Maps maps;
    char32_t highest = 0x7F;
    for (int i = 0; i < 128; ++i) {
        const char byte = static_cast<char>(0x80 + i);
        UChar units[4];
        UErrorCode byteStatus = U_ZERO_ERROR;
        ucnv_resetToUnicode(converter.get());
        const int32_t count = ucnv_toUChars(converter.get(), units, 4, &byte, 1, &byteStatus);
        char32_t cp = replacementCharacter;
        // ICU passes the unassigned bytes through as the C1 controls U+0081 etc.;
        // they are no characters of the code page.
        if (U_SUCCESS(byteStatus) && count == 1 && (units[0] < 0x80 || units[0] > 0x9F)) {
            cp = units[0];
        }
        maps.upperHalf[i] = cp;
        if (cp != replacementCharacter && cp > highest) {
            highest = cp;
        }
    }
    maps.byCodePoint.assign(highest + 1, 0);
    for (int i = 0; i < 128; ++i) {
        if (maps.upperHalf[i] != replacementCharacter) {
            maps.byCodePoint[maps.upperHalf[i]] = static_cast<std::uint8_t>(0x80 + i);
        }
    }
    return maps;
}

const Maps& GetMaps() {
    static const Maps maps = BuildMaps();
    return maps;
}

} // namespace

char32_t ToUnicode(unsigned char b) {
    return b < 0x80 ? char32_t{b} : GetMaps().upperHalf[b - 0x80];
}

int FromUnicode(char32_t cp) {
    if (cp < 0x80) {
        return static_cast<int>(cp);
    }
    const auto& byCodePoint = GetMaps().byCodePoint;
    if (cp >= byCodePoint.size() || byCodePoint[cp] == 0) {
        return -1;
    }
    return byCodePoint[cp];
}

std::span<const std::uint8_t> UpperHalfByCodePoint() {
    return GetMaps().byCodePoint;
}

} // namespace plavun::translit::windows1250
