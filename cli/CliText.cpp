#include "cli/CliText.h"

#include "cli/OptionTable.h"
#include "cli/Reasons.h"
#include "commands/Commands.h"
#include "core/Paths.h"
#include "rename/Journal.h"
#include "translit/HostNames.h"
#include "translit/WindowsNames.h"

namespace plavun::cli {

#ifndef PLAVUN_VERSION
#error "PLAVUN_VERSION must name the project version"
#endif

namespace {

// What the help says differently on Windows: where journals go, what a console shows
// and how a run is interrupted.
constexpr const char* kJournalPlace = paths::kWindows
                                          ? R"(%LOCALAPPDATA%\plavun\)"
                                          : "$XDG_STATE_HOME/plavun/ (~/.local/state/plavun/)";
constexpr const char* kTerminal = paths::kWindows ? "V konzole" : "Na termináli";
constexpr const char* kStopped = paths::kWindows
                                     ? "130 alebo 149 po prerušení (Ctrl+C, Ctrl+Break) po"
                                     : "130 alebo 143 po prerušení (SIGINT, SIGTERM) po";

} // namespace

std::string DefaultJournalPlace() {
    return kJournalPlace;
}

// The options the help's closing paragraphs name.
constexpr OptionRef kTrailerRefs[] = {ShortOf(OptionId::Null), LongOf(OptionId::Json),
                                      LongOf(OptionId::FromList), LongOf(OptionId::DryRun)};

std::string HelpText() {
    const std::string program(kProgramName);
    return "Použitie: " + program + " [" + std::string(OptionsWord()) + "] " +
           std::string(OperandWord()) + R"(

Vypíše súbory a adresáre v ADRESÁRI, ktorých celá cesta obsahuje diakritiku, jednu
cestu na riadok, a na požiadanie ich premenuje na názvy bez diakritiky. Existujúci
súbor alebo adresár sa nikdy neprepíše.

)" + OptionsHelp() +
           kTerminal +
           ExpandHelp(Translated(N_(
                          R"( sú názvy v zobrazovanom tvare (riadiace znaky ako ‹U+001B›), aj s %1,
do rúry presné bajty; %2 má vždy presné názvy, riadiace a neviditeľné znaky ako
\uXXXX. %3 berie najviac 64 MiB a cesty najviac
4095 bajtov.

Návratový kód: 0, ak sa urobilo všetko požadované; 1, ak niektoré premenovanie
zlyhalo (pri %4: zlyhalo by), cesta zo SÚBORU nie je medzi nájdenými alebo
sa adresár či položka nedali prečítať; 2 pri chybnom príkazovom riadku,
neexistujúcom adresári alebo súbore namiesto adresára, neznámom kódovaní, príliš
veľkom zozname či denníku, chybnom denníku, nedostatku pamäte alebo chybe zápisu;
)")),
                      kTrailerRefs) +
           kStopped + R"(
dokončení rozrobeného premenovania.

Podrobnosti v manuálovej stránke plavun-cli(1).
)";
}

std::string VersionText() {
    return std::string(kProgramName) + " " PLAVUN_VERSION "\n";
}

std::string UsageError(std::string_view message) {
    return std::string(kProgramName) + ": " + std::string(message) + "\nSkúste „" +
           std::string(kProgramName) + " " + Spelled(OptionId::Help) + "“.\n";
}

std::string NotListedMessage(std::string_view path, const translit::LegacyCharset& charset) {
    return std::string(kProgramName) +
           ": cesta nie je medzi nájdenými položkami: " + translit::DisplayUtf8(path, charset) +
           "\n";
}

std::string ListTooLargeMessage(std::string_view file, std::size_t limit) {
    return std::string(kProgramName) + ": zoznam " + translit::DisplayUtf8(file) +
           " je väčší ako " + std::to_string(limit >> 20) + " MiB; nič sa nepremenovalo\n";
}

std::string ListPathTooLongMessage(std::string_view file, std::size_t entry, std::size_t longest) {
    return std::string(kProgramName) + ": zoznam " + translit::DisplayUtf8(file) + ", cesta č. " +
           std::to_string(entry) + " je dlhšia ako " + std::to_string(longest) +
           " bajtov; nič sa nepremenovalo\n";
}

std::string ListNotTextMessage(std::string_view file, std::size_t entry) {
    return std::string(kProgramName) + ": zoznam " + translit::DisplayUtf8(file) + ", riadok " +
           std::to_string(entry) +
           " nie je platný text UTF-16 (osamotená náhradná jednotka alebo neúplný znak); nič "
           "sa nepremenovalo\n";
}

std::string NoSuchDirectoryMessage(std::string_view path, const translit::LegacyCharset& charset) {
    return std::string(kProgramName) + ": adresár " + translit::DisplayUtf8(path, charset) +
           " neexistuje\n";
}

std::string NotADirectoryMessage(std::string_view path, const translit::LegacyCharset& charset) {
    return std::string(kProgramName) + ": " + translit::DisplayUtf8(path, charset) +
           " nie je adresár\n";
}

std::string DirectoryFailedMessage(std::string_view path, int error,
                                   const translit::LegacyCharset& charset) {
    return std::string(kProgramName) + ": nemôžem otvoriť adresár " +
           translit::DisplayUtf8(path, charset) + ": " + SlovakReason(error) + "\n";
}

std::string UnreadableDirectoryMessage(std::string_view path, int error,
                                       const translit::LegacyCharset& charset) {
    return std::string(kProgramName) + ": nemôžem čítať adresár " +
           translit::DisplayUtf8(path, charset) + ": " + SlovakReason(error) + "\n";
}

std::string UnexaminedEntryMessage(std::string_view path, int error,
                                   const translit::LegacyCharset& charset) {
    return std::string(kProgramName) + ": nemôžem zistiť, čo je " +
           translit::DisplayUtf8(path, charset) + ": " + SlovakReason(error) + "\n";
}

std::string UnknownCharsetMessage(std::string_view what) {
    return std::string(kProgramName) + ": " + std::string(what) + "\n";
}

std::string ListUnreadableMessage(std::string_view file, std::string_view reason) {
    return std::string(kProgramName) + ": nemôžem čítať zoznam " + translit::DisplayUtf8(file) +
           ": " + std::string(reason) + "\n";
}

std::string WriteFailedMessage(std::string_view reason) {
    return std::string(kProgramName) + ": chyba pri zápise výstupu: " + std::string(reason) + "\n";
}

std::string RenameFailedLine(std::string_view oldName, std::string_view newName, bool directory,
                             int error, std::string_view reason,
                             const translit::LegacyCharset& charset) {
    return std::string(kProgramName) + ": nemôžem premenovať " +
           (directory ? "adresár " : "súbor ") + translit::DisplayUtf8(oldName, charset) + " na " +
           translit::DisplayUtf8(newName, charset) + ": " + std::string(reason) + " (" +
           rename::ErrnoName(error) + ")\n";
}

std::string RenameFailedBelowLine(std::string_view oldName, std::string_view newName,
                                  bool directory, std::string_view reason,
                                  const translit::LegacyCharset& charset) {
    return std::string(kProgramName) + ": nemôžem premenovať " +
           (directory ? "adresár " : "súbor ") + translit::DisplayUtf8(oldName, charset) + " na " +
           translit::DisplayUtf8(newName, charset) + ": " + std::string(reason) + "\n";
}

std::string BelowRenamedReason(std::string_view directory, const translit::LegacyCharset& charset) {
    return "leží v adresári " + translit::DisplayUtf8(directory, charset) +
           ", ktorý sa premenoval skôr";
}

std::string FinishBelowRenamedMessage(std::size_t count) {
    const std::string n = std::to_string(count);
    const std::string entries = count == 1   ? "1 položka ležala"
                                : count <= 4 ? n + " položky ležali"
                                             : n + " položiek ležalo";
    return std::string(kProgramName) + ": " + entries +
           " v adresári, ktorý sa premenoval skôr; dokončí ich ďalší beh alebo " +
           Spelled(OptionId::ChildrenFirst) + "\n";
}

std::string RenameFailureReason(int error, std::string_view newName) {
    if constexpr (paths::kWindows) {
        // The engine refuses these before any move, in the dry run's words.
        const translit::NameFault fault = translit::WindowsNameFault(paths::LastName(newName));
        if (fault != translit::NameFault::None) {
            return std::string(translit::NameFaultText(fault));
        }
    }
    return SlovakReason(error);
}

std::string LinkWillBreakMessage(std::string_view link, std::string_view points,
                                 std::string_view entry, const translit::LegacyCharset& charset) {
    return std::string(kProgramName) + ": odkaz " + translit::DisplayUtf8(link, charset) +
           " bude ukazovať na neexistujúcu cestu " + translit::DisplayUtf8(points, charset) +
           " (jeho cieľ sa premenuje na " + translit::DisplayUtf8(entry, charset) + ")\n";
}

std::string LinkBrokenMessage(std::string_view link, std::string_view points,
                              std::string_view entry, bool there,
                              const translit::LegacyCharset& charset) {
    const std::string shown = translit::DisplayUtf8(link, charset);
    if (there) {
        return std::string(kProgramName) + ": odkaz " + shown + " ukazuje na " +
               translit::DisplayUtf8(points, charset) +
               ", nie na svoj cieľ, ktorý sa premenoval na " +
               translit::DisplayUtf8(entry, charset) + "\n";
    }
    return std::string(kProgramName) + ": odkaz " + shown + " ukazuje na neexistujúcu cestu " +
           translit::DisplayUtf8(points, charset) + " (jeho cieľ sa premenoval na " +
           translit::DisplayUtf8(entry, charset) + ")\n";
}

std::string JournalWrittenMessage(std::string_view path) {
    const std::string shown = translit::DisplayUtf8(path);
    return std::string(kProgramName) + ": denník premenovaní: " + shown +
           " (vrátiť ich: " + std::string(kProgramName) + " " + Spelled(OptionId::Undo) + " " +
           shown + ")\n";
}

std::string NoWorkingDirectoryMessage() {
    return std::string(kProgramName) +
           ": nemôžem zistiť pracovný adresár, denník by nemal úplné cesty; zadajte ADRESÁR "
           "celou cestou; nič sa nepremenovalo\n";
}

std::string JournalKeyFailedMessage(std::string_view path, std::string_view reason) {
    return std::string(kProgramName) + ": kľúč denníkov " +
           (path.empty() ? std::string("(priečinok stavu nie je známy: chýba HOME)")
                         : translit::DisplayUtf8(path)) +
           " sa nedá použiť: " + std::string(reason) +
           " (musí byť len tohto používateľa, práva 0600); nič sa nevykonalo\n";
}

std::string JournalCreateFailedMessage(std::string_view path, std::string_view reason) {
    return std::string(kProgramName) + ": nemôžem založiť denník " + translit::DisplayUtf8(path) +
           ": " + std::string(reason) +
           "; nič sa nepremenovalo (bez denníka: " + Spelled(OptionId::NoJournal) + ")\n";
}

std::string JournalWriteFailedMessage(std::string_view path, std::string_view reason) {
    return std::string(kProgramName) + ": chyba pri zápise denníka " + translit::DisplayUtf8(path) +
           ": " + std::string(reason) + "; premenovanie sa zastavilo\n";
}

std::string JournalUnreadableMessage(std::string_view file, std::string_view reason) {
    return std::string(kProgramName) + ": nemôžem čítať denník " + translit::DisplayUtf8(file) +
           ": " + std::string(reason) + "\n";
}

std::string JournalBadLineMessage(std::string_view file, std::size_t line,
                                  std::string_view problem) {
    return std::string(kProgramName) + ": " + translit::DisplayUtf8(file) + ", riadok " +
           std::to_string(line) + ": " + std::string(problem) + "; nič sa nevrátilo\n";
}

std::string JournalTooLargeMessage(std::string_view file, std::size_t limit) {
    return std::string(kProgramName) + ": denník " + translit::DisplayUtf8(file) +
           " je väčší ako " + std::to_string(limit >> 20) + " MiB; nič sa nevrátilo\n";
}

std::string PendingUndecidedMessage(std::string_view oldName, std::string_view newName,
                                    const translit::LegacyCharset& charset) {
    return std::string(kProgramName) + ": nedá sa zistiť, či sa stihlo premenovanie " +
           translit::DisplayUtf8(oldName, charset) + " na " +
           translit::DisplayUtf8(newName, charset) +
           " (obe cesty existujú alebo žiadna); ostáva, ako je\n";
}

std::string JournalUnfinishedMessage(std::string_view file) {
    return std::string(kProgramName) + ": denník " + translit::DisplayUtf8(file) +
           " nemá záznam end, jeho beh bol zabitý; vracia sa, čo sa stihlo\n";
}

std::string InterruptedMessage(std::string_view signal) {
    return std::string(kProgramName) + ": prerušené signálom " + std::string(signal) +
           "; premenovanie sa zastavilo\n";
}

std::string OutputClosedMessage() {
    return std::string(kProgramName) + ": štandardný výstup sa zavrel; premenovanie sa zastavilo\n";
}

std::string BadArgumentMessage(std::size_t index) {
    return std::string(kProgramName) + ": argument " + std::to_string(index) +
           " nie je platný text (osamotená náhradná jednotka UTF-16); nič sa nevykonalo\n";
}

std::string OutOfMemoryMessage() {
    return std::string(kProgramName) + ": nedostatok pamäte; nič ďalšie sa nevykonalo\n";
}

std::string InternalErrorMessage(std::string_view what) {
    return std::string(kProgramName) + ": " + std::string(what) + "\n";
}

} // namespace plavun::cli
