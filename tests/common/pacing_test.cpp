// The pause and present rules over a fake clock: the window's waits jump the clock to their wake
// time, a present takes the time the test gives it, and the game's work between pauses is the
// test's to add.
#include "backends/common/pacing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr std::int64_t Ms = NsPerMs;
constexpr std::int64_t Refresh = 16 * Ms;

struct Shown {
    std::int64_t StartNs, EndNs;
};

class FakeWindow : public PacedWindow {
  public:
    std::int64_t Clock = 0;
    bool Changed = false;          // the game drew since the last present
    std::int64_t PresentTakes = 0; // what a present costs on this fake display
    std::vector<Shown> Presents;
    std::vector<std::int64_t> Wakes;

    std::int64_t NowNs() override { return Clock; }
    void TakeEvents(bool) override {}
    bool PictureWaiting() override { return Changed; }
    void Present() override {
        const std::int64_t start = Clock;
        Clock += PresentTakes;
        Presents.push_back({start, Clock});
        Changed = false;
    }
    void WaitUntil(std::int64_t nowNs, std::int64_t wakeNs) override {
        EXPECT_EQ(nowNs, Clock);
        EXPECT_GT(wakeNs, nowNs) << "a wait that cannot sleep spins";
        Wakes.push_back(wakeNs);
        Clock = wakeNs;
    }
};

struct PacingTest : testing::Test {
    PresentPacing Pacing;
    FakeWindow Window;
    PacingTest() { Pacing.RefreshNs = Refresh; }

    // One frame of the game: its work, a changed picture, then its pause.
    void Frame(std::int64_t workNs, int pauseMs) {
        Window.Clock += workNs;
        Window.Changed = true;
        PausePresenting(Pacing, Window, pauseMs);
    }

    // A display whose presents take 3 ms, the last of which ended at 0.
    void SlowPresents() {
        Window.PresentTakes = 3 * Ms;
        NotePresent(Pacing, -3 * Ms, 0);
    }

    // A pause begun at startNs with a changed picture.
    void ChangedPictureAndPause(std::int64_t startNs, int ms) {
        Window.Clock = startNs;
        Window.Changed = true;
        PausePresenting(Pacing, Window, ms);
    }
};

TEST_F(PacingTest, APauseEndsItsMillisecondsAfterItsOwnStartWhateverTheWorkBefore) {
    Window.PresentTakes = 1 * Ms;
    for (const std::int64_t work : {0 * Ms, 3 * Ms, 7 * Ms, 12 * Ms, 1 * Ms, 40 * Ms, 0 * Ms}) {
        Window.Clock += work;
        Window.Changed = true;
        const std::int64_t start = Window.Clock;
        PausePresenting(Pacing, Window, 10);
        EXPECT_EQ(Window.Clock, start + 10 * Ms) << "after " << work / Ms << " ms of work";
    }
    Window.Changed = false;
    const std::int64_t start = Window.Clock;
    PausePresenting(Pacing, Window, 25);
    EXPECT_EQ(Window.Clock, start + 25 * Ms);
}

TEST_F(PacingTest, OnlyAChangedPictureIsPresented) {
    Window.Clock = 100 * Ms;
    for (int frame = 0; frame < 10; ++frame)
        PausePresenting(Pacing, Window, 10);
    EXPECT_TRUE(Window.Presents.empty());
    EXPECT_EQ(Window.Wakes.size(), 10u) << "an unchanged picture wakes a pause at its end only";
    Window.Changed = true;
    for (int frame = 0; frame < 10; ++frame)
        PausePresenting(Pacing, Window, 10);
    EXPECT_EQ(Window.Presents.size(), 1u);
}

TEST_F(PacingTest, APictureChangedEveryFrameGoesOutAtMostOnceARefresh) {
    Window.Clock = 1000 * Ms;
    Window.PresentTakes = 1 * Ms;
    for (int frame = 0; frame < 100; ++frame)
        Frame(1 * Ms, 10);
    ASSERT_GE(Window.Presents.size(), 2u);
    for (std::size_t i = 1; i < Window.Presents.size(); ++i)
        EXPECT_GE(Window.Presents[i].StartNs - Window.Presents[i - 1].EndNs, Refresh) << "present " << i;
    // 1.1 s of frames at one present a 16 ms refresh, give or take the frames' phase.
    EXPECT_GE(Window.Presents.size(), 50u);
}

TEST_F(PacingTest, APresentFallingDueInsideAPauseIsMadeThenWhenItEndsInTime) {
    // The last present ended at 0; the next falls due at 16, inside the pause from 10 to 20, and
    // ends at 19.
    SlowPresents();
    ChangedPictureAndPause(10 * Ms, 10);
    ASSERT_EQ(Window.Presents.size(), 1u);
    EXPECT_EQ(Window.Presents[0].StartNs, 16 * Ms);
    EXPECT_EQ(Window.Clock, 20 * Ms);
}

TEST_F(PacingTest, APresentThatWouldEndAfterThePauseWaitsForTheNextPause) {
    // Due at 16 but the pause ends at 18 and a present takes 3 ms: the pause sleeps to its end,
    // and the next pause begins with the present.
    SlowPresents();
    ChangedPictureAndPause(8 * Ms, 10);
    EXPECT_TRUE(Window.Presents.empty());
    EXPECT_EQ(Window.Clock, 18 * Ms) << "the pause ended late";
    EXPECT_EQ(Window.Wakes, std::vector<std::int64_t>{18 * Ms}) << "woken for a present it cannot make";
    PausePresenting(Pacing, Window, 10);
    ASSERT_EQ(Window.Presents.size(), 1u);
    EXPECT_EQ(Window.Presents[0].StartNs, 18 * Ms);
}

TEST_F(PacingTest, AWindowThatWakesNotForPresentsSleepsOnceAPauseAndPresentsAsTheNextBegins) {
    // Due at 16 inside the pause from 10 to 20: the pause sleeps to its end in one wait, and the
    // next pause begins with the present.
    Pacing.WakeForPresents = false;
    SlowPresents();
    ChangedPictureAndPause(10 * Ms, 10);
    EXPECT_TRUE(Window.Presents.empty());
    EXPECT_EQ(Window.Wakes, std::vector<std::int64_t>{20 * Ms});
    PausePresenting(Pacing, Window, 10);
    ASSERT_EQ(Window.Presents.size(), 1u);
    EXPECT_EQ(Window.Presents[0].StartNs, 20 * Ms);
    EXPECT_EQ(Window.Clock, 30 * Ms);
}

TEST_F(PacingTest, APauseBeginsWithADuePresentWhateverItCosts) {
    // Pauses shorter than a present: were the present held back for fitting, it never went out.
    SlowPresents();
    ChangedPictureAndPause(100 * Ms, 2);
    ASSERT_EQ(Window.Presents.size(), 1u);
    EXPECT_EQ(Window.Presents[0].StartNs, 100 * Ms);
}

TEST(PresentCost, ASlowPresentCountsAtOnceAndIsForgottenSlowly) {
    PresentPacing pacing;
    NotePresent(pacing, 0, 8 * Ms);
    EXPECT_EQ(pacing.PresentCostNs, 8 * Ms);
    EXPECT_EQ(pacing.LastPresentNs, 8 * Ms);
    NotePresent(pacing, 20 * Ms, 21 * Ms);
    EXPECT_EQ(pacing.PresentCostNs, 8 * Ms - 8 * Ms / 32) << "one fast present forgets a thirty-second";
    for (int i = 0; i < 200; ++i)
        NotePresent(pacing, 0, 1 * Ms);
    EXPECT_EQ(pacing.PresentCostNs, 1 * Ms) << "in the end the recent presents count";
    NotePresent(pacing, 0, 5 * Ms);
    EXPECT_EQ(pacing.PresentCostNs, 5 * Ms);
}

TEST(PresentFit, APresentFitsOnlyWhenItEndsBeforeTheDeadline) {
    PresentPacing window;
    window.PresentCostNs = 3 * Ms;
    window.LastPresentNs = 1000 * Ms;
    const struct {
        std::int64_t StartNs, DeadlineNs;
        bool Fits;
    } cases[] = {
        {1010 * Ms, 1016 * Ms, true},
        {1010 * Ms, 1013 * Ms + 1, true},
        {1010 * Ms, 1013 * Ms, false}, // it would end on its deadline: the frame would be late
        {1010 * Ms, 1012 * Ms, false},
        {1300 * Ms, 1301 * Ms, false}, // a window holds a picture back however long ago the last went out
    };
    for (const auto& c : cases)
        EXPECT_EQ(PresentFits(window, c.StartNs, c.DeadlineNs), c.Fits)
            << (c.StartNs - window.LastPresentNs) / Ms << " ms after the last present, "
            << (c.DeadlineNs - c.StartNs) / Ms << " ms left";
}

TEST(EventWait, AWaitLastsAQuarterSecondOrUntilAWaitingPictureMayGoOut) {
    PresentPacing pacing;
    pacing.RefreshNs = Refresh;
    pacing.LastPresentNs = 100 * Ms;
    const struct {
        bool Waiting;
        std::int64_t NowNs;
        int WaitMs;
    } cases[] = {
        {false, 101 * Ms, 250},        {true, 101 * Ms, 16}, // 15 ms to the refresh, and a little past it
        {true, 110 * Ms + 500'000, 6},                       // 5.5 ms to go
        {true, 116 * Ms, 1},                                 // due now: the caller presents first
        {true, 300 * Ms, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EventWaitMs(pacing, c.Waiting, c.NowNs), c.WaitMs) << c.NowNs / Ms;
}

TEST(EventWait, TheWaitForAKeyHeedsThePadsAndSleepsWithoutAWindow) {
    PresentPacing pacing;
    pacing.RefreshNs = Refresh;
    NotePresent(pacing, 0, 100 * Ms);
    const struct {
        const char* What;
        bool Window;
        bool Waiting;
        std::int64_t NowNs;
        int PadLimitMs;
        KeyWait Wait;
    } cases[] = {
        {"no pad, nothing to show", true, false, 101 * Ms, -1, {false, 250}},
        {"a picture due at the refresh", true, true, 101 * Ms, -1, {false, 16}},
        {"a pad looked at every 16 ms", true, false, 101 * Ms, 16, {false, 16}},
        {"a pad's repeat due sooner", true, false, 101 * Ms, 3, {false, 3}},
        {"a pad's repeat due now still sleeps a little", true, false, 101 * Ms, 0, {false, 1}},
        {"the picture due before the pad's look", true, true, 110 * Ms, 16, {false, 7}},
        {"a pad that allows longer than the wait", true, false, 101 * Ms, 1000, {false, 250}},
        {"no window", false, false, 101 * Ms, -1, {true, NoWindowSleepMs}},
        {"no window, whatever the pads or the picture", false, true, 101 * Ms, 2, {true, NoWindowSleepMs}},
    };
    for (const auto& c : cases) {
        const KeyWait wait = KeyWaitFor(pacing, c.Window, c.Waiting, c.NowNs, c.PadLimitMs);
        EXPECT_EQ(wait.Sleep, c.Wait.Sleep) << c.What;
        EXPECT_EQ(wait.Ms, c.Wait.Ms) << c.What;
    }
    EXPECT_EQ(NoWindowSleepMs, 100);
}

// A window told of a pad's arrival among its events wakes for nothing else while it waits.
TEST(EventWait, AWindowThatHearsOfPadsWaitsUntilAnEventWhenNothingFallsDue) {
    PresentPacing pacing;
    pacing.RefreshNs = Refresh;
    NotePresent(pacing, 0, 100 * Ms);
    const struct {
        const char* What;
        bool Window;
        bool Waiting;
        int PadLimitMs;
        KeyWait Wait;
    } cases[] = {
        {"no pad, nothing to show", true, false, -1, {false, UntilEventMs}},
        {"a picture due at the refresh", true, true, -1, {false, 16}},
        {"a pad looked at every 16 ms", true, false, 16, {false, 16}},
        {"a pad's repeat due now", true, false, 0, {false, 1}},
        {"no window", false, false, -1, {true, NoWindowSleepMs}},
    };
    for (const auto& c : cases) {
        const KeyWait wait = KeyWaitFor(pacing, c.Window, c.Waiting, 101 * Ms, c.PadLimitMs, true);
        EXPECT_EQ(wait.Sleep, c.Wait.Sleep) << c.What;
        EXPECT_EQ(wait.Ms, c.Wait.Ms) << c.What;
    }
}

TEST(EventWait, AWaitingPictureIsPresentedOnceARefreshHasPassed) {
    PresentPacing pacing;
    pacing.RefreshNs = Refresh;
    FakeWindow window;
    NotePresent(pacing, 0, 100 * Ms);
    window.Clock = 115 * Ms;
    window.Changed = true;
    EXPECT_FALSE(PresentIfDue(pacing, window));
    window.Clock = 116 * Ms;
    EXPECT_TRUE(PresentIfDue(pacing, window));
    EXPECT_FALSE(PresentIfDue(pacing, window)) << "presented twice";
    EXPECT_EQ(window.Presents.size(), 1u);
}

} // namespace
