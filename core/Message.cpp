/*
 * Fills the numbered places of a message text in a single pass over the text, so a "%1" inside an
 * argument's value is copied as it stands.
 */
#include "core/Message.h"

namespace plavun {

namespace {

template <class Arg> std::string Fill(std::string_view text, std::span<const Arg> args) {
    std::string out;
    out.reserve(text.size() + 64);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Past the end NUL stands in, so a lone '%' at the end is copied.
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] == '%' && next == '%') {
            out.push_back('%');
            // Steps over the second '%' too: "%%1" gives "%1", not the first argument.
            ++i;
        } else if (text[i] == '%' && next >= '1' && next <= '9') {
            const auto n = static_cast<std::size_t>(next - '1');
            if (n < args.size()) {
                out.append(args[n]);
            }
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

} // namespace

std::string FillIn(std::string_view text, std::span<const std::string_view> args) {
    return Fill(text, args);
}

std::string FillIn(std::string_view text, std::span<const std::string> args) {
    return Fill(text, args);
}

std::string English(const Message& message) {
    return FillIn(message.Text, message.Args);
}

} // namespace plavun
