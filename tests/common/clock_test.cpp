// The clocks: a counter's ticks as nanoseconds for years of running, the 32-bit millisecond
// clocks across their wrap, and a seed that differs when either clock does.
#include "backends/common/clock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(ClockTest, CounterTicksBecomeNanosecondsWithoutOverflow) {
    constexpr std::int64_t Year = 365LL * 24 * 3600;
    const struct {
        std::int64_t Ticks;
        std::int64_t Frequency;
        std::int64_t Ns;
    } cases[] = {
        {0, 10'000'000, 0},
        {1, 10'000'000, 100},                                          // a tick of today's Windows counter
        {10'000'000, 10'000'000, NsPerSecond},                         // one second
        {10'000'001, 10'000'000, NsPerSecond + 100},                   // the rest after whole seconds
        {10'000'000 * 10 * Year, 10'000'000, 10 * Year * NsPerSecond}, // ten years: ticks * 1e9 overflows
        {3'579'545, 3'579'545, NsPerSecond},                           // the old ACPI timer's rate
        {1'789'772, 3'579'545, 499'999'860},                           // half a second of it, rounded down
        {Year * 3'579'545 + 3'579'544, 3'579'545, Year * NsPerSecond + 999'999'720},
        {1'000'000'000, 1'000'000'000, NsPerSecond}, // a nanosecond counter
        {7, 1, 7 * NsPerSecond},                     // a counter that reported no rate
    };
    for (const auto& c : cases)
        EXPECT_EQ(CounterNs(c.Ticks, c.Frequency), c.Ns) << c.Ticks << " ticks at " << c.Frequency;
}

TEST(ClockTest, AMillisecondClockReachesItsTimeAcrossTheWrap) {
    const struct {
        std::uint32_t Now;
        std::uint32_t Due;
        bool Reached;
    } cases[] = {
        {1000, 1000, true},      // due now
        {999, 1000, false},      // a millisecond early
        {1001, 1000, true},      // late
        {0xFFFFFFF0u, 5, false}, // before the wrap, due after it
        {4, 5, false},           // after the wrap, a millisecond early
        {5, 0xFFFFFFF0u, true},  // after the wrap, due before it
        {0x7FFFFFFFu, 0, true},  // as late as the sign allows
        {0x80000000u, 0, false}, // half the clock away counts as ahead
        {0, 0x80000001u, true},  // and the other way round
    };
    for (const auto& c : cases)
        EXPECT_EQ(Reached(c.Now, c.Due), c.Reached) << c.Now << " vs due " << c.Due;
}

TEST(ClockTest, TheSeedDiffersWhenEitherClockDoes) {
    const std::uint64_t base = ClockSeed(0x0123'4567'89AB'CDEFull, 5'000'000'123);
    EXPECT_NE(ClockSeed(0x0123'4567'89AB'CDEFull, 5'000'000'124), base) << "the same wall-clock tick";
    EXPECT_NE(ClockSeed(0x0123'4567'89AB'CDF0ull, 5'000'000'123), base) << "the monotonic clocks alike";
    EXPECT_NE(ClockSeed(0, 1), ClockSeed(0, 2));
    EXPECT_NE(ClockSeed(1, 0), ClockSeed(2, 0));
}

TEST(ClockTest, TheMonotonicClockNeverGoesBack) {
    std::int64_t before = MonotonicNs();
    EXPECT_GT(before, 0);
    for (int i = 0; i < 1000; ++i) {
        const std::int64_t now = MonotonicNs();
        ASSERT_GE(now, before);
        before = now;
    }
}

} // namespace
