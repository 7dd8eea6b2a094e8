// The failures of system calls (the Windows build has the Win32 ones too:
// SystemErrorWinTest.cpp).

#include "core/SystemError.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace plavun {
namespace {

TEST(SystemError, CarriesTheErrnoAndAText) {
    const Failure failure = ErrnoFailure(EEXIST);
    EXPECT_EQ(failure.Code, EEXIST);
    EXPECT_FALSE(failure.Reason.empty());
}

} // namespace
} // namespace plavun
