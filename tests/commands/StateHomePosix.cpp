// The rename runs these tests make keep their journal key, as the programs do, in the
// user's state folder: here one of the test program's own (XDG_STATE_HOME), removed when
// the tests end, so that no test writes into the user's home.

#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

class StateHome : public testing::Environment {
public:
    void SetUp() override {
        home_ = std::make_unique<plavun::test::TempTree>();
        setenv("XDG_STATE_HOME", home_->Root().c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_STATE_HOME");
        home_.reset();
    }

private:
    std::unique_ptr<plavun::test::TempTree> home_;
};

const testing::Environment* const kStateHome = testing::AddGlobalTestEnvironment(new StateHome);

} // namespace
