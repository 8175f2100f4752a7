// How late the timer wakes, learnt from its own wakes: held just above what most wakes come late
// by, barely moved by one slow wake, never more than its limit.
#include "backends/common/late_wake.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Wakes that come late by lateNs each time, given to the learner count times.
void Wake(LateWake& late, std::int64_t lateNs, int count) {
    std::int64_t now = 0;
    for (int i = 0; i < count; ++i) {
        const std::int64_t asked = EarlyWakeNs(late, now + 10'000'000);
        NoteWake(late, asked, asked + lateNs);
        now += 10'000'000;
    }
}

TEST(LateWakeTest, LearnsHowLateTheTimerWakesAndAsksThatMuchEarlier) {
    const struct { std::int64_t LateNs; } timers[] = {{850'000}, {120'000}, {1'600'000}, {0}};
    for (const auto& timer : timers) {
        LateWake late;
        Wake(late, timer.LateNs, 400);
        // Held just above the lateness: the wait ends on time, and awake only a step's worth.
        EXPECT_GE(late.LateNs, timer.LateNs - LateWakeStepDownNs) << timer.LateNs;
        EXPECT_LE(late.LateNs, timer.LateNs + LateWakeStepUpNs) << timer.LateNs;
        EXPECT_EQ(EarlyWakeNs(late, 50'000'000), 50'000'000 - late.LateNs);
    }
}

TEST(LateWakeTest, OneSlowWakeBarelyMovesItAndAHugeLatenessIsNotFollowed) {
    LateWake late;
    Wake(late, 850'000, 200);
    const std::int64_t settled = late.LateNs;
    Wake(late, 20'000'000, 1); // the machine was busy once
    EXPECT_EQ(late.LateNs, settled + LateWakeStepUpNs);
    Wake(late, 850'000, 20);
    EXPECT_LE(late.LateNs, settled + LateWakeStepDownNs);

    Wake(late, 50'000'000, 1000); // a timer of the old 15.6 ms tick, or a machine overloaded for good
    EXPECT_EQ(late.LateNs, LateWakeMostNs);
    Wake(late, -200'000, 1000); // early wakes count as on time
    EXPECT_EQ(late.LateNs, 0);
}

TEST(LateWakeTest, AWakeExactlyAsLateAsTheEstimateLeavesItAlone) {
    const struct {
        std::int64_t EstimateNs;
        std::int64_t LateNs;
        std::int64_t AfterNs;
    } cases[] = {
        {850'000, 850'000, 850'000},                          // as late as expected
        {850'000, 850'001, 850'000 + LateWakeStepUpNs},       // a nanosecond later
        {850'000, 849'999, 850'000 - LateWakeStepDownNs},     // a nanosecond earlier
        {0, 0, 0},                                            // an exact timer
        {0, -1, 0},                                           // never below zero
        {LateWakeMostNs, LateWakeMostNs, LateWakeMostNs},     // at the limit
        {LateWakeMostNs, LateWakeMostNs + 1, LateWakeMostNs}, // never above it
    };
    for (const auto& c : cases) {
        LateWake late;
        late.LateNs = c.EstimateNs;
        NoteWake(late, 5'000'000, 5'000'000 + c.LateNs);
        EXPECT_EQ(late.LateNs, c.AfterNs) << c.EstimateNs << " woken " << c.LateNs << " late";
    }
}

} // namespace
