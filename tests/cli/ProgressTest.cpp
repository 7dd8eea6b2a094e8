/*
 * These tests drive the progress line with a clock moved by hand and a string in place of the
 * terminal, so that time limits are met to the millisecond without sleeping. Each step moves the
 * clock, reports an event and compares all that was written since the string was last cleared.
 */
#include "cli/Progress.h"

#include <gtest/gtest.h>

namespace plavun::cli {
namespace {

using namespace std::chrono_literals;

// The clock and the text come before progress, so they exist when it is built and outlive it. Its
// lambdas hold this, so a rig must stay where it was made.
struct ProgressRig {
    std::chrono::steady_clock::time_point now{};
    std::string written;
    Progress progress{true, [this](std::string_view text) { written += text; },
                      [this] { return now; }};
};

TEST(Progress, ShowsNothingOnAShortRun) {
    ProgressRig rig;
    for (int i = 0; i < 1000; ++i) {
        rig.progress.Scanned();
    }
    // One millisecond short of the first draw; with no line shown, Clear has nothing to erase
    // either.
    rig.now += Progress::kFirstAfter - 1ms;
    rig.progress.Renamed();
    rig.progress.Clear();
    EXPECT_EQ(rig.written, "");
}

TEST(Progress, RedrawsInPlaceAtMostEveryInterval) {
    ProgressRig rig;
    rig.now += Progress::kFirstAfter;
    rig.progress.Scanned();
    EXPECT_EQ(rig.written, "\r\033[KPrehľadané: 1, premenované: 0, zlyhalo: 0");
    rig.written.clear();
    // Events between draws are counted though not shown: the scan at kRedrawEvery - 1ms is the
    // second, so the next draw says 3.
    rig.progress.Renamed();
    rig.progress.Failed();
    rig.now += Progress::kRedrawEvery - 1ms;
    rig.progress.Scanned();
    EXPECT_EQ(rig.written, ""); // too soon
    rig.now += 1ms;
    rig.progress.Scanned();
    EXPECT_EQ(rig.written, "\r\033[KPrehľadané: 3, premenované: 1, zlyhalo: 1");
}

TEST(Progress, ClearTakesTheLineAwayOnceAndTheNextTickBringsItBack) {
    ProgressRig rig;
    rig.now += Progress::kFirstAfter;
    rig.progress.Scanned();
    rig.written.clear();
    rig.progress.Clear();
    rig.progress.Clear();
    EXPECT_EQ(rig.written, "\r\033[K");
    rig.written.clear();
    rig.now += Progress::kRedrawEvery;
    rig.progress.Scanned();
    // The count goes on from before the clearing: 2, not 1.
    EXPECT_EQ(rig.written, "\r\033[KPrehľadané: 2, premenované: 0, zlyhalo: 0");
}

TEST(Progress, DisabledWritesNothing) {
    std::string written;
    auto now = std::chrono::steady_clock::time_point{};
    Progress progress(
        false, [&](std::string_view text) { written += text; }, [&] { return now; });
    now += 1h;
    progress.Scanned();
    progress.Clear();
    EXPECT_EQ(written, "");
}

} // namespace
} // namespace plavun::cli
