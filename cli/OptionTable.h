#pragma once
// The options of plavun-cli, each written once: its names, what its value is, its help
// line, and what it sets. The parser (CliOptions.cpp), --help (HelpText), the manual
// page's synopsis and options (held to this table by a test) and the shell completion
// scripts (OptionDocs.h) all walk this table, and every message that names an option
// takes the name from it (Spelled), so an option is named nowhere else in the code.
//
// To add an option: an OptionId, a field of CliOptions, and one row of the table, in
// the place of its help section; then its entry in the manual page, where the test
// that holds the page to the table says.

#include "cli/CliOptions.h"
#include "cli/Messages.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace plavun::cli {

enum class OptionId {
    Recursive,
    NoFiles,
    NoDirs,
    Jobs,
    Exclude,
    DryRun,
    Rename,
    ChildrenFirst,
    FromList,
    Undo,
    Portable,
    Table,
    LegacyCharset,
    Journal,
    NoJournal,
    ForeignJournal,
    Null,
    Json,
    Help,
    Version,
};

// What an option's value is: none (a flag), or the kind of thing it names, which says
// what a missing value is called and what the shell completes in its place.
enum class ValueKind {
    None,
    File,    // a file name ("-" for standard input or output, where the option says so)
    Count,   // a number
    Charset, // a code page's name
    Choice,  // one of the row's Suggestions
    Pattern, // a shell pattern
};

// The sections of --help, in their order.
enum class HelpSection { Scan, Action, Names, Journal, Output };

// An option a help text names: its long spelling ("--dry-run") or its short one ("-n").
struct OptionRef {
    enum class Form { None, Long, Short };
    OptionId Id = OptionId::Help;
    Form Spelling = Form::None;
};
constexpr OptionRef LongOf(OptionId id) {
    return {id, OptionRef::Form::Long};
}
constexpr OptionRef ShortOf(OptionId id) {
    return {id, OptionRef::Form::Short};
}

// Applies an option to the options read so far. `spelled` is the option as the user
// wrote it ("-j" or "--jobs", for messages), `value` its value (empty for a flag).
// Returns the message for a value that is not right, empty when all is well.
using OptionSetter = std::string (*)(CliOptions& options, std::string_view spelled,
                                     std::string_view value);

struct OptionSpec {
    OptionId Id = OptionId::Help;
    std::string_view Long{}; // without the leading "--"
    char Short = '\0';       // '\0' when it has no short form
    ValueKind Kind = ValueKind::None;
    // Marked for the catalogue, as every text of the row (Translated gives them):
    std::string_view Value{}; // what --help and the manual page call the value ("FILE")
    std::string_view Needs{}; // what a missing value is called ("a file name")
    HelpSection Section = HelpSection::Output;
    // The help text, marked for the catalogue. Lines after the first continue the
    // text under it; "%1" and "%2" stand for the options in Refs, "%0" for what
    // Default gives.
    std::string_view Help{};
    std::array<OptionRef, 2> Refs{};
    std::string (*Default)() = nullptr;
    OptionSetter Set = nullptr;
    // The values the shell offers to complete (a code page's name, say); empty: the
    // kind's own completion.
    std::span<const std::string_view> Suggestions{};
};

// Every option, in the order of --help.
std::span<const OptionSpec> OptionTable();

// The title of a section of --help.
std::string_view SectionTitle(HelpSection section);

// What the usage line calls the options and the one operand, in English (marked for
// the catalogue) and in the user's language.
inline constexpr std::string_view kOptionsWord = N_("OPTIONS");
inline constexpr std::string_view kOperandWord = N_("DIRECTORY");
std::string_view OptionsWord();
std::string_view OperandWord();

const OptionSpec& Option(OptionId id);

// Quotes around a name or a value, as the user's language writes them.
std::string Quoted(std::string_view text);

// "--name" and "-x" ("" when the option has none).
std::string LongSpelling(const OptionSpec& option);
std::string ShortSpelling(const OptionSpec& option);
// The option's long spelling, for a message that names it.
std::string Spelled(OptionId id);

// A help text with its references filled in: "%1" to "%9" by `refs`, "%0" by
// `fallback`; "%%" stands for '%'.
std::string ExpandHelp(std::string_view text, std::span<const OptionRef> refs,
                       std::string_view fallback = {});

// The help lines of every option, section by section under their titles, each
// section followed by an empty line: the options part of --help.
std::string OptionsHelp();

} // namespace plavun::cli
