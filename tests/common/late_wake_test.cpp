// How late the timer wakes, learnt from its own wakes: held just above what most wakes come late
// by, barely moved by one slow wake, never more than its limit.
#include "backends/common/late_wake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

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
        const std::int64_t early = 50'000'000 - EarlyWakeNs(late, 50'000'000);
        EXPECT_GE(early, timer.LateNs - LateWakeStepDownNs) << timer.LateNs;
        EXPECT_LE(early, timer.LateNs + LateWakeStepUpNs) << timer.LateNs;
    }
}

TEST(LateWakeTest, AsksToBeWokenTheEstimateBeforeTheDeadline) {
    const struct {
        std::int64_t EstimateNs;
        std::int64_t DeadlineNs;
        std::int64_t AskNs;
    } cases[] = {
        {850'000, 10'000'000, 9'150'000},
        {0, 7, 7},                          // an exact timer waits to the deadline
        {3'000'000, 2'000'000, -1'000'000}, // a deadline nearer than the estimate: no sleep at all
    };
    for (const auto& c : cases) {
        LateWake late;
        late.LateNs = c.EstimateNs;
        EXPECT_EQ(EarlyWakeNs(late, c.DeadlineNs), c.AskNs) << c.EstimateNs << " before " << c.DeadlineNs;
    }
    EXPECT_EQ(EarlyWakeNs(LateWake{}, 50'000'000), 49'000'000) << "a fresh estimate";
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

TEST(LateWakeTest, AWholeMillisecondTimerIsAskedForTheWholeMillisecondsBeforeTheEarlyWake) {
    const struct {
        std::int64_t EstimateNs;
        std::int64_t NowNs;
        std::int64_t DeadlineNs;
        int Ms;
    } cases[] = {
        {0, 0, 10'000'000, 10},               // an exact timer sleeps the whole pause
        {1'000'000, 0, 10'000'000, 9},        // a millisecond late: exactly one less
        {1'000'001, 0, 10'000'000, 8},        // a nanosecond more: two less
        {1'000'000, 100'000, 10'000'000, 8},  // the frame's work came first
        {600'000, 0, 10'000'000, 9},          // 0.6 ms late: 9, and 0.4 ms awake after
        {300'000, 0, 10'000'000, 8},          // 0.3 ms late: 8, then a second wake fills 0.7 ms
        {300'000, 8'300'000, 10'000'000, 1},  // that second wake, of one millisecond
        {500'000, 0, 10'000'000, 8},          // the fraction exactly holds another wake
        {500'001, 0, 10'000'000, 9},          // a nanosecond short of it
        {300'000, 9'000'000, 10'000'000, 0},  // under a millisecond left: awake
        {300'000, 9'700'000, 10'000'000, 0},  // exactly at the early wake
        {300'000, 11'000'000, 10'000'000, 0}, // past the deadline
        {LateWakeMostNs, 0, 10'000'000, 7},
    };
    for (const auto& c : cases) {
        LateWake late;
        late.LateNs = c.EstimateNs;
        EXPECT_EQ(WholeMsToSleep(late, c.NowNs, c.DeadlineNs), c.Ms)
            << c.EstimateNs << " late, " << c.NowNs << " to " << c.DeadlineNs;
    }
}

// A browser's timer over a pause of 10 ms: each sleep wakes its whole milliseconds plus the
// timer's lateness; the pause ends on time and is awake only for what no wake could fill.
TEST(LateWakeTest, AWholeMillisecondTimersPauseEndsOnTimeAwakeLittle) {
    const struct {
        std::int64_t TimerLateNs;
        std::int64_t MostAwakeNs;
    } timers[] = {{300'000, 400'000}, {1'000'000, 50'000}, {1'300'000, 700'000}, {0, 50'000}};
    for (const auto& timer : timers) {
        LateWake late;
        std::int64_t now = 0;
        std::int64_t awake = 0;
        for (int pause = 0; pause < 300; ++pause) {
            const std::int64_t deadline = now + 10'000'000;
            awake = 0;
            while (now < deadline) {
                const int ms = WholeMsToSleep(late, now, deadline);
                if (ms == 0) {
                    awake += 10'000; // a bare turn of the browser's loop
                    now += 10'000;
                    continue;
                }
                const std::int64_t asked = now + ms * 1'000'000;
                now = asked + timer.TimerLateNs;
                NoteWake(late, asked, now);
            }
            // Once the lateness is learnt.
            if (pause >= 100) {
                EXPECT_LE(now - deadline, 10'000) << timer.TimerLateNs << " late, pause " << pause;
            }
            now += 70'000; // the frame's work
        }
        EXPECT_LE(awake, timer.MostAwakeNs) << timer.TimerLateNs;
    }
}

// On a clock of whole milliseconds: all but the deadline's last step is slept, less the whole
// steps wakes were seen to come late by.
TEST(LateWakeTest, OnAWholeMillisecondClockTheLastStepBeforeTheDeadlineIsWaitedAwake) {
    constexpr std::int64_t Step = 1'000'000;
    const struct {
        std::int64_t EstimateNs;
        std::int64_t NowNs;
        int Ms;
    } cases[] = {
        {0, 0, 9},         // the step before the deadline's is the last one awake
        {999'999, 0, 9},   // lateness under a step is not seen
        {1'000'000, 0, 8}, // a step late: one less
        {2'300'000, 0, 7}, // over two steps late: two less
        {0, 8'000'000, 1},
        {0, 9'000'000, 0}, // the last step: awake
        {1'000'000, 9'000'000, 0},
        {0, 10'000'000, 0}, // at the deadline
        {0, 12'000'000, 0}, // past it
        {LateWakeMostNs, 0, 6},
    };
    for (const auto& c : cases) {
        LateWake late;
        late.LateNs = c.EstimateNs;
        EXPECT_EQ(WholeMsToSleep(late, c.NowNs, 10'000'000, Step), c.Ms)
            << c.EstimateNs << " late, at " << c.NowNs;
    }
}

// A clock of whole steps reads a wake a step late whenever the time was late in its step: only a
// wake read later still counts as late, and on a finer clock every late wake counts.
TEST(LateWakeTest, AWholeMillisecondClockCountsAWakeLateOnlyPastTheNextStep) {
    const struct {
        std::int64_t StepNs;
        std::int64_t ReadLateNs;
        bool Learnt;
    } cases[] = {
        {1'000'000, 1'000'000, false},
        {1'000'000, 2'000'000, true},
        {0, 1'000'000, true},
        {100'000, 300'000, true},
    };
    for (const auto& c : cases) {
        LateWake late;
        late.LateNs = 0;
        for (int i = 0; i < 100; ++i)
            NoteWholeMsWake(late, std::int64_t{i} * 10'000'000, std::int64_t{i} * 10'000'000 + c.ReadLateNs,
                            c.StepNs);
        EXPECT_EQ(late.LateNs > 0, c.Learnt) << c.StepNs << " step, read " << c.ReadLateNs << " late";
    }
}

// A browser whose clock and timer both keep whole milliseconds: the clock reads the time's
// millisecond, and each sleep wakes its milliseconds plus the timer's lateness, which the clock
// cannot see. The pause ends as the clock reaches the deadline, never before, in nine pauses in
// ten at least (the estimate's own share of late wakes), and is awake at most for the last
// millisecond's rest, however late the timer.
TEST(LateWakeTest, OnAWholeMillisecondClockThePauseEndsInTheDeadlinesStepAwakeLittle) {
    constexpr std::int64_t Step = 1'000'000;
    const struct {
        std::int64_t TimerLateNs;
        std::int64_t MostAwakeNs;
    } timers[] = {
        {400'000, 550'000}, {0, 950'000}, {950'000, Step - 1}, {1'300'000, Step - 1}, {2'500'000, Step - 1}};
    for (const auto& timer : timers) {
        LateWake late;
        std::int64_t time = 0; // the true time, which the clock reads to its step
        const auto clock = [&time] { return time / Step * Step; };
        std::int64_t mostAwake = 0;
        int stepLate = 0;
        for (int pause = 0; pause < 300; ++pause) {
            const std::int64_t deadline = clock() + 10'000'000;
            std::int64_t awake = 0;
            while (clock() < deadline) {
                const std::int64_t now = clock();
                const int ms = WholeMsToSleep(late, now, deadline, Step);
                if (ms == 0) {
                    awake += 10'000; // a bare turn of the browser's loop
                    time += 10'000;
                    continue;
                }
                time += ms * Step + timer.TimerLateNs;
                NoteWholeMsWake(late, now + ms * Step, clock(), Step);
            }
            // Once the lateness is learnt.
            if (pause >= 100) {
                EXPECT_LE(clock(), deadline + Step) << timer.TimerLateNs << " late, pause " << pause;
                if (clock() > deadline) ++stepLate;
                mostAwake = std::max(mostAwake, awake);
            }
            time += 70'000; // the frame's work
        }
        EXPECT_LE(stepLate, 20) << timer.TimerLateNs;
        EXPECT_LE(mostAwake, timer.MostAwakeNs) << timer.TimerLateNs;
    }
}

// A wait on a timer of fine steps, driven by a fake clock: it sleeps to the learnt early wake and
// waits out only the short rest awake, ending on time; a rest too short to sleep is never slept.
TEST(LateWakeTest, APlannedWaitSleepsToTheEarlyWakeAndEndsOnTimeAwakeLittle) {
    const struct {
        std::int64_t EstimateNs;
        std::int64_t NowNs;
        WakePlan Plan;
    } cases[] = {
        {850'000, 0, {true, 9'150'000}},
        {0, 0, {true, 10'000'000}},                                // an exact timer sleeps to the deadline
        {850'000, 9'150'000 - ShortestSleepNs, {true, 9'150'000}}, // just long enough to sleep
        {850'000, 9'150'000 - ShortestSleepNs + 1, {false, 10'000'000}}, // a nanosecond short of it
        {850'000, 9'500'000, {false, 10'000'000}},                       // past the early wake: awake
        {850'000, 11'000'000, {false, 10'000'000}},                      // past the deadline
    };
    for (const auto& c : cases) {
        LateWake late;
        late.LateNs = c.EstimateNs;
        const WakePlan plan = PlanWake(late, c.NowNs, 10'000'000);
        EXPECT_EQ(plan.Sleep, c.Plan.Sleep) << c.EstimateNs << " late, at " << c.NowNs;
        EXPECT_EQ(plan.AskNs, c.Plan.AskNs) << c.EstimateNs << " late, at " << c.NowNs;
    }

    // Timers that wake 0.85 ms (a loaded emulated system) or 0.1 ms late, over pauses of 10 ms.
    for (const std::int64_t timerLateNs : {850'000, 100'000}) {
        LateWake late;
        std::int64_t now = 0;
        std::int64_t awake = 0;
        int sleeps = 0;
        for (int pause = 0; pause < 300; ++pause) {
            const std::int64_t deadline = now + 10'000'000;
            awake = 0;
            sleeps = 0;
            while (now < deadline) {
                const WakePlan plan = PlanWake(late, now, deadline);
                if (!plan.Sleep) {
                    awake += 1'000; // one read of the clock
                    now += 1'000;
                    continue;
                }
                ++sleeps;
                now = plan.AskNs + timerLateNs;
                NoteWake(late, plan.AskNs, now);
            }
            if (pause >= 100) {
                EXPECT_LE(now - deadline, 1'000) << timerLateNs << " late, pause " << pause;
            }
            now += 500'000; // the frame's work
        }
        EXPECT_EQ(sleeps, 1) << timerLateNs << ": one sleep a pause";
        EXPECT_LE(awake, LateWakeStepDownNs + ShortestSleepNs) << timerLateNs;
    }
}

// Two ways to sleep, each waking as late as its system makes it: each is tried in turn, the timer
// first, and then the one whose wakes come less late is kept.
TEST(LateWakeTest, OfTwoWaysToSleepTheLessLateIsKeptAfterBothAreTried) {
    const struct {
        const char* What;
        std::int64_t TimerLateNs;
        std::int64_t SleepLateNs;
        WaitKind Kept;
    } systems[] = {
        {"a timer called fine that wakes most of a millisecond late", 900'000, 80'000, PlainSleep},
        {"a fine timer and a sleep of the system's tick", 100'000, 1'500'000, TimerWait},
        {"both as late", 300'000, 300'000, TimerWait},
    };
    for (const auto& system : systems) {
        TwoWaits waits;
        std::vector<WaitKind> used;
        std::int64_t now = 0;
        for (int wake = 0; wake < 4 * TrialWakes; ++wake) {
            const WaitKind kind = WaitToUse(waits);
            used.push_back(kind);
            const WakePlan plan = PlanWake(waits.Late[kind], now, now + 10'000'000);
            now = plan.AskNs + (kind == TimerWait ? system.TimerLateNs : system.SleepLateNs);
            NoteWaitWake(waits, kind, plan.AskNs, now);
            if (wake + 1 == 2 * TrialWakes) {
                // Both trials over: each way is known as late as it is, from a first guess of a
                // millisecond, within the larger steps of a trial.
                EXPECT_LE(waits.Late[TimerWait].LateNs,
                          system.TimerLateNs + TrialStepFactor * LateWakeStepUpNs)
                    << system.What;
                EXPECT_LE(waits.Late[PlainSleep].LateNs,
                          system.SleepLateNs + TrialStepFactor * LateWakeStepUpNs)
                    << system.What;
            }
        }
        // Kept, the estimate of the way in use settles within a plain step of its lateness.
        const std::int64_t keptLateNs = system.Kept == TimerWait ? system.TimerLateNs : system.SleepLateNs;
        EXPECT_LE(waits.Late[system.Kept].LateNs, keptLateNs + LateWakeStepUpNs) << system.What;
        EXPECT_GE(waits.Late[system.Kept].LateNs, keptLateNs - LateWakeStepDownNs) << system.What;
        EXPECT_EQ(std::count(used.begin(), used.begin() + TrialWakes, TimerWait), TrialWakes) << system.What;
        EXPECT_EQ(std::count(used.begin() + TrialWakes, used.begin() + 2 * TrialWakes, PlainSleep),
                  TrialWakes)
            << system.What;
        EXPECT_EQ(std::count(used.begin() + 2 * TrialWakes, used.end(), system.Kept), 2 * TrialWakes)
            << system.What;
    }
}

} // namespace
