#pragma once
// The 8-bit code page in which a name that is not valid UTF-8 is read.

#include "core/Result.h"
#include <array>
#include <memory>
#include <string>

#include <string_view>

namespace plavun::translit {

// A single-byte, ASCII-based code page, as ICU's converter gives it. Bytes below 0x80
// always stand for themselves (a name's '/' and ASCII letters are the same bytes in
// every such code page); only the upper half is looked up. Cheap to copy; immutable.
class LegacyCharset {
public:
    // Windows-1250, whose bytes the DiacriticsTable is indexed by.
    static LegacyCharset Windows1250();

    // The code page ICU knows by `name` or one of its aliases ("windows-1250",
    // "iso-8859-2", "latin2", "cp852", ...). Fails with EINVAL for a name ICU does not
    // know, or for a code page that cannot stand for legacy file names (one that is not
    // single-byte, or whose bytes 0x20..0x7E are not ASCII); the reason is a Slovak
    // sentence naming the code page.
    static Result<LegacyCharset> Open(std::string_view name);

    // The name it was opened by.
    const std::string& Name() const;

    // True for Windows-1250 under any of its names: its names go through the table byte
    // for byte.
    bool IsWindows1250() const;

    // The character at byte b: b itself below 0x80, kUnassigned where the code page has
    // no character at b.
    char32_t ToUnicode(unsigned char b) const;

    static constexpr char32_t kUnassigned = 0xFFFFFFFF;

private:
    struct Table {
        std::string name;
        bool windows1250 = false;
        std::array<char32_t, 128> upperHalf{};
    };
    explicit LegacyCharset(std::shared_ptr<const Table> table) : table_(std::move(table)) {}

    std::shared_ptr<const Table> table_;
};

} // namespace plavun::translit
