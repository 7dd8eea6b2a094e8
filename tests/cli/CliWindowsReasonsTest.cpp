// Every Win32 error code has Slovak words: those the program knows of through the errno
// value they mean, a name Windows refuses in words of its own, every other one as an
// unknown system error with its number, none in English.

#include "cli/Reasons.h"
#include "core/SystemError.h"
#include "win32/Errors.h"
#include "win32/Win32.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace plavun::cli {
namespace {

TEST(CliWindowsReasons, EveryWin32ErrorHasSlovakWords) {
    // Win32's error codes run from 0 to some 16,000 (the higher ranges are other
    // facilities' and come through no file-system call).
    for (unsigned long code = 0; code < 16384; ++code) {
        const std::string reason = Reason(ErrnoFromWin32(code));
        ASSERT_FALSE(reason.starts_with("neznáma chyba č.")) << code << ": " << reason;
        if (reason.starts_with("neznáma systémová chyba č.")) {
            ASSERT_EQ(reason, "neznáma systémová chyba č. " + std::to_string(code));
        }
    }
    for (const unsigned long refused : {ERROR_INVALID_NAME, ERROR_BAD_PATHNAME}) {
        EXPECT_EQ(ErrnoFromWin32(refused), kBadNameError) << refused;
    }
    EXPECT_EQ(ErrnoFromWin32(ERROR_NOT_SUPPORTED), ENOSYS);
    EXPECT_EQ(ErrnoFromWin32(ERROR_CALL_NOT_IMPLEMENTED), ENOSYS);
    EXPECT_EQ(ErrnoFromWin32(ERROR_FILE_CORRUPT), SystemError(ERROR_FILE_CORRUPT));
    EXPECT_EQ(Reason(ErrnoFromWin32(ERROR_FILE_CORRUPT)), "neznáma systémová chyba č. 1392");
}

} // namespace
} // namespace plavun::cli
