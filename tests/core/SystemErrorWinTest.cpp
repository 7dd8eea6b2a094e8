// The failures of system calls on Windows: errno values, and Win32 error codes given
// the errno value that means the same, with the system's text.

#include "core/SystemError.h"
#include "win32/Errors.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace plavun {
namespace {

TEST(SystemError, CarriesTheErrnoAndAText) {
    const Failure failure = ErrnoFailure(EEXIST);
    EXPECT_EQ(failure.Code, EEXIST);
    EXPECT_FALSE(failure.Reason.empty());
    EXPECT_EQ(Win32Failure(183 /* ERROR_ALREADY_EXISTS */).Code, EEXIST);
    EXPECT_EQ(Win32Failure(5 /* ERROR_ACCESS_DENIED */).Code, EACCES);
    EXPECT_FALSE(Win32Failure(2 /* ERROR_FILE_NOT_FOUND */).Reason.empty());
}

} // namespace
} // namespace plavun
