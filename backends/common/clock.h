// The clocks every backend and tool times with: one monotonic clock in nanoseconds, the 32-bit
// millisecond clocks that wrap, and the random generator's seed.
#pragma once

#include <cstdint>

constexpr std::int64_t NsPerSecond = 1'000'000'000;

// The system's monotonic clock, in nanoseconds from some fixed moment.
std::int64_t MonotonicNs();

// A counter's ticks as nanoseconds, for a counter of the given ticks a second. Split in whole
// seconds and the rest, so that a counter of 10 MHz running for years never overflows.
constexpr std::int64_t CounterNs(std::int64_t ticks, std::int64_t frequency) {
    return ticks / frequency * NsPerSecond + ticks % frequency * NsPerSecond / frequency;
}

// A millisecond clock of 32 bits (SDL's ticks, GetTickCount) has reached dueMs. The clock wraps
// after 49 days; the signed difference stays right across it.
constexpr bool Reached(std::uint32_t nowMs, std::uint32_t dueMs) {
    return static_cast<std::int32_t>(nowMs - dueMs) >= 0;
}

// The random generator's seed from the wall clock and the monotonic clock together: two starts in
// the same tick of the wall clock still differ, as do two machines whose monotonic clocks read
// alike (both just started).
constexpr std::uint64_t ClockSeed(std::uint64_t wallTicks, std::int64_t monotonicNs) {
    return wallTicks ^ static_cast<std::uint64_t>(monotonicNs);
}

// The seed from the clocks as they read now.
std::uint64_t ClockSeedNow();
