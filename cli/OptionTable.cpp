/*
 * Holds the table of the program's options and what is read from it: the setters that store a
 * value in CliOptions, the spellings and the --help text. A setter takes the options, the option's
 * spelling for use in messages and the value, and returns an empty string on success or a message
 * for the user. The rows keep their texts in English with numbered placeholders; OptionsHelp
 * translates each one first and fills it in afterwards. Other texts name an option through its id,
 * so a renamed option changes in all of them at once.
 */
#include "cli/OptionTable.h"

#include "cli/CliText.h"
#include "core/Paths.h"

#include <cstddef>

namespace plavun::cli {

std::string Quoted(std::string_view text) {
    // TRANSLATORS: quotes around a name or a value, as the language writes them.
    return Format(_("'%1'"), {text});
}

namespace {

// The setters of the table's rows.
template <bool CliOptions::*Field, bool To = true>
std::string SetFlag(CliOptions& options, std::string_view, std::string_view) {
    // To is false for the options that switch something off: --no-files sets CheckFiles to false.
    // Giving such an option twice changes nothing more.
    options.*Field = To;
    return {};
}

template <std::optional<std::string> CliOptions::*Field>
std::string SetText(CliOptions& options, std::string_view, std::string_view value) {
    // A repeated option replaces the earlier value. An empty value is stored as well and stays
    // distinct from an option that was not given.
    options.*Field = std::string(value);
    return {};
}

// The thread count of -j and --jobs: 1..kMaxThreads.
std::string SetJobs(CliOptions& options, std::string_view spelled, std::string_view value) {
    unsigned long n = 0;
    // Four characters at most keep n far from overflow and still allow leading zeros: "0008" gives
    // 8, while "00008" is refused for its length and "+4" for its sign.
    bool digits = !value.empty() && value.size() <= 4;
    for (const char c : value) {
        digits = digits && c >= '0' && c <= '9';
        // Runs for characters that are not digits too; the unsigned arithmetic then only wraps,
        // and n is not used, because digits is already false.
        n = n * 10 + static_cast<unsigned long>(c - '0');
    }
    // Checked before anything is stored, so a refused value leaves Threads as it was.
    if (!digits || n < 1 || n > kMaxThreads) {
        return Format(_("option %1 wants a number of threads from 1 to %2, not %3"),
                      {Quoted(spelled), std::to_string(kMaxThreads), Quoted(value)});
    }
    options.Threads = static_cast<unsigned>(n);
    return {};
}

// --exclude, once for each pattern: a name's pattern, which holds no separator.
std::string SetExclude(CliOptions& options, std::string_view spelled, std::string_view value) {
    if (value.empty()) {
        return Format(_("option %1 needs a name pattern, not an empty text"), {Quoted(spelled)});
    }
    for (const char c : value) {
        // The pattern is compared with one entry's name, so one with a separator is refused with a
        // message instead of being kept and matching nothing.
        if (paths::IsSeparator(c)) {
            return Format(_("option %1 takes the pattern of one name, not a path: %2"),
                          {Quoted(spelled), Quoted(value)});
        }
    }
    // Added to the earlier patterns, unlike the other options with a value, where the last one
    // given counts.
    options.Exclude.emplace_back(value);
    return {};
}

// --help wins over --version, whichever comes first.
std::string SetHelp(CliOptions& options, std::string_view, std::string_view) {
    // Set without a look at the earlier action, so --version --help ends as Help; the check in
    // SetVersion covers the opposite order.
    options.Action = CliAction::Help;
    return {};
}

std::string SetVersion(CliOptions& options, std::string_view, std::string_view) {
    if (options.Action != CliAction::Help) {
        options.Action = CliAction::Version;
    }
    return {};
}

// Suggestions for the shells' completion and not a limit: SetText stores whatever name is given
// for --legacy-charset.
constexpr std::string_view kCharsets[] = {"windows-1250", "iso-8859-2", "cp852"};

std::string SetTable(CliOptions& options, std::string_view spelled, std::string_view value) {
    // TableNamed both looks the name up and fills in options.Table, so nothing is left to store
    // after it succeeds.
    if (!translit::TableNamed(value, options.Table)) {
        std::string names;
        // The message lists the names from the same array that the completion suggests, so a new
        // table shows up in both.
        for (const std::string_view name : translit::kTableNames) {
            names += (names.empty() ? "" : ", ") + std::string(name);
        }
        return Format(_("option %1 knows the tables %2, not %3"),
                      {Quoted(spelled), names, Quoted(value)});
    }
    return {};
}

using enum OptionId;
using Section = HelpSection;

// One row for each option, in the order --help and the completions show them. Rows of one section
// have to stay together, since OptionsHelp writes a title whenever the section changes. In Help,
// %1 is the first entry of Refs, %2 the second and %0 the text that Default returns; each newline
// starts a new line in the help's right column, so the lines are kept short by hand. Default is a
// function, called only when a text is built. A row without Short has no one-letter form.
const OptionSpec kOptions[] = {
    {.Id = Recursive,
     .Long = "recursive",
     .Short = 'r',
     .Section = Section::Scan,
     .Help = N_("search the subdirectories too"),
     .Set = &SetFlag<&CliOptions::Recursive>},
    {.Id = NoFiles,
     .Long = "no-files",
     .Section = Section::Scan,
     .Help = N_("do not check the names of files"),
     .Set = &SetFlag<&CliOptions::CheckFiles, false>},
    {.Id = NoDirs,
     .Long = "no-dirs",
     .Section = Section::Scan,
     .Help = N_("do not check the names of directories"),
     .Set = &SetFlag<&CliOptions::CheckDirs, false>},
    {.Id = Jobs,
     .Long = "jobs",
     .Short = 'j',
     .Kind = ValueKind::Count,
     .Value = N_("N"),
     .Needs = N_("a number of threads"),
     .Section = Section::Scan,
     .Help = N_("N threads read directories ahead, and rename with\n"
                "%1 (1 to 256; by default the number of\n"
                "processors, at most 12 to read and 8 to rename; %2 1\n"
                "does everything on one thread)"),
     .Refs = {LongOf(ChildrenFirst), ShortOf(Jobs)},
     .Set = &SetJobs},

    {.Id = Exclude,
     .Long = "exclude",
     .Kind = ValueKind::Pattern,
     .Value = N_("PATTERN"),
     .Needs = N_("a name pattern"),
     .Section = Section::Scan,
     .Help = N_("leave out every entry whose name matches PATTERN\n"
                "(* ? [...] as in the shell), and enter no such directory;\n"
                "may be given more than once\n"
                "(%1 .git %1 node_modules)"),
     .Refs = {LongOf(Exclude)},
     .Set = &SetExclude},

    {.Id = DryRun,
     .Long = "dry-run",
     .Short = 'n',
     .Section = Section::Action,
     .Help = N_("show the plan of the renames with the new names, each\n"
                "rename that would fail marked ahead; nothing is renamed"),
     .Set = &SetFlag<&CliOptions::DryRun>},
    {.Id = Rename,
     .Long = "rename",
     .Section = Section::Action,
     .Help = N_("rename the entries found in the order of the list, as the\n"
                "program's window does (the whole path without\n"
                "diacritics); go on after a failure"),
     .Set = &SetFlag<&CliOptions::Rename>},
    {.Id = ChildrenFirst,
     .Long = "children-first",
     .Section = Section::Action,
     .Help = N_("rename each entry in its own directory only (only the\n"
                "last part of its path changes), the deepest entries\n"
                "first; the path of DIRECTORY itself does not change"),
     .Set = &SetFlag<&CliOptions::ChildrenFirst>},
    {.Id = FromList,
     .Long = "from-list",
     .Kind = ValueKind::File,
     .Value = N_("FILE"),
     .Needs = N_("a file name"),
     .Section = Section::Action,
     .Help = N_("work only on the paths listed in FILE (\"-\" is standard\n"
                "input), in the form the list prints them"),
     .Set = &SetText<&CliOptions::FromList>},
    {.Id = Undo,
     .Long = "undo",
     .Kind = ValueKind::File,
     .Value = N_("JOURNAL"),
     .Needs = N_("a file name"),
     .Section = Section::Action,
     .Help = N_("undo the renames written in JOURNAL, the last first\n"
                "(with %1 only show the plan); no DIRECTORY is given"),
     .Refs = {LongOf(DryRun)},
     .Set = &SetText<&CliOptions::Undo>},

    {.Id = Portable,
     .Long = "portable",
     .Section = Section::Names,
     .Help = N_("names that Windows, SMB, FAT and ISO 9660 take too (the\n"
                "characters \" < > : | ? * \\ as _, no spaces at the ends\n"
                "and no dots at the end, CON.txt and the like with _ after\n"
                "the device name)"),
     .Set = &SetFlag<&CliOptions::Portable>},
    {.Id = Table,
     .Long = "table",
     .Kind = ValueKind::Choice,
     .Value = N_("TABLE"),
     .Needs = N_("a table name"),
     .Section = Section::Names,
     .Help = N_("the table of the new names' letters: cp1250 (the\n"
                "default, the window's: Polish L with stroke as a space),\n"
                "ascii (each letter as its base letters: Lodz, sharp s as\n"
                "ss), de (German umlauts as ae, oe, ue, sharp s as ss,\n"
                "otherwise as ascii)"),
     .Set = &SetTable,
     .Suggestions = translit::kTableNames},
    {.Id = LegacyCharset,
     .Long = "legacy-charset",
     .Kind = ValueKind::Charset,
     .Value = N_("CHARSET"),
     .Needs = N_("the name of a code page"),
     .Section = Section::Names,
     .Help = N_("the code page of names that are not UTF-8: windows-1250\n"
                "(the default), iso-8859-2, cp852, ..."),
     .Set = &SetText<&CliOptions::LegacyCharset>,
     .Suggestions = kCharsets},

    {.Id = Journal,
     .Long = "journal",
     .Kind = ValueKind::File,
     .Value = N_("FILE"),
     .Needs = N_("a file name"),
     .Section = Section::Journal,
     .Help = N_("write the journal to FILE (it must not exist); otherwise\n"
                "to %0"),
     .Default = &DefaultJournalPlace,
     .Set = &SetText<&CliOptions::Journal>},
    {.Id = NoJournal,
     .Long = "no-journal",
     .Section = Section::Journal,
     .Help = N_("write no journal"),
     .Set = &SetFlag<&CliOptions::NoJournal>},
    {.Id = ForeignJournal,
     .Long = "foreign-journal",
     .Section = Section::Journal,
     .Help = N_("with %1: the journal was written by Plavun of another\n"
                "user or computer, and I undo it knowingly (its origin is\n"
                "not checked, everything else is)"),
     .Refs = {LongOf(Undo)},
     .Set = &SetFlag<&CliOptions::ForeignJournal>},

    {.Id = Null,
     .Long = "null",
     .Short = '0',
     .Section = Section::Output,
     .Help = N_("end the paths with NUL instead of a newline (also in the\n"
                "FILE of %1)"),
     .Refs = {LongOf(FromList)},
     .Set = &SetFlag<&CliOptions::Null>},
    {.Id = Json,
     .Long = "json",
     .Section = Section::Output,
     .Help = N_("JSON lines with the fields old, new, kind and result\n"
                "(always ended by a newline, with %1 too; a plan has\n"
                "\"plan\":true as well)"),
     .Refs = {ShortOf(Null)},
     .Set = &SetFlag<&CliOptions::Json>},
    {.Id = Help,
     .Long = "help",
     .Short = 'h',
     .Section = Section::Output,
     .Help = N_("show this help and exit"),
     .Set = &SetHelp},
    {.Id = Version,
     .Long = "version",
     .Short = 'V',
     .Section = Section::Output,
     .Help = N_("show the version and exit"),
     .Set = &SetVersion},
};

// Where the help text starts after the option's names.
constexpr std::size_t kHelpColumn = 25;

// The width of UTF-8 text on a terminal, one column a character.
std::size_t Columns(std::string_view text) {
    std::size_t columns = 0;
    for (const char c : text) {
        // Bytes of the form 10xxxxxx continue a character and are not counted: "ž" is C5 BE, where
        // C5 adds one and BE adds none.
        columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return columns;
}

} // namespace

std::span<const OptionSpec> OptionTable() {
    // The span points to a static array, so it and the rows' references stay valid for as long as
    // the program runs.
    return kOptions;
}

std::string_view SectionTitle(HelpSection section) {
    // There is no default label, so a compiler can warn when a new section has no title. Output
    // leaves the switch and shares the final return, which gives every path a value.
    switch (section) {
    case HelpSection::Scan:
        return Translated(N_("What to search:"));
    case HelpSection::Action:
        return Translated(
            N_("What to do (without these options the paths found are only listed):"));
    case HelpSection::Names:
        return Translated(N_("New names:"));
    case HelpSection::Journal:
        return Translated(N_("Journal (each rename is written down, so that it can be undone):"));
    case HelpSection::Output:
        break;
    }
    return Translated(N_("Output:"));
}

std::string_view OptionsWord() {
    return Translated(kOptionsWord);
}

std::string_view OperandWord() {
    return Translated(kOperandWord);
}

const OptionSpec& Option(OptionId id) {
    // A plain search through the rows, short enough that no index by id is kept; the rows
    // therefore need not follow the order of OptionId.
    for (const OptionSpec& option : kOptions) {
        if (option.Id == id) {
            return option;
        }
    }
    return kOptions[0]; // every id has its row (a test walks them)
}

std::string LongSpelling(const OptionSpec& option) {
    return "--" + std::string(option.Long);
}

std::string ShortSpelling(const OptionSpec& option) {
    // The braces matter: they make a string of these two characters, while parentheses would ask
    // for '-' (45) copies of the letter. An option without a short form gives an empty string.
    return option.Short == '\0' ? std::string() : std::string{'-', option.Short};
}

std::string Spelled(OptionId id) {
    return LongSpelling(Option(id));
}

// Reads the text once from left to right and does not scan what it puts in, so a % inside the
// fallback, such as one in a path, stays as it is.
std::string ExpandHelp(std::string_view text, std::span<const OptionRef> refs,
                       std::string_view fallback) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The '\0' stands in for the character after the last one, so a % at the very end is
        // copied as it is.
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        // A % before anything but a digit or another % is an ordinary character; the one after it
        // is handled by the next round.
        if (text[i] != '%' || !(next == '%' || (next >= '0' && next <= '9'))) {
            out.push_back(text[i]);
            continue;
        }
        // Steps over the character after the %, which would otherwise be copied as text.
        ++i;
        if (next == '%') {
            out.push_back('%');
        } else if (next == '0') {
            // Empty when the option has no Default, so %0 then leaves nothing behind.
            out += fallback;
        } else if (const auto n = static_cast<std::size_t>(next - '1'); n < refs.size()) {
            // In the help of --jobs, "%2 1" gives n = 1, the second reference, and becomes "-j 1".
            // A number past the end of refs writes nothing.
            const OptionRef& ref = refs[n];
            if (ref.Spelling == OptionRef::Form::Short) {
                out += ShortSpelling(Option(ref.Id));
            } else if (ref.Spelling == OptionRef::Form::Long) {
                out += LongSpelling(Option(ref.Id));
            }
        }
    }
    return out;
}

std::string OptionsHelp() {
    std::string out;
    bool first = true;
    HelpSection section{};
    for (const OptionSpec& option : kOptions) {
        // The flag is needed for the first row: the value that section starts with may equal that
        // row's section, and the title would then be left out.
        if (first || option.Section != section) {
            if (!first) {
                out += "\n";
            }
            first = false;
            section = option.Section;
            out += std::string(SectionTitle(section)) + "\n";
        }
        // Both forms take six columns, so the long names line up whether or not there is a short
        // one.
        std::string names = option.Short != '\0' ? "  " + ShortSpelling(option) + ", " : "      ";
        names += LongSpelling(option);
        if (!option.Value.empty()) {
            names += " " + std::string(Translated(option.Value));
        }
        // Translated before it is expanded, because the catalogue knows the text with its
        // placeholders and not with the option names in it.
        const std::string help = ExpandHelp(Translated(option.Help), option.Refs,
                                            option.Default ? option.Default() : std::string());
        std::string_view rest = help;
        // Counted in characters and not bytes, since a translated value word may hold letters of
        // several bytes.
        const std::size_t width = Columns(names);
        // At least two spaces have to part the names from the help. "      --foreign-journal" is
        // 23 columns wide and just fits; "      --legacy-charset CHARSET" is 30, so its help
        // starts on the next line.
        if (width + 2 <= kHelpColumn) {
            out += names + std::string(kHelpColumn - width, ' ');
        } else {
            out += names + "\n" + std::string(kHelpColumn, ' ');
        }
        // The first line follows the names or the padding written above; each later one gets its
        // own padding. An empty help text still goes round once and ends the line.
        for (;;) {
            const std::size_t end = rest.find('\n');
            out += rest.substr(0, end);
            out += "\n";
            if (end == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(end + 1);
            out += std::string(kHelpColumn, ' ');
        }
    }
    // The additional newline leaves an empty line after the last option.
    return out + "\n";
}

} // namespace plavun::cli
