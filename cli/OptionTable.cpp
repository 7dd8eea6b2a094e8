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
    options.*Field = To;
    return {};
}

template <std::optional<std::string> CliOptions::*Field>
std::string SetText(CliOptions& options, std::string_view, std::string_view value) {
    options.*Field = std::string(value);
    return {};
}

// The thread count of -j and --jobs: 1..kMaxThreads.
std::string SetJobs(CliOptions& options, std::string_view spelled, std::string_view value) {
    unsigned long n = 0;
    bool digits = !value.empty() && value.size() <= 4;
    for (const char c : value) {
        digits = digits && c >= '0' && c <= '9';
        n = n * 10 + static_cast<unsigned long>(c - '0');
    }
    if (!digits || n < 1 || n > kMaxThreads) {
        return "voľba " + Quoted(spelled) + " chce počet vlákien od 1 do " +
               std::to_string(kMaxThreads) + ", nie " + Quoted(value);
    }
    options.Threads = static_cast<unsigned>(n);
    return {};
}

// --exclude, once for each pattern: a name's pattern, which holds no separator.
std::string SetExclude(CliOptions& options, std::string_view spelled, std::string_view value) {
    if (value.empty()) {
        return "voľba " + Quoted(spelled) + " potrebuje vzor názvu, nie prázdny text";
    }
    for (const char c : value) {
        if (paths::IsSeparator(c)) {
            return "voľba " + Quoted(spelled) +
                   " berie vzor jedného názvu, nie cestu: " + Quoted(value);
        }
    }
    options.Exclude.emplace_back(value);
    return {};
}

// --help wins over --version, whichever comes first.
std::string SetHelp(CliOptions& options, std::string_view, std::string_view) {
    options.Action = CliAction::Help;
    return {};
}

std::string SetVersion(CliOptions& options, std::string_view, std::string_view) {
    if (options.Action != CliAction::Help) {
        options.Action = CliAction::Version;
    }
    return {};
}

constexpr std::string_view kCharsets[] = {"windows-1250", "iso-8859-2", "cp852"};

// The names of --table, in the order of its help.
constexpr std::string_view kTables[] = {"cp1250", "ascii", "de"};

std::string SetTable(CliOptions& options, std::string_view spelled, std::string_view value) {
    if (!translit::TableNamed(value, options.Table)) {
        std::string names;
        for (const std::string_view name : kTables) {
            names += (names.empty() ? "" : ", ") + std::string(name);
        }
        return "voľba " + Quoted(spelled) + " pozná tabuľky " + names + ", nie " + Quoted(value);
    }
    return {};
}

using enum OptionId;
using Section = HelpSection;

const OptionSpec kOptions[] = {
    {.Id = Recursive,
     .Long = "recursive",
     .Short = 'r',
     .Section = Section::Scan,
     .Help = N_("prehľadať aj podadresáre"),
     .Set = &SetFlag<&CliOptions::Recursive>},
    {.Id = NoFiles,
     .Long = "no-files",
     .Section = Section::Scan,
     .Help = N_("nekontrolovať názvy súborov"),
     .Set = &SetFlag<&CliOptions::CheckFiles, false>},
    {.Id = NoDirs,
     .Long = "no-dirs",
     .Section = Section::Scan,
     .Help = N_("nekontrolovať názvy adresárov"),
     .Set = &SetFlag<&CliOptions::CheckDirs, false>},
    {.Id = Jobs,
     .Long = "jobs",
     .Short = 'j',
     .Kind = ValueKind::Count,
     .Value = N_("N"),
     .Needs = N_("počet vlákien"),
     .Section = Section::Scan,
     .Help = N_("N vlákien číta adresáre vopred a premenúva s %1\n"
                "(1 až 256; predvolene počet procesorov, najviac 12 na čítanie\n"
                "a 8 na premenovanie; %2 1 robí všetko na jednom vlákne)"),
     .Refs = {LongOf(ChildrenFirst), ShortOf(Jobs)},
     .Set = &SetJobs},

    {.Id = Exclude,
     .Long = "exclude",
     .Kind = ValueKind::Pattern,
     .Value = N_("VZOR"),
     .Needs = N_("vzor názvu"),
     .Section = Section::Scan,
     .Help = N_("vynechať každú položku, ktorej názov zodpovedá VZORU\n"
                "(* ? [...] ako v shelli), a do takého adresára nevojsť;\n"
                "dá sa zadať viackrát (%1 .git %1 node_modules)"),
     .Refs = {LongOf(Exclude)},
     .Set = &SetExclude},

    {.Id = DryRun,
     .Long = "dry-run",
     .Short = 'n',
     .Section = Section::Action,
     .Help = N_("ukázať plán premenovania s novými názvami a vopred označiť\n"
                "každé premenovanie, ktoré by zlyhalo; nič sa nepremenuje"),
     .Set = &SetFlag<&CliOptions::DryRun>},
    {.Id = Rename,
     .Long = "rename",
     .Section = Section::Action,
     .Help = N_("premenovať nájdené položky v poradí zoznamu, ako to robí okno\n"
                "programu (celá cesta bez diakritiky); pri chybe pokračovať"),
     .Set = &SetFlag<&CliOptions::Rename>},
    {.Id = ChildrenFirst,
     .Long = "children-first",
     .Section = Section::Action,
     .Help = N_("premenovať každú položku len v jej vlastnom adresári (mení sa\n"
                "iba posledná časť cesty), najhlbšie položky najprv; cesta\n"
                "samotného ADRESÁRA sa nemení"),
     .Set = &SetFlag<&CliOptions::ChildrenFirst>},
    {.Id = FromList,
     .Long = "from-list",
     .Kind = ValueKind::File,
     .Value = N_("SÚBOR"),
     .Needs = N_("názov súboru"),
     .Section = Section::Action,
     .Help = N_("spracovať len cesty uvedené v SÚBORE („-“ je štandardný\n"
                "vstup), v tvare, v akom ich vypisuje zoznam"),
     .Set = &SetText<&CliOptions::FromList>},
    {.Id = Undo,
     .Long = "undo",
     .Kind = ValueKind::File,
     .Value = N_("DENNÍK"),
     .Needs = N_("názov súboru"),
     .Section = Section::Action,
     .Help = N_("vrátiť premenovania zapísané v DENNÍKU, posledné najprv\n"
                "(s %1 len ukázať plán); ADRESÁR sa nezadáva"),
     .Refs = {LongOf(DryRun)},
     .Set = &SetText<&CliOptions::Undo>},

    {.Id = Portable,
     .Long = "portable",
     .Section = Section::Names,
     .Help = N_("názvy aj pre Windows, SMB, FAT a ISO 9660 (znaky \" < > : | ?\n"
                "* \\ ako _, bez medzier na okrajoch a bodiek na konci,\n"
                "CON.txt a pod. s _ za názvom zariadenia)"),
     .Set = &SetFlag<&CliOptions::Portable>},
    {.Id = Table,
     .Long = "table",
     .Kind = ValueKind::Choice,
     .Value = N_("TABUĽKA"),
     .Needs = N_("názov tabuľky"),
     .Section = Section::Names,
     .Help = N_("tabuľka písmen nových názvov: cp1250 (predvolená,\n"
                "ako v okne: Łódź → \" odz\"), ascii (Łódź → Lodz, ß → ss,\n"
                "« → <<), de (ä → ae, ö → oe, ü → ue, ß → ss, inak ako ascii)"),
     .Set = &SetTable,
     .Suggestions = kTables},
    {.Id = LegacyCharset,
     .Long = "legacy-charset",
     .Kind = ValueKind::Charset,
     .Value = N_("KÓDOVANIE"),
     .Needs = N_("názov kódovania"),
     .Section = Section::Names,
     .Help = N_("kódovanie názvov, ktoré nie sú UTF-8: windows-1250\n"
                "(predvolené), iso-8859-2, cp852, ..."),
     .Set = &SetText<&CliOptions::LegacyCharset>,
     .Suggestions = kCharsets},

    {.Id = Journal,
     .Long = "journal",
     .Kind = ValueKind::File,
     .Value = N_("SÚBOR"),
     .Needs = N_("názov súboru"),
     .Section = Section::Journal,
     .Help = N_("zapísať denník do SÚBORU (nesmie existovať); inak ide do\n"
                "%0"),
     .Default = &DefaultJournalPlace,
     .Set = &SetText<&CliOptions::Journal>},
    {.Id = NoJournal,
     .Long = "no-journal",
     .Section = Section::Journal,
     .Help = N_("nezapisovať denník"),
     .Set = &SetFlag<&CliOptions::NoJournal>},
    {.Id = ForeignJournal,
     .Long = "foreign-journal",
     .Section = Section::Journal,
     .Help = N_("s %1: denník napísal Plavun iného používateľa alebo počítača\n"
                "a chcem ho vrátiť vedome (neoverí sa jeho pôvod, všetko ostatné áno)"),
     .Refs = {LongOf(Undo)},
     .Set = &SetFlag<&CliOptions::ForeignJournal>},

    {.Id = Null,
     .Long = "null",
     .Short = '0',
     .Section = Section::Output,
     .Help = N_("oddeľovať cesty znakom NUL namiesto nového riadka (platí aj\n"
                "pre SÚBOR voľby %1)"),
     .Refs = {LongOf(FromList)},
     .Set = &SetFlag<&CliOptions::Null>},
    {.Id = Json,
     .Long = "json",
     .Section = Section::Output,
     .Help = N_("riadky JSON s poľami old, new, kind a result (vždy\n"
                "ukončené novým riadkom, aj s %1; plán má aj \"plan\":true)"),
     .Refs = {ShortOf(Null)},
     .Set = &SetFlag<&CliOptions::Json>},
    {.Id = Help,
     .Long = "help",
     .Short = 'h',
     .Section = Section::Output,
     .Help = N_("zobraziť túto pomoc a skončiť"),
     .Set = &SetHelp},
    {.Id = Version,
     .Long = "version",
     .Short = 'V',
     .Section = Section::Output,
     .Help = N_("zobraziť verziu a skončiť"),
     .Set = &SetVersion},
};

// Where the help text starts after the option's names.
constexpr std::size_t kHelpColumn = 25;

// The width of UTF-8 text on a terminal, one column a character.
std::size_t Columns(std::string_view text) {
    std::size_t columns = 0;
    for (const char c : text) {
        columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return columns;
}

} // namespace

std::span<const OptionSpec> OptionTable() {
    return kOptions;
}

std::string_view SectionTitle(HelpSection section) {
    switch (section) {
    case HelpSection::Scan:
        return Translated(N_("Čo prehľadať:"));
    case HelpSection::Action:
        return Translated(N_("Čo urobiť (bez týchto volieb sa nájdené cesty len vypíšu):"));
    case HelpSection::Names:
        return Translated(N_("Nové názvy:"));
    case HelpSection::Journal:
        return Translated(N_("Denník (každé premenovanie sa zapíše, aby sa dalo vrátiť):"));
    case HelpSection::Output:
        break;
    }
    return Translated(N_("Výstup:"));
}

std::string_view OptionsWord() {
    return Translated(N_("VOĽBY"));
}

std::string_view OperandWord() {
    return Translated(N_("ADRESÁR"));
}

const OptionSpec& Option(OptionId id) {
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
    return option.Short == '\0' ? std::string() : std::string{'-', option.Short};
}

std::string Spelled(OptionId id) {
    return LongSpelling(Option(id));
}

std::string ExpandHelp(std::string_view text, std::span<const OptionRef> refs,
                       std::string_view fallback) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] != '%' || !(next == '%' || (next >= '0' && next <= '9'))) {
            out.push_back(text[i]);
            continue;
        }
        ++i;
        if (next == '%') {
            out.push_back('%');
        } else if (next == '0') {
            out += fallback;
        } else if (const auto n = static_cast<std::size_t>(next - '1'); n < refs.size()) {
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
        if (first || option.Section != section) {
            if (!first) {
                out += "\n";
            }
            first = false;
            section = option.Section;
            out += std::string(SectionTitle(section)) + "\n";
        }
        std::string names = option.Short != '\0' ? "  " + ShortSpelling(option) + ", " : "      ";
        names += LongSpelling(option);
        if (!option.Value.empty()) {
            names += " " + std::string(Translated(option.Value));
        }
        const std::string help = ExpandHelp(Translated(option.Help), option.Refs,
                                            option.Default ? option.Default() : std::string());
        std::string_view rest = help;
        const std::size_t width = Columns(names);
        if (width + 2 <= kHelpColumn) {
            out += names + std::string(kHelpColumn - width, ' ');
        } else {
            out += names + "\n" + std::string(kHelpColumn, ' ');
        }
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
    return out + "\n";
}

} // namespace plavun::cli
