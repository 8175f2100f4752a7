// How late the system's timer wakes a thread, learnt from its own wakes, so that a pause can ask
// to be woken that much earlier and end on time. Windows' high-resolution timer wakes some tenths
// of a millisecond late (about 0.85 ms under Wine); the wait then asks for the deadline less what
// most wakes came late by, and waits out the short rest awake. Times are nanoseconds of one
// monotonic clock. Plain arithmetic, for every backend whose timer wakes late.
#pragma once

#include <cstdint>

struct LateWake {
    // What most wakes come late by: about nine in ten come no later than this.
    std::int64_t LateNs = 1'000'000;
};

// The estimate moves by fixed steps, up when a wake came later than it, down when earlier. Ten
// times longer steps up than down hold it where one wake in eleven comes later, so a single slow
// wake barely moves it, while a timer that turns slower is followed within a few dozen wakes.
constexpr std::int64_t LateWakeStepUpNs = 50'000;
constexpr std::int64_t LateWakeStepDownNs = 5'000;
// A wait never asks to be woken more than this early: on a machine so loaded that wakes come
// later still, the pause stays a sleep rather than a spin.
constexpr std::int64_t LateWakeMostNs = 3'000'000;

// When to ask the timer to wake, to be awake by deadlineNs.
std::int64_t EarlyWakeNs(const LateWake& late, std::int64_t deadlineNs);

// A sleep shorter than this costs more in waking than it saves awake.
constexpr std::int64_t ShortestSleepNs = 100'000;

// What a wait does next, now at nowNs, to be awake by deadlineNs on a timer of fine steps: sleep
// until AskNs (Sleep), or, when what is left is too short to sleep, wait it out awake.
struct WakePlan {
    bool Sleep;
    std::int64_t AskNs;
};
WakePlan PlanWake(const LateWake& late, std::int64_t nowNs, std::int64_t deadlineNs);

// Of two ways to sleep (a timer that a message also wakes, and a plain sleep that nothing else
// wakes), the one whose wakes come less late. A system may offer a timer called fine whose wakes
// come most of a millisecond late while its plain sleep keeps to a tenth: each is tried for
// TrialWakes wakes, the timer first, and the less late is kept. On trial a way's estimate moves
// by TrialStepFactor times the steps, so that it comes from its first guess of a millisecond to
// a sleep that keeps to a tenth within the trial, rather than spending hundreds of pauses' ends
// awake after it.
constexpr int TrialWakes = 64;
constexpr int TrialStepFactor = 4;
struct TwoWaits {
    LateWake Late[2];
    int Wakes[2] = {0, 0};
};
enum WaitKind { TimerWait = 0, PlainSleep = 1 };

// The way to sleep next.
WaitKind WaitToUse(const TwoWaits& waits);

// Takes note of a wake of that way, asked for askedNs, that came at wokeNs.
void NoteWaitWake(TwoWaits& waits, WaitKind kind, std::int64_t askedNs, std::int64_t wokeNs);

// Takes note of a wake asked for askedNs that came at wokeNs.
void NoteWake(LateWake& late, std::int64_t askedNs, std::int64_t wokeNs);

// For a timer that counts in whole milliseconds (a browser's): how many to ask for, now at nowNs,
// so as to wake by deadlineNs as the estimate expects, a whole millisecond less rather than a
// fraction more; 0 when even one would wake too late, and the rest is waited out awake. Where
// the fraction so left holds another wake's lateness, one millisecond is kept for a second sleep,
// whose lateness then fills it: a wake costs less than the time it saves awake.
// A clock that tells only whole milliseconds (clockStepNs of one or more) cannot see a wake come
// late by less than its step, nor how far into a step the time is: the sleep ends in the step
// before the deadline's, less the whole steps wakes were seen to come late by, and only that
// last step is waited out awake.
int WholeMsToSleep(const LateWake& late, std::int64_t nowNs, std::int64_t deadlineNs,
                   std::int64_t clockStepNs = 0);

// NoteWake for a sleep of WholeMsToSleep. On a clock of whole steps a wake asked for within a
// step may be read a step later only because the time was late in its step: a wake is taken as
// late by the steps it came after the step that follows the one asked for.
void NoteWholeMsWake(LateWake& late, std::int64_t askedNs, std::int64_t wokeNs, std::int64_t clockStepNs = 0);
