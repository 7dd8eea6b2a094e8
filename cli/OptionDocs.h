#pragma once
// What the option table gives besides the parser and --help: the manual page's
// synopsis and the heading of each option's entry (a test holds the committed page to
// them), and the shell completion scripts for bash and zsh (made at build time by
// plavun-cli-completion and installed where each shell looks for them).

#include "cli/OptionTable.h"

#include <string>

namespace plavun::cli {

// How the table's texts are read for a manual page: in the user's language
// (Translated), or as they are written, in English (AsWritten).
using TextReader = std::string_view (*)(std::string_view text);
std::string_view AsWritten(std::string_view text);

// The synopsis, as roff lines: the program, then what --help's usage line names.
std::string ManSynopsis(TextReader text = Translated);

// The line that follows .TP in the manual page's entry of an option, such as
// `.BR \-j ", " \-\-jobs " \fIN\fR"`.
std::string ManHeading(const OptionSpec& option, TextReader text = Translated);

// The completion for bash (bash-completion loads it by the program's name): every
// option after a dash, each value as its kind has it (file names, the suggested code
// pages, nothing for a number), and directories for the operand.
std::string BashCompletion();

// The completion for zsh (a #compdef function, _plavun-cli), the same as bash's, with
// each option's help text beside it, in English (the build writes it once for every
// user).
std::string ZshCompletion();

} // namespace plavun::cli
