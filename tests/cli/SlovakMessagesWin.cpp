// The tests that call plavun-cli's code in their own process get its messages as the
// program run in the Slovak locale does (the tests' wine runs in it: LC_ALL).

#include "process/Messages.h"

#include <gtest/gtest.h>

namespace {

class SlovakMessages : public testing::Environment {
public:
    void SetUp() override { plavun::process::StartMessages("plavun-cli"); }
};

const testing::Environment* const kSlovak = testing::AddGlobalTestEnvironment(new SlovakMessages);

} // namespace
