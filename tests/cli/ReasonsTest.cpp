// Why something failed, in Slovak: every error value the program carries has words of
// its own or is told as unknown with its number, never in the C library's English.

#include "cli/Reasons.h"
#include "core/SystemError.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace plavun::cli {
namespace {

TEST(CliReasons, EveryErrorIsToldInSlovak) {
    EXPECT_EQ(Reason(EEXIST), "cieľ už existuje");
    EXPECT_EQ(Reason(ENOSYS), "súborový systém alebo systém túto operáciu nepodporuje");
    EXPECT_EQ(Reason(EILSEQ),
              "názov nie je platný text (bajty mimo UTF-8 alebo osamotená náhradná jednotka "
              "UTF-16)");
    // A name or path the system refuses as written: said in words, not as EINVAL's guess.
    EXPECT_EQ(Reason(kBadNameError),
              "takýto názov alebo cestu systém neprijme (zástupný znak * či ?, alebo znak či "
              "tvar, ktorý Windows v názve nedovolí)");
    // A code of the system's own, and an errno value without words of its own.
    EXPECT_EQ(Reason(SystemError(1392)), "neznáma systémová chyba č. 1392");
    EXPECT_EQ(Reason(4000), "neznáma chyba č. 4000");
}

// Where an errno value is due (the journal, --json), the nearest one.
TEST(CliReasons, TheNearestErrnoStandsForTheOthers) {
    EXPECT_EQ(ErrnoOf(kBadNameError), EINVAL);
    EXPECT_EQ(ErrnoOf(SystemError(1392)), EIO);
    EXPECT_EQ(ErrnoOf(EEXIST), EEXIST);
    EXPECT_EQ(SystemErrorCode(SystemError(1392)), 1392u);
}

} // namespace
} // namespace plavun::cli
