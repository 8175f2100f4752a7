// Held buttons as held keys: which presses a change of what is held gives, and which
// key repeats.
#include "backends/common/key_repeat.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> Given; // the scan codes pushed

bool Record(KeyPress press) {
    Given.push_back(press.Scan);
    return true;
}

class HeldKeysTest : public ::testing::Test {
  protected:
    void SetUp() override { Given.clear(); }
    HeldKeys State;
};

TEST_F(HeldKeysTest, ANewlyHeldKeyIsPressedAtOnceAndRepeatsInThePcRhythm) {
    UpdateHeldKeys(State, HeldUp, 1000, Record);
    EXPECT_EQ(Given, (std::vector<int>{ScanUp}));
    RepeatHeldKeys(State, 1000 + RepeatDelayMs - 1, Record);
    EXPECT_EQ(Given.size(), 1u);
    RepeatHeldKeys(State, 1000 + RepeatDelayMs + 2 * RepeatIntervalMs, Record);
    EXPECT_EQ(Given, (std::vector<int>{ScanUp, ScanUp, ScanUp, ScanUp}));
    // Let go: nothing more, however long.
    UpdateHeldKeys(State, 0, 1000 + RepeatDelayMs + 2 * RepeatIntervalMs + 1, Record);
    RepeatHeldKeys(State, 9000, Record);
    EXPECT_EQ(Given.size(), 4u);
}

TEST_F(HeldKeysTest, TwoKeysHeldTogetherAreBothPressedAndOnlyTheLastRepeats) {
    UpdateHeldKeys(State, HeldUp | HeldLeft, 0, Record);
    EXPECT_EQ(Given, (std::vector<int>{ScanUp, ScanLeft}));
    RepeatHeldKeys(State, RepeatDelayMs, Record);
    EXPECT_EQ(Given.back(), ScanLeft);
    EXPECT_EQ(Given.size(), 3u);
    // A key added later takes the repeat over; holding one already held presses nothing.
    UpdateHeldKeys(State, HeldUp | HeldLeft | HeldRight, RepeatDelayMs + 50, Record);
    UpdateHeldKeys(State, HeldUp | HeldLeft | HeldRight, RepeatDelayMs + 60, Record);
    EXPECT_EQ(Given, (std::vector<int>{ScanUp, ScanLeft, ScanLeft, ScanRight}));
    // Letting go of the repeating key ends the repeat, although the others stay held.
    UpdateHeldKeys(State, HeldUp | HeldLeft, 700, Record);
    RepeatHeldKeys(State, 5000, Record);
    EXPECT_EQ(Given.size(), 4u);
    // Letting go of another one changes nothing either.
    UpdateHeldKeys(State, HeldLeft, 5100, Record);
    EXPECT_EQ(Given.size(), 4u);
}

TEST_F(HeldKeysTest, RepeatsDueBeforeAChangeComeBeforeItsPress) {
    UpdateHeldKeys(State, HeldUp, 0, Record);
    UpdateHeldKeys(State, HeldUp | HeldRight, RepeatDelayMs + 10, Record);
    EXPECT_EQ(Given, (std::vector<int>{ScanUp, ScanUp, ScanRight}));
}

} // namespace
