// The page's held buttons as held keys: which presses a change of what is held gives, and which
// key repeats.
#include "backends/web/web_held.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> Given; // the scan codes pushed

bool Record(KeyPress press) {
    Given.push_back(press.Scan);
    return true;
}

class WebHeld : public ::testing::Test {
  protected:
    void SetUp() override { Given.clear(); }
    WebHeldState State;
};

TEST_F(WebHeld, ANewlyHeldKeyIsPressedAtOnceAndRepeatsInThePcRhythm) {
    WebHeldUpdate(State, WebHeldUp, 1000, Record);
    EXPECT_EQ(Given, (std::vector<int>{ScanUp}));
    WebHeldRepeat(State, 1000 + RepeatDelayMs - 1, Record);
    EXPECT_EQ(Given.size(), 1u);
    WebHeldRepeat(State, 1000 + RepeatDelayMs + 2 * RepeatIntervalMs, Record);
    EXPECT_EQ(Given, (std::vector<int>{ScanUp, ScanUp, ScanUp, ScanUp}));
    // Let go: nothing more, however long.
    WebHeldUpdate(State, 0, 1000 + RepeatDelayMs + 2 * RepeatIntervalMs + 1, Record);
    WebHeldRepeat(State, 9000, Record);
    EXPECT_EQ(Given.size(), 4u);
}

TEST_F(WebHeld, TwoKeysHeldTogetherAreBothPressedAndOnlyTheLastRepeats) {
    WebHeldUpdate(State, WebHeldUp | WebHeldLeft, 0, Record);
    EXPECT_EQ(Given, (std::vector<int>{ScanUp, ScanLeft}));
    WebHeldRepeat(State, RepeatDelayMs, Record);
    EXPECT_EQ(Given.back(), ScanLeft);
    EXPECT_EQ(Given.size(), 3u);
    // A key added later takes the repeat over; holding one already held presses nothing.
    WebHeldUpdate(State, WebHeldUp | WebHeldLeft | WebHeldRight, RepeatDelayMs + 50, Record);
    WebHeldUpdate(State, WebHeldUp | WebHeldLeft | WebHeldRight, RepeatDelayMs + 60, Record);
    EXPECT_EQ(Given, (std::vector<int>{ScanUp, ScanLeft, ScanLeft, ScanRight}));
    // Letting go of the repeating key ends the repeat, although the others stay held.
    WebHeldUpdate(State, WebHeldUp | WebHeldLeft, 700, Record);
    WebHeldRepeat(State, 5000, Record);
    EXPECT_EQ(Given.size(), 4u);
    // Letting go of another one changes nothing either.
    WebHeldUpdate(State, WebHeldLeft, 5100, Record);
    EXPECT_EQ(Given.size(), 4u);
}

TEST_F(WebHeld, RepeatsDueBeforeAChangeComeBeforeItsPress) {
    WebHeldUpdate(State, WebHeldUp, 0, Record);
    WebHeldUpdate(State, WebHeldUp | WebHeldRight, RepeatDelayMs + 10, Record);
    EXPECT_EQ(Given, (std::vector<int>{ScanUp, ScanUp, ScanRight}));
}

} // namespace
