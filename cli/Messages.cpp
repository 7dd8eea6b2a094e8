#include "cli/Messages.h"

#include "process/Messages.h"

#include <vector>

namespace plavun::cli {

std::string_view Translated(std::string_view message) {
    // Every marked message is a literal, so its data ends in a NUL.
    return message.empty() ? message : process::Translate(message.data());
}

std::string_view TranslatedPlural(const char* singular, const char* plural, std::size_t n) {
    return process::TranslatePlural(singular, plural, static_cast<unsigned long>(n));
}

std::string Format(std::string_view text, std::initializer_list<std::string_view> args) {
    const std::vector<std::string_view> values(args);
    std::string out;
    out.reserve(text.size() + 64);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] == '%' && next == '%') {
            out.push_back('%');
            ++i;
        } else if (text[i] == '%' && next >= '1' && next <= '9') {
            const auto n = static_cast<std::size_t>(next - '1');
            if (n < values.size()) {
                out.append(values[n]);
            }
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

} // namespace plavun::cli
