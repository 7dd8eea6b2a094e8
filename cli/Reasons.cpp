#include "cli/Reasons.h"

#include <cerrno>
#include <cstring>

namespace plavun::cli {

namespace {

struct ReasonText {
    int error;
    const char* text;
};

constexpr ReasonText kReasons[] = {
    {EEXIST, "cieľ už existuje"},
    {ENOENT, "položka neexistuje"},
    {EACCES, "nedostatočné oprávnenia"},
    {EPERM, "operácia nie je povolená"},
    {EROFS, "súborový systém je len na čítanie"},
    {EXDEV, "cieľ je na inom súborovom systéme"},
    {ENOSPC, "na zariadení nie je miesto"},
#ifdef EDQUOT
    {EDQUOT, "prekročená kvóta disku"},
#endif
    {ENAMETOOLONG, "názov alebo cesta je pridlhá"},
    {ENOTDIR, "časť cesty nie je adresár"},
    {EISDIR, "cieľ je adresár"},
    {ENOTEMPTY, "adresár nie je prázdny"},
#ifdef ELOOP
    {ELOOP, "priveľa symbolických odkazov alebo odkaz v ceste"},
#endif
    {EBUSY, "položka sa používa"},
    {EINVAL, "neplatná operácia (adresár do seba samého?)"},
    {EIO, "chyba vstupu/výstupu"},
    {EMLINK, "priveľa odkazov"},
#ifdef ETXTBSY
    {ETXTBSY, "súbor sa práve vykonáva"},
#endif
    {ENOMEM, "nedostatok pamäte"},
    {EMFILE, "priveľa otvorených súborov"},
    {ENFILE, "priveľa otvorených súborov v systéme"},
#ifdef ESTALE
    {ESTALE, "zastaraný odkaz na súbor v sieťovom súborovom systéme"},
#endif
    {EINTR, "prerušené signálom"},
    {EPIPE, "druhý koniec rúry sa zavrel"},
    {EBADF, "chybný popisovač súboru"},
    {EFBIG, "súbor je priveľký"},
    {EAGAIN, "prostriedok je dočasne nedostupný"},
    {ENODEV, "zariadenie neexistuje"},
    {EFAULT, "chybná adresa"},
};

} // namespace

std::string SlovakReason(int error) {
    for (const ReasonText& reason : kReasons) {
        if (reason.error == error) {
            return reason.text;
        }
    }
    return std::strerror(error);
}

} // namespace plavun::cli
