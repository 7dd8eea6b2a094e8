#include "cli/Json.h"

#include "translit/HostNames.h"

namespace plavun::cli {

void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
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
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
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
        out.push_back(rest == 2 ? alphabet[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

JsonObject& JsonObject::Text(std::string_view name, std::string_view value) {
    body_.push_back(body_.empty() ? '{' : ',');
    AppendJsonString(body_, name);
    body_.push_back(':');
    AppendJsonString(body_, value);
    return *this;
}

JsonObject& JsonObject::Name(std::string_view name, std::string_view bytes) {
    if (translit::IsValidUtf8(bytes)) {
        return Text(name, bytes);
    }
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
    return (body_.empty() ? std::string("{") : body_) + "}\n";
}

} // namespace plavun::cli
