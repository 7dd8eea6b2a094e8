#pragma once
// plavun-cli's messages in the user's language (process/Messages.h): English in the
// source, each marked for the catalogue where it is written (xgettext's keywords: _
// for a message translated there, N_ (core/Message.h) for one translated later, P_ for
// one with plural forms), with its variable parts as %1..%9 so that a translation may
// order them as its language does. The libraries' messages come in English, marked
// with N_, and are translated here.

#include "core/Message.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

// A text in the user's language, here.
#define _(text) ::plavun::cli::Translated(text)
// The form for `n` of a text with a singular and a plural.
#define P_(singular, plural, n) ::plavun::cli::TranslatedPlural(singular, plural, n)

namespace plavun::cli {

// The text of a marked message (a NUL-terminated literal) in the user's language.
std::string_view Translated(std::string_view message);
std::string_view TranslatedPlural(const char* singular, const char* plural, std::size_t n);

// `text` with each "%1".."%9" replaced by the argument of that number ("%%" is '%').
std::string Format(std::string_view text, std::initializer_list<std::string_view> args);

} // namespace plavun::cli
