// A program's messages on Windows: the catalogues the build compiled into the program
// (EmbeddedCatalogues.h), the language from the environment as gettext reads it, else
// the user's display language.

#include "process/EmbeddedCatalogues.h"
#include "process/Messages.h"
#include "win32/Win32.h"

#include "core/MessageCatalogue.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace plavun::process {

namespace {

std::unique_ptr<MessageCatalogue>& Catalogue() {
    static std::unique_ptr<MessageCatalogue> catalogue;
    return catalogue;
}

// The catalogue compiled in for a language ("sk", "sk_SK", "sk_SK.UTF-8", "sk@x"): by
// its whole name without the code set and modifier, then by its language alone.
const EmbeddedCatalogue* CatalogueFor(std::string_view name) {
    name = name.substr(0, name.find_first_of(".@"));
    for (const std::string_view wanted : {name, name.substr(0, name.find('_'))}) {
        for (const EmbeddedCatalogue& c : EmbeddedCatalogues()) {
            if (!wanted.empty() && wanted == c.Language) {
                return &c;
            }
        }
    }
    return nullptr;
}

std::string_view Variable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view() : std::string_view(value);
}

// As gettext: LC_ALL, LC_MESSAGES, LANG, the first set of them naming the locale; C or
// POSIX is English, whatever LANGUAGE says; otherwise LANGUAGE's list, if set, comes
// first. With none of them set, the user's display language.
const EmbeddedCatalogue* Chosen() {
    std::string_view locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (locale.empty()) {
            locale = Variable(name);
        }
    }
    if (locale == "C" || locale == "POSIX" || locale.starts_with("C.")) {
        return nullptr;
    }
    std::string_view list = Variable("LANGUAGE");
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        if (const EmbeddedCatalogue* c = CatalogueFor(list.substr(0, colon))) {
            return c;
        }
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    if (!locale.empty()) {
        return CatalogueFor(locale);
    }
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    const LANGID language = GetUserDefaultUILanguage();
    if (LCIDToLocaleName(MAKELCID(language, SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0) == 0) {
        return nullptr;
    }
    std::string ascii; // "sk-SK"
    for (const wchar_t* c = name; *c != L'\0'; ++c) {
        ascii.push_back(*c == L'-' ? '_' : static_cast<char>(*c & 0x7F));
    }
    return CatalogueFor(ascii);
}

} // namespace

void StartMessages(const char*, const char*) {
    if (const EmbeddedCatalogue* chosen = Chosen()) {
        auto catalogue = std::make_unique<MessageCatalogue>(chosen->Bytes);
        if (!catalogue->Empty()) {
            Catalogue() = std::move(catalogue);
        }
    }
}

const char* Translate(const char* english) {
    const char* text = Catalogue() ? Catalogue()->Find(english) : nullptr;
    return text != nullptr ? text : english;
}

const char* TranslatePlural(const char* singular, const char* plural, unsigned long n) {
    const char* text = Catalogue() ? Catalogue()->FindPlural(singular, n) : nullptr;
    return text != nullptr ? text : (n == 1 ? singular : plural);
}

} // namespace plavun::process
