// A gamepad as the keyboard it stands for: the stick's thresholds, the south button and the
// buttons that act once. The keys come out of the game's own key queue.
#include "backends/common/gamepad_keys.h"

#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every press waiting, as (char, scan) pairs taken the way the game takes them.
std::vector<std::pair<int, int>> TakePresses() {
    std::vector<std::pair<int, int>> presses;
    while (WaitingKeyPresses() > 0) {
        const int first = NextKey();
        presses.emplace_back(first, first == 0 ? NextKey() : 0);
    }
    return presses;
}

TEST(GamepadKeys, TheStickHoldsPastHalfWayAndLetsGoBelowAThird) {
    const struct {
        unsigned Before;
        int X, Y;
        unsigned Held;
    } cases[] = {
        {0, 0, 0, 0},
        {0, 16383, 0, 0},
        {0, 16384, 0, PadRight},
        {0, -16384, 0, PadLeft},
        {0, 0, -16384, PadUp}, // y grows downwards
        {0, 0, 32767, PadDown},
        {0, 20000, 20000, PadRight | PadDown},
        {PadRight, 10923, 0, PadRight}, // still held between the thresholds
        {PadRight, 10922, 0, 0},
        {PadLeft, -10923, 0, PadLeft},
        {PadLeft, -10922, 0, 0},
        {PadUp, 0, -12000, PadUp},
        {PadUp, 12000, -12000, PadUp}, // x in the same band holds nothing it did not hold
        {PadLeft, 32767, 0, PadRight}, // flung across
    };
    for (const auto& c : cases)
        EXPECT_EQ(StickHeld(c.Before, c.X, c.Y), c.Held) << c.Before << " at " << c.X << ", " << c.Y;
}

TEST(GamepadKeys, TheSouthButtonIsUpAndTheOthersActOnce) {
    ResetKeyboard();
    GamepadKeys keys;
    UpdateGamepadKeys(keys, PadSouth, 1000);
    UpdateGamepadKeys(keys, PadSouth | PadUp, 1010); // the same key held twice: no new press
    PressGamepadButton(GamepadButton::Start);
    PressGamepadButton(GamepadButton::Back);
    PressGamepadButton(GamepadButton::Other);
    EXPECT_EQ(TakePresses(), (std::vector<std::pair<int, int>>{{0, ScanUp}, {13, 0}, {27, 0}, {' ', 0}}));
    RepeatGamepadKeys(keys, 1000 + RepeatDelayMs);
    EXPECT_EQ(TakePresses(), (std::vector<std::pair<int, int>>{{0, ScanUp}}));
    UpdateGamepadKeys(keys, 0, 1000 + RepeatDelayMs + RepeatIntervalMs - 1); // let go just before the next
    RepeatGamepadKeys(keys, 9000);
    EXPECT_TRUE(TakePresses().empty());
}

} // namespace
