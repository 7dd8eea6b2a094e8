/*
 * Builds JSON objects as text, one to a line, by appending to a string. JsonObject writes its
 * members in the order of the calls, with AppendJsonString quoting each name and text value, and
 * Line returns the closed object. The opening brace comes with the first member and the closing
 * one only in Line's copy. A name that does not read as UTF-8 is given twice, in display form and
 * in Base64, so that its exact bytes survive.
 */
#include "cli/Json.h"

#include "translit/HostNames.h"

namespace plavun::cli {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendUnit(std::string& out, unsigned unit) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out.push_back(kHex[(unit >> shift) & 0xF]);
    }
}

// The code point of the UTF-8 sequence at the start of `s` (well-formed, as the caller
// checked) and its length.
char32_t DecodeUtf8(std::string_view s, std::size_t& length) {
    const auto b0 = static_cast<unsigned char>(s[0]);
    // The first byte tells the length: E2 is below F0, so 3.
    length = b0 < 0xE0 ? 2 : (b0 < 0xF0 ? 3 : 4);
    // A sequence cut short counts as one byte, so the caller neither reads past the end nor stands
    // still.
    if (s.size() < length) {
        length = 1;
        return 0xFFFD;
    }
    // The mask keeps the first byte's payload bits. For E2 80 AE it is 0x0F, leaving 2; the loop
    // then makes 0x80 and 0x202E.
    char32_t code = b0 & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        code = (code << 6) | (static_cast<unsigned char>(s[k]) & 0x3F);
    }
    return code;
}

} // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    const char* hex = kHex;
    out.push_back('"');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80) {
            // Characters a terminal would take as a control or that steer the text's
            // direction (those the display form shows as codes) go as escapes, so that
            // a line shown on a terminal is inert; read back they are the same
            // characters, so the same bytes.
            std::size_t length = 1;
            const char32_t code = DecodeUtf8(text.substr(i), length);
            if (translit::IsShownAsCode(code)) {
                if (code >= 0x10000) {
                    AppendUnit(out, 0xD800 + ((code - 0x10000) >> 10));
                    AppendUnit(out, 0xDC00 + ((code - 0x10000) & 0x3FF));
                } else {
                    AppendUnit(out, code);
                }
            } else {
                out.append(text.substr(i, length));
            }
            // The loop's own step adds the last 1.
            i += length - 1;
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (b < 0x20 || b == 0x7F) {
                out += "\\u00";
                out.push_back(hex[b >> 4]);
                out.push_back(hex[b & 0xF]);
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back('"');
}

std::string Base64(std::string_view bytes) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters for each group of three begun: 5 bytes give 7 / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Without the casts, a negative char would set the bits above its own.
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        out.push_back(alphabet[v >> 18]);
        out.push_back(alphabet[(v >> 12) & 63]);
        out.push_back(alphabet[(v >> 6) & 63]);
        out.push_back(alphabet[v & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest != 0) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) {
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        out.push_back(alphabet[v >> 18]);
        out.push_back(alphabet[(v >> 12) & 63]);
        // One byte left gives two '=', two give one: FF alone becomes "/w==".
        out.push_back(rest == 2 ? alphabet[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

JsonObject& JsonObject::Text(std::string_view name, std::string_view value) {
    // An empty body means that this is the first member.
    body_.push_back(body_.empty() ? '{' : ',');
    AppendJsonString(body_, name);
    body_.push_back(':');
    AppendJsonString(body_, value);
    return *this;
}

JsonObject& JsonObject::Name(std::string_view name, std::string_view bytes) {
    if (translit::ReadsAsUtf8(bytes, charset_)) {
        return Text(name, bytes);
    }
    // `_bytes` is added only for such names, so its presence tells a reader that the plain member
    // is not exact.
    Text(name, translit::DisplayUtf8(bytes, charset_));
    return Text(std::string(name) + "_bytes", Base64(bytes));
}

JsonObject& JsonObject::Flag(std::string_view name, bool value) {
    body_.push_back(body_.empty() ? '{' : ',');
    AppendJsonString(body_, name);
    body_ += value ? ":true" : ":false";
    return *this;
}

std::string JsonObject::Line() const {
    // An object without members gives "{}". Newlines inside values are escaped, so the final one
    // is the only one.
    return (body_.empty() ? std::string("{") : body_) + "}\n";
}

} // namespace plavun::cli
