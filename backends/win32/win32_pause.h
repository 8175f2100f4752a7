// What the window's pauses did so far, for the benches: how often they read the clock, slept and
// waited awake.
#pragma once

#include <cstdint>

struct PauseTally {
    std::uint64_t Pauses = 0;
    std::uint64_t ClockReads = 0; // every read of the clock by the window, pauses or not
    std::uint64_t Sleeps = 0;     // waits on the timer
    std::int64_t AwakeNs = 0;     // the rests waited out awake
    std::int64_t LateNs = 0;      // how late the wakes of the wait in use came lately, as learnt
    bool PlainSleep = false;      // the plain sleep is in use rather than the timer
};

const PauseTally& PausesSoFar();
