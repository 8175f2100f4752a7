// The wait for a key over a fake window that logs what it is asked to do, in order.
#include "backends/common/key_wait.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr std::int64_t Ms = NsPerMs;

// Stands in for the real window: each action appends a word to Log, while the questions are
// answered from the public fields. Clock never moves by itself, so no test really waits.
class LoggingWindow final : public KeyWaitingWindow {
  public:
    std::int64_t Clock = 0;
    bool Window = true;
    bool Changed = false;
    // With -1 the pads set no limit, and the wait keeps its full 250 ms.
    int PadLimit = -1;
    std::string Log;

    std::int64_t NowNs() override { return Clock; }
    void TakeEvents(bool first) override { Log += first ? "events " : "events(later) "; }
    // Without a window no picture is ever waiting, even when Changed is set.
    bool PictureWaiting() override { return Window && Changed; }
    void Present() override {
        Log += "present ";
        // Once shown, the picture no longer waits, so it can't shorten the wait that follows.
        Changed = false;
    }
    // No case expects this word, so a call here would fail the comparison.
    void WaitUntil(std::int64_t, std::int64_t) override { Log += "pause-wait "; }
    bool HearsKeys() override { return Window; }
    int PadLimitMs() override { return PadLimit; }
    // No trailing space, unlike the others: a sleep or wait must be the log's last entry.
    void SleepMs(int ms) override { Log += "sleep " + std::to_string(ms); }
    void WaitForEventsMs(int ms) override { Log += "wait " + std::to_string(ms); }
};

TEST(KeyWait, TakesEventsShowsADuePictureThenWaitsAsLongAsAllowed) {
    const struct {
        const char* What;
        bool Window;
        bool Changed;
        std::int64_t NowNs;
        int PadLimitMs;
        const char* Log;
    } cases[] = {
        {"nothing to show", true, false, 120 * Ms, -1, "events wait 250"},
        {"a picture due: out before the wait", true, true, 120 * Ms, -1, "events present wait 250"},
        {"a picture not yet due: the wait ends at its refresh", true, true, 101 * Ms, -1, "events wait 16"},
        {"a pad's repeat due sooner", true, false, 120 * Ms, 3, "events wait 3"},
        {"no window: a plain sleep, no wait for events", false, true, 120 * Ms, 3, "events sleep 100"},
    };
    for (const auto& c : cases) {
        PresentPacing pacing;
        pacing.RefreshNs = 16 * Ms;
        // With a present noted at 100 ms and a refresh of 16 ms, a picture is due at 120 ms but
        // not yet at 101 ms.
        NotePresent(pacing, 0, 100 * Ms);
        LoggingWindow window;
        window.Window = c.Window;
        window.Changed = c.Changed;
        window.Clock = c.NowNs;
        window.PadLimit = c.PadLimitMs;
        WaitForKey(pacing, window);
        // Comparing the whole log checks the order of the calls and that no further one was made.
        EXPECT_EQ(window.Log, c.Log) << c.What;
    }
}

} // namespace
