// Legacy code pages through ICU's converters.

#include "translit/LegacyCharset.h"

#include "translit/Windows1250.h"

#include <unicode/ucnv.h>
#include <unicode/utypes.h>

#include <cerrno>
#include <memory>

namespace plavun::translit {
namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// The code point of one byte, or kUnassigned when the converter has no mapping for it
// (substitutes and fallbacks included).
char32_t DecodeByte(UConverter* converter, unsigned char b) {
    const char byte = static_cast<char>(b);
    UChar units[4];
    UErrorCode status = U_ZERO_ERROR;
    ucnv_resetToUnicode(converter);
    const int32_t count = ucnv_toUChars(converter, units, 4, &byte, 1, &status);
    if (U_FAILURE(status) || count < 1) {
        return LegacyCharset::kUnassigned;
    }
    if (count == 1) {
        return units[0];
    }
    if (count == 2 && U16_IS_LEAD(units[0]) && U16_IS_TRAIL(units[1])) {
        return U16_GET_SUPPLEMENTARY(units[0], units[1]);
    }
    return LegacyCharset::kUnassigned;
}

std::string Refusal(std::string_view name, const char* why) {
    return "neznáma kódová stránka \"" + std::string(name) + "\" (" + why + ")";
}

} // namespace

LegacyCharset LegacyCharset::Windows1250() {
    static const std::shared_ptr<const Table> table = [] {
        auto made = std::make_shared<Table>();
        made->name = "windows-1250";
        made->windows1250 = true;
        for (int i = 0; i < 128; ++i) {
            const char32_t cp = windows1250::ToUnicode(static_cast<unsigned char>(0x80 + i));
            made->upperHalf[i] = cp == 0xFFFD ? kUnassigned : cp;
        }
        return made;
    }();
    return LegacyCharset(table);
}

Result<LegacyCharset> LegacyCharset::Open(std::string_view name) {
    const std::string zeroTerminated(name);
    if (zeroTerminated.empty() || zeroTerminated.find('\0') != std::string::npos) {
        return Failure{EINVAL, Refusal(name, "ICU ju nepozná")};
    }
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(zeroTerminated.c_str(), &status));
    if (U_FAILURE(status) || !converter) {
        return Failure{EINVAL, Refusal(name, "ICU ju nepozná")};
    }
    UErrorCode nameStatus = U_ZERO_ERROR;
    const std::string canonical = ucnv_getName(converter.get(), &nameStatus);
    Converter reference(ucnv_open("windows-1250", &nameStatus));
    const bool isWindows1250 = U_SUCCESS(nameStatus) && reference &&
                               canonical == ucnv_getName(reference.get(), &nameStatus);
    if (isWindows1250) {
        auto table = std::make_shared<Table>(*Windows1250().table_);
        table->name = zeroTerminated;
        return LegacyCharset(std::move(table));
    }
    if (ucnv_getMaxCharSize(converter.get()) != 1) {
        return Failure{EINVAL, Refusal(name, "nie je jednobajtová")};
    }
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
    for (unsigned char b = 0x20; b < 0x7F; ++b) {
        if (DecodeByte(converter.get(), b) != b) {
            return Failure{EINVAL, Refusal(name, "nie je založená na ASCII")};
        }
    }
    auto table = std::make_shared<Table>();
    table->name = zeroTerminated;
    for (int i = 0; i < 128; ++i) {
        table->upperHalf[i] = DecodeByte(converter.get(), static_cast<unsigned char>(0x80 + i));
    }
    return LegacyCharset(std::move(table));
}

const std::string& LegacyCharset::Name() const {
    return table_->name;
}

bool LegacyCharset::IsWindows1250() const {
    return table_->windows1250;
}

char32_t LegacyCharset::ToUnicode(unsigned char b) const {
    return b < 0x80 ? char32_t{b} : table_->upperHalf[b - 0x80];
}

} // namespace plavun::translit
