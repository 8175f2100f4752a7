// When a window whose looks at its events are costly looks again: after every wait, and otherwise
// only once the last look has grown old.
#include "backends/common/event_looks.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr std::int64_t Us = 1'000;
constexpr std::int64_t Ms = 1'000'000;

TEST(EventLooksTest, LooksAfterAWaitOrOnceTheLastLookIsOld) {
    const struct {
        const char* What;
        bool Waited;          // a wait came between the two looks
        std::int64_t AfterNs; // the second look's time after the first
        bool Due;
    } cases[] = {
        {"at once, no wait", false, 0, false},
        {"moments later, no wait", false, 300 * Us, false},
        {"just short of the limit, no wait", false, LookAgainAfterNs - 1, false},
        {"at the limit, no wait", false, LookAgainAfterNs, true},
        {"a frame later, no wait", false, 10 * Ms, true},
        {"at once, after a wait", true, 0, true},
        {"moments later, after a wait", true, 300 * Us, true},
    };
    for (const auto& c : cases) {
        EventLooks looks;
        const std::int64_t first = 5 * Ms;
        ASSERT_TRUE(LookDue(looks, first)) << c.What << ": the first look is always due";
        NoteLook(looks, first);
        if (c.Waited) NoteWait(looks);
        EXPECT_EQ(LookDue(looks, first + c.AfterNs), c.Due) << c.What;
    }
}

// The flight's frame as the window sees it: the pause's sleep, the key poll and the key's second
// code read right after it, the frame's work, then the next pause's own look. One look a frame,
// the one right after the sleep, which takes whatever came during the frame.
TEST(EventLooksTest, AFlightFrameLooksOnceRightAfterItsSleep) {
    EventLooks looks;
    std::int64_t now = 0;
    int looksMade = 0;
    int looksAfterSleep = 0;
    const auto look = [&](bool afterSleep) {
        if (!LookDue(looks, now)) return;
        NoteLook(looks, now);
        ++looksMade;
        if (afterSleep) ++looksAfterSleep;
    };
    for (int frame = 0; frame < 100; ++frame) {
        look(false); // the pause begins
        now += 10 * Ms;
        NoteWait(looks); // its sleep
        look(true);      // KeyAvailable
        now += 5 * Us;
        look(false);     // NextKey, for the extended key's code
        now += 600 * Us; // the frame's work: three pictures read, the craft drawn
    }
    EXPECT_EQ(looksMade, 101); // the very first pause looks too
    EXPECT_EQ(looksAfterSleep, 100);
}

} // namespace
