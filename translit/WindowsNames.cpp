/*
 * Checks a proposed name byte by byte and as a whole for what Windows refuses or alters, turns the
 * result into message text, and separately folds case by code point. The check stops at its first
 * fault, and its result is what the text lookup takes. Nothing here keeps state between calls.
 */
#include "translit/WindowsNames.h"

#include "core/Message.h"
#include "translit/HostNames.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace plavun::translit {

namespace {

// Testing single bytes is enough for UTF-8, since every byte of a multi-byte character is 0x80 or
// above and cannot equal one of these.
bool IsRefused(char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b >= 0x01 && b <= 0x1F) || c == '"' || c == '<' || c == '>' || c == ':' || c == '|' ||
           c == '?' || c == '*';
}

} // namespace

NameFault WindowsNameFault(std::string_view name) {
    for (const char c : name) {
        if (IsRefused(c)) {
            return NameFault::RefusedCharacter;
        }
    }
    // back() is undefined on an empty string, hence the guard. "nul." stops here, before the
    // device test.
    if (!name.empty() && (name.back() == ' ' || name.back() == '.')) {
        return NameFault::TrailingSpaceOrDot;
    }
    if (IsReservedDeviceName(name)) {
        return NameFault::ReservedDevice;
    }
    return NameFault::None;
}

std::string_view NameFaultText(NameFault fault) {
    switch (fault) {
    case NameFault::None:
        return {};
    case NameFault::RefusedCharacter:
        return N_("the new name holds a character Windows does not allow in a name");
    case NameFault::TrailingSpaceOrDot:
        return N_("the new name ends in a space or a dot, which Windows would leave out");
    case NameFault::ReservedDevice:
        return N_("the new name is reserved for a device on Windows");
    }
    return {};
}

std::string FoldCase(std::string_view name) {
    std::string folded;
    folded.reserve(name.size());
    const auto* data = reinterpret_cast<const std::uint8_t*>(name.data());
    const auto size = static_cast<std::int64_t>(name.size());
    for (std::int64_t i = 0; i < size;) {
        const std::int64_t start = i;
        UChar32 c = 0;
        if (data[i] < 0x80) {
            c = data[i++];
        } else {
            // U8_NEXT takes 32-bit lengths; a longer name goes on in pieces.
            const std::int64_t piece = std::min<std::int64_t>(size - i, 4);
            // Four bytes hold the longest UTF-8 sequence, so the piece never cuts a well-formed
            // character.
            int32_t at = 0;
            U8_NEXT(data + i, at, static_cast<int32_t>(piece), c);
            i += at;
        }
        // Negative c marks ill-formed bytes, already stepped over: in E9 61, E9 is copied
        // unchanged and 61 is read next.
        if (c < 0) {
            folded.append(
                name.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
            continue;
        }
        const UChar32 f = u_foldCase(c, U_FOLD_CASE_DEFAULT);
        char buffer[U8_MAX_LENGTH];
        int32_t length = 0;
        // The length can change: U+212A takes three bytes, its fold "k" one.
        U8_APPEND_UNSAFE(reinterpret_cast<std::uint8_t*>(buffer), length, f);
        folded.append(buffer, static_cast<std::size_t>(length));
    }
    return folded;
}

} // namespace plavun::translit
