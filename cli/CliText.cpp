#include "CliText.h"

#include "HostNames.h"

namespace plavun::cli {

#ifndef PLAVUN_VERSION
#error "PLAVUN_VERSION must name the project version"
#endif

std::string HelpText() {
    return R"(Použitie: plavun-cli [VOĽBY] ADRESÁR

Vypíše súbory a adresáre v ADRESÁRI, ktorých celá cesta obsahuje diakritiku, jednu
cestu na riadok, a na požiadanie ich premenuje na názvy bez diakritiky. Existujúci
súbor alebo adresár sa nikdy neprepíše.

Čo prehľadať:
  -r, --recursive        prehľadať aj podadresáre
      --no-files         nekontrolovať názvy súborov
      --no-dirs          nekontrolovať názvy adresárov

Čo urobiť (bez týchto volieb sa nájdené cesty len vypíšu):
  -n, --dry-run          ukázať plán premenovania s novými názvami a vopred označiť
                         každé premenovanie, ktoré by zlyhalo; nič sa nepremenuje
      --rename           premenovať nájdené položky v poradí zoznamu, ako to robí okno
                         programu (celá cesta bez diakritiky); pri chybe pokračovať
      --children-first   premenovať každú položku len v jej vlastnom adresári (mení sa
                         iba posledná časť cesty), najhlbšie položky najprv; cesta
                         samotného ADRESÁRA sa nemení
      --from-list SÚBOR  spracovať len cesty uvedené v SÚBORE („-“ je štandardný
                         vstup), v tvare, v akom ich vypisuje zoznam

Výstup:
  -0, --null             oddeľovať cesty znakom NUL namiesto nového riadka (platí aj
                         pre SÚBOR voľby --from-list)
      --json             riadky JSON s poľami old, new, kind a result (vždy
                         ukončené novým riadkom, aj s -0)
  -h, --help             zobraziť túto pomoc a skončiť
  -V, --version          zobraziť verziu a skončiť

Návratový kód: 0, ak sa urobilo všetko požadované; 1, ak niektoré premenovanie
zlyhalo (pri --dry-run: zlyhalo by) alebo cesta zo SÚBORU nie je medzi nájdenými;
2 pri chybnom príkazovom riadku alebo neexistujúcom adresári.

Podrobnosti v manuálovej stránke plavun-cli(1).
)";
}

std::string VersionText() {
    return std::string(kProgramName) + " " PLAVUN_VERSION "\n";
}

std::string UsageError(std::string_view message) {
    return std::string(kProgramName) + ": " + std::string(message) + "\nSkúste „" +
           std::string(kProgramName) + " --help“.\n";
}

std::string NotListedMessage(std::string_view path) {
    return "Cesta nie je medzi nájdenými položkami: " + DisplayUtf8(path) + "\n";
}

std::string ListUnreadableMessage(std::string_view file, std::string_view reason) {
    return std::string(kProgramName) + ": nemôžem čítať zoznam " + DisplayUtf8(file) + ": " +
           std::string(reason) + "\n";
}

std::string WriteFailedMessage(std::string_view reason) {
    return std::string(kProgramName) + ": chyba pri zápise výstupu: " + std::string(reason) + "\n";
}

std::string InternalErrorMessage(std::string_view what) {
    return std::string(kProgramName) + ": " + std::string(what) + "\n";
}

} // namespace plavun::cli
