#include "cli/Reasons.h"

#include "core/SystemError.h"

#include <cerrno>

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
    {ENXIO, "zariadenie alebo adresa neexistuje"},
    {EFAULT, "chybná adresa"},
    {ENOSYS, "súborový systém alebo systém túto operáciu nepodporuje"},
#if defined(EOPNOTSUPP) && (!defined(ENOTSUP) || EOPNOTSUPP != ENOTSUP)
    {EOPNOTSUPP, "súborový systém túto operáciu nepodporuje"},
#endif
#ifdef ENOTSUP
    {ENOTSUP, "súborový systém túto operáciu nepodporuje"},
#endif
    {EILSEQ, "názov nie je platný text (bajty mimo UTF-8 alebo osamotená náhradná jednotka "
             "UTF-16)"},
#ifdef ETIMEDOUT
    {ETIMEDOUT, "čas na odpoveď vypršal (sieťový disk?)"},
#endif
#ifdef ENOTCONN
    {ENOTCONN, "spojenie so súborovým systémom sa prerušilo"},
#endif
#ifdef ENOMEDIUM
    {ENOMEDIUM, "v mechanike nie je médium"},
#endif
    {EDEADLK, "hrozilo vzájomné zablokovanie"},
    {ENOLCK, "nie je voľný zámok"},
    {ERANGE, "výsledok je mimo rozsahu"},
};

} // namespace

std::string SlovakReason(int error) {
    if (error == kBadNameError) {
        return "takýto názov alebo cestu systém neprijme (zástupný znak * či ?, alebo znak "
               "či tvar, ktorý Windows v názve nedovolí)";
    }
    if (IsSystemError(error)) {
        return "neznáma systémová chyba č. " + std::to_string(SystemErrorCode(error));
    }
    for (const ReasonText& reason : kReasons) {
        if (reason.error == error) {
            return reason.text;
        }
    }
    return "neznáma chyba č. " + std::to_string(error);
}

} // namespace plavun::cli
