#pragma once
// Words for the user that a library gives without choosing their language: the English
// text, marked for the message catalogue where it is written (N_, a keyword of
// xgettext), with its variable parts as "%1".."%9" and their values kept apart. A front
// end shows it in its own language (plavun-cli looks the text up in its catalogue and
// fills in the values), so a translation may put the parts where its language does.

#include <span>
#include <string>
#include <string_view>
#include <vector>

// Marks a text for the message catalogue; the text stays as it is.
#ifndef N_
#define N_(text) text
#endif

namespace plavun {

struct Message {
    std::string_view Text{};         // English, a marked literal (so its data ends in NUL)
    std::vector<std::string> Args{}; // the values of "%1", "%2", ...
};

// `text` with each "%1".."%9" replaced by the argument of that number (by nothing when
// there is no such argument) and each "%%" by '%'.
std::string FillIn(std::string_view text, std::span<const std::string_view> args);
std::string FillIn(std::string_view text, std::span<const std::string> args);

// The message in English, its values filled in.
std::string English(const Message& message);

} // namespace plavun
