#include "cli/Messages.h"

#include "process/Messages.h"

#include <span>

namespace plavun::cli {

std::string_view Translated(std::string_view message) {
    // Every marked message is a literal, so its data ends in a NUL.
    return message.empty() ? message : process::Translate(message.data());
}

std::string_view TranslatedPlural(const char* singular, const char* plural, std::size_t n) {
    return process::TranslatePlural(singular, plural, static_cast<unsigned long>(n));
}

std::string Format(std::string_view text, std::initializer_list<std::string_view> args) {
    return FillIn(text, std::span<const std::string_view>(args.begin(), args.size()));
}

} // namespace plavun::cli
