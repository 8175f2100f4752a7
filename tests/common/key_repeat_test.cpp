/*
 * Checks the timing of a held key on a millisecond clock that the tests supply as plain numbers.
 * StartRepeat sets the key and the time, TakeDueRepeats hands out the repeats due by then and
 * moves the rhythm on, and MsUntilRepeat tells the wait left, or -1 when nothing repeats. The
 * calls therefore depend on their order.
 */
#include "backends/common/key_repeat.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyRepeat, AHeldKeyRepeatsAfterTheDelayAtTheKeyboardsRate) {
    KeyRepeat repeat;
    EXPECT_EQ(TakeDueRepeats(repeat, 5000, 15), 0);
    EXPECT_EQ(MsUntilRepeat(repeat, 5000), -1);
    StartRepeat(repeat, 1, 1000);
    EXPECT_EQ(TakeDueRepeats(repeat, 1499, 15), 0);
    EXPECT_EQ(MsUntilRepeat(repeat, 1499), 1);
    EXPECT_EQ(TakeDueRepeats(repeat, 1500, 15), 1);
    EXPECT_EQ(MsUntilRepeat(repeat, 1500), 92);
    EXPECT_EQ(TakeDueRepeats(repeat, 1591, 15), 0);
    EXPECT_EQ(TakeDueRepeats(repeat, 1592, 15), 1);
    // Read late, every repeat that fell due is given, and the rhythm keeps its phase.
    EXPECT_EQ(TakeDueRepeats(repeat, 1592 + 3 * 92 + 50, 15), 3);
    // Repeats fell due at 1684, 1776 and 1868; the next is at 1960, 42 ms after this reading at
    // 1918.
    EXPECT_EQ(MsUntilRepeat(repeat, 1592 + 3 * 92 + 50), 42);
}

TEST(KeyRepeat, ANewKeyRestartsTheDelayAndLettingGoEndsTheRepeat) {
    KeyRepeat repeat;
    StartRepeat(repeat, 1, 0);
    // Due at 500 and 592.
    EXPECT_EQ(TakeDueRepeats(repeat, 600, 15), 2);
    StartRepeat(repeat, 2, 600);
    EXPECT_EQ(repeat.Key, 2u);
    EXPECT_EQ(TakeDueRepeats(repeat, 1099, 15), 0);
    EXPECT_EQ(TakeDueRepeats(repeat, 1100, 15), 1);
    StopRepeat(repeat);
    EXPECT_EQ(TakeDueRepeats(repeat, 9000, 15), 0);
    EXPECT_EQ(MsUntilRepeat(repeat, 9000), -1);
}

TEST(KeyRepeat, AfterALongWhileUnreadTheRhythmStartsAfresh) {
    KeyRepeat repeat;
    StartRepeat(repeat, 1, 0);
    EXPECT_EQ(TakeDueRepeats(repeat, 60'000, 15), 16) << "more than the type-ahead holds, then no more";
    // A full 92 ms from the reading; the old rhythm would have had its next repeat at 60024, after
    // 24 ms.
    EXPECT_EQ(MsUntilRepeat(repeat, 60'000), 92);
    EXPECT_EQ(TakeDueRepeats(repeat, 60'092, 15), 1);
}

TEST(KeyRepeat, TheRhythmRunsOnAcrossTheClocksWrap) {
    KeyRepeat repeat;
    StartRepeat(repeat, 1, 0xFFFF'FF00u); // the delay ends 244 ms past the wrap
    // As a plain number this time is far above 244, so comparing the two directly would call the
    // repeat due already.
    EXPECT_EQ(TakeDueRepeats(repeat, 0xFFFF'FFF0u, 15), 0);
    EXPECT_EQ(TakeDueRepeats(repeat, 243, 15), 0);
    EXPECT_EQ(TakeDueRepeats(repeat, 244, 15), 1);
    EXPECT_EQ(MsUntilRepeat(repeat, 244), 92);
}

} // namespace
