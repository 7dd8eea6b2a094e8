#pragma once
// A program's messages in the user's language: each looked up by its English text in
// the catalogue of the program's domain, chosen once as the program starts.
//   POSIX:   GNU gettext of the C library: the language as gettext reads LANGUAGE,
//            LC_ALL, LC_MESSAGES and LANG (the LC_MESSAGES category taken from the
//            environment, nothing else of the locale), in the C locale English; the
//            catalogues in the program's ../share/locale, else in the installation's
//            locale folder; every message as UTF-8.
//   Windows: whose C library has no gettext: the catalogues compiled into the program
//            (read by core/MessageCatalogue.h), the language from LANGUAGE, LC_ALL,
//            LC_MESSAGES or LANG when one is set (as gettext reads them), otherwise the
//            user's display language (GetUserDefaultUILanguage).
// Without a catalogue for the language every message is its English text.

namespace plavun::process {

// Chooses the catalogue; before any message is asked for. `folder` (POSIX systems, for
// tests) names the folder of the catalogues in place of the program's own.
void StartMessages(const char* domain, const char* folder = nullptr);

// The message in the user's language (UTF-8).
const char* Translate(const char* english);

// The form for `n` of a message with a singular and a plural in English.
const char* TranslatePlural(const char* singular, const char* plural, unsigned long n);

} // namespace plavun::process
