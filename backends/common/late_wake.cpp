/*
 * Turns observed wake times into an earlier request for the next sleep. Callers plan a sleep, then
 * report when it ended; that report moves the estimate the next plan subtracts, so an unreported
 * wake teaches nothing.
 */
#include "backends/common/late_wake.h"

#include <algorithm>

namespace {
constexpr std::int64_t NsPerMs = 1'000'000;
}

std::int64_t EarlyWakeNs(const LateWake& late, std::int64_t deadlineNs) {
    return deadlineNs - late.LateNs;
}

WakePlan PlanWake(const LateWake& late, std::int64_t nowNs, std::int64_t deadlineNs) {
    const std::int64_t askNs = EarlyWakeNs(late, deadlineNs);
    if (askNs - nowNs < ShortestSleepNs) return {false, deadlineNs};
    return {true, askNs};
}

// Only NoteWaitWake advances the trial; afterwards equal estimates choose the timer.
WaitKind WaitToUse(const TwoWaits& waits) {
    if (waits.Wakes[TimerWait] < TrialWakes) return TimerWait;
    if (waits.Wakes[PlainSleep] < TrialWakes) return PlainSleep;
    return waits.Late[PlainSleep].LateNs < waits.Late[TimerWait].LateNs ? PlainSleep : TimerWait;
}

namespace {

void Step(LateWake& late, std::int64_t askedNs, std::int64_t wokeNs, int factor) {
    const std::int64_t lateNs = wokeNs - askedNs;
    if (lateNs > late.LateNs)
        late.LateNs += factor * LateWakeStepUpNs;
    else if (lateNs < late.LateNs)
        late.LateNs -= factor * LateWakeStepDownNs;
    // Early wakes give a negative lateness; the floor of 0 keeps the request from landing past the
    // deadline.
    late.LateNs = std::clamp<std::int64_t>(late.LateNs, 0, LateWakeMostNs);
}

} // namespace

void NoteWaitWake(TwoWaits& waits, WaitKind kind, std::int64_t askedNs, std::int64_t wokeNs) {
    const bool onTrial = waits.Wakes[kind] < TrialWakes;
    Step(waits.Late[kind], askedNs, wokeNs, onTrial ? TrialStepFactor : 1);
    if (onTrial) ++waits.Wakes[kind];
}

void NoteWake(LateWake& late, std::int64_t askedNs, std::int64_t wokeNs) {
    Step(late, askedNs, wokeNs, 1);
}

int WholeMsToSleep(const LateWake& late, std::int64_t nowNs, std::int64_t deadlineNs,
                   std::int64_t clockStepNs) {
    if (clockStepNs >= NsPerMs) {
        // With 1 ms steps, 10 ms left and an estimate of 1 ms, 10 - 1 - 1 asks for 8 ms.
        const std::int64_t stepsLeft = (deadlineNs - nowNs) / clockStepNs;
        const std::int64_t stepsLate = late.LateNs / clockStepNs;
        return static_cast<int>(
            std::max<std::int64_t>(0, (stepsLeft - 1 - stepsLate) * clockStepNs / NsPerMs));
    }
    const std::int64_t sleepNs = EarlyWakeNs(late, deadlineNs) - nowNs;
    if (sleepNs <= 0) return 0;
    const std::int64_t wholeMs = sleepNs / NsPerMs;
    const std::int64_t fractionNs = sleepNs - wholeMs * NsPerMs;
    // With an estimate of 0.3 ms and 5.4 ms to sleep, 4 is asked rather than 5; waking at 4.3
    // leaves 1.1, enough for another 1 ms sleep.
    if (wholeMs >= 2 && late.LateNs > 0 && fractionNs >= late.LateNs) return static_cast<int>(wholeMs - 1);
    return static_cast<int>(wholeMs);
}

void NoteWholeMsWake(LateWake& late, std::int64_t askedNs, std::int64_t wokeNs, std::int64_t clockStepNs) {
    // Asked for 8 ms on a clock of 1 ms steps, a reading of 9 counts as no lateness.
    NoteWake(late, clockStepNs >= NsPerMs ? askedNs + clockStepNs : askedNs, wokeNs);
}
