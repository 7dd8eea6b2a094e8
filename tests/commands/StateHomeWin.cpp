// The rename runs these tests make keep their journal key, as the programs do, in the
// user's state folder: here one of the test program's own (LOCALAPPDATA), removed when
// the tests end, so that no test writes into the user's profile.

#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

class StateHome : public testing::Environment {
public:
    void SetUp() override {
        home_ = std::make_unique<plavun::test::TempTree>();
        _wputenv_s(L"LOCALAPPDATA", plavun::test::FsPath(home_->Root()).wstring().c_str());
    }
    void TearDown() override { home_.reset(); }

private:
    std::unique_ptr<plavun::test::TempTree> home_;
};

const testing::Environment* const kStateHome = testing::AddGlobalTestEnvironment(new StateHome);

} // namespace
