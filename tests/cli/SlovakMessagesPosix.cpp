// The tests that call plavun-cli's code in their own process get its messages as the
// program run in the Slovak locale does: that locale as the build made it, the build's
// catalogues.

#include "process/Messages.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class SlovakMessages : public testing::Environment {
public:
    void SetUp() override {
        setenv("LOCPATH", PLAVUN_TEST_LOCPATH, 1);
        setenv("LC_ALL", "sk_SK.UTF-8", 1);
        unsetenv("LANGUAGE");
        plavun::process::StartMessages("plavun-cli", PLAVUN_TEST_LOCALEDIR);
    }
};

const testing::Environment* const kSlovak = testing::AddGlobalTestEnvironment(new SlovakMessages);

} // namespace
