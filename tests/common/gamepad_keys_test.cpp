// A gamepad as the keyboard it stands for: every control's key, the stick's thresholds, presses
// and held keys across pads, the rhythm of looking at the pads, and what plays again after the
// end. The keys come out of the game's own key queue.
#include "backends/common/gamepad_keys.h"

#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every press waiting, as the game reads them: an extended key as "0,scan".
std::string TakePresses() {
    std::string keys;
    while (WaitingKeyPresses() > 0) {
        const int code = NextKey();
        if (!keys.empty()) keys += ' ';
        keys += code == 0 ? "0," + std::to_string(NextKey()) : std::to_string(code);
    }
    return keys;
}

// Every control of the standard layout, and what it gives: an arrow held, or a key pressed once.
const struct {
    int Control;
    const char* What;
    unsigned Holds;
    const char* Presses;
} Controls[] = {
    {PadSouth, "the south button", HeldUp, ""},
    {PadEast, "the east button", 0, "32"},
    {PadWest, "the west button", 0, "32"},
    {PadNorth, "the north button", 0, "32"},
    {PadLeftShoulder, "the left shoulder", 0, "32"},
    {PadRightShoulder, "the right shoulder", 0, "32"},
    {PadLeftTrigger, "the left trigger", 0, "32"},
    {PadRightTrigger, "the right trigger", 0, "32"},
    {PadBack, "Back", 0, "27"},
    {PadStart, "Start", 0, "13"},
    {PadLeftStickButton, "the left stick pressed", 0, "32"},
    {PadRightStickButton, "the right stick pressed", 0, "32"},
    {PadDpadUp, "the D-pad up", HeldUp, ""},
    {PadDpadDown, "the D-pad down", HeldDown, ""},
    {PadDpadLeft, "the D-pad left", HeldLeft, ""},
    {PadDpadRight, "the D-pad right", HeldRight, ""},
    {PadGuide, "the guide button", 0, "32"},
    {PadGuide + 1, "a further button", 0, "32"},
    {PadControls - 1, "the last button", 0, "32"},
};

TEST(GamepadKeys, EveryControlGivesItsKey) {
    for (const auto& c : Controls) {
        ResetKeyboard();
        GamepadSet pads;
        ReadPad(pads, 0, true, 0, 0, 0, PushKeyPress);
        ReadPad(pads, 0, true, PadBit(c.Control), 0, 0, PushKeyPress);
        EXPECT_EQ(ControlHolds(c.Control), c.Holds) << c.What;
        EXPECT_EQ(GamepadsHeld(pads), c.Holds) << c.What;
        EXPECT_EQ(TakePresses(), c.Presses) << c.What;
        ReadPad(pads, 0, true, PadBit(c.Control), 0, 0, PushKeyPress);
        EXPECT_EQ(TakePresses(), "") << c.What << " still held presses nothing more";
    }
}

TEST(GamepadKeys, TheStickHoldsPastHalfWayAndLetsGoBelowAThird) {
    const struct {
        unsigned Before;
        int X, Y;
        unsigned Held;
    } cases[] = {
        {0, 0, 0, 0},
        {0, 16383, 0, 0},
        {0, 16384, 0, HeldRight},
        {0, -16384, 0, HeldLeft},
        {0, 0, -16384, HeldUp}, // y grows downwards
        {0, 0, 32767, HeldDown},
        {0, 20000, 20000, HeldRight | HeldDown},
        {HeldRight, 10923, 0, HeldRight}, // still held between the thresholds
        {HeldRight, 10922, 0, 0},
        {HeldLeft, -10923, 0, HeldLeft},
        {HeldLeft, -10922, 0, 0},
        {HeldUp, 0, -12000, HeldUp},
        {HeldUp, 12000, -12000, HeldUp}, // x in the same band holds nothing it did not hold
        {HeldLeft, 32767, 0, HeldRight}, // flung across
    };
    for (const auto& c : cases)
        EXPECT_EQ(StickHeld(c.Before, c.X, c.Y), c.Held) << c.Before << " at " << c.X << ", " << c.Y;
}

TEST(GamepadKeys, PadsHoldTogetherAndPressInTheOrderOfTheControls) {
    ResetKeyboard();
    GamepadSet pads;
    ReadPad(pads, 0, true, PadBit(PadDpadLeft), 0, 0, PushKeyPress);
    ReadPad(pads, 3, true, PadBit(PadSouth), 20000, 0, PushKeyPress);
    EXPECT_EQ(GamepadsHeld(pads), HeldLeft | HeldUp | HeldRight);
    EXPECT_TRUE(AnyPadConnected(pads));
    // Three buttons in one look: their presses in the order of the controls.
    ReadPad(pads, 3, true, PadBit(PadSouth) | PadBit(PadStart) | PadBit(PadBack) | PadBit(PadEast), 20000, 0,
            PushKeyPress);
    EXPECT_EQ(TakePresses(), "32 27 13");
    // A pad gone lets go of what it held; the other keeps its own.
    ReadPad(pads, 3, false, 0, 0, 0, PushKeyPress);
    EXPECT_EQ(GamepadsHeld(pads), HeldLeft);
    // Plugged in again holding Start: a new press, as nothing was held there before.
    ReadPad(pads, 3, true, PadBit(PadStart), 0, 0, PushKeyPress);
    EXPECT_EQ(TakePresses(), "13");
    ReadPad(pads, 0, false, 0, 0, 0, PushKeyPress);
    ReadPad(pads, 3, false, 0, 0, 0, PushKeyPress);
    EXPECT_FALSE(AnyPadConnected(pads));
    // Places outside the set are no pad.
    ReadPad(pads, -1, true, PadBit(PadStart), 0, 0, PushKeyPress);
    ReadPad(pads, MostPads, true, PadBit(PadStart), 0, 0, PushKeyPress);
    EXPECT_EQ(TakePresses(), "");
    EXPECT_FALSE(AnyPadConnected(pads));
}

TEST(GamepadKeys, AHeldDirectionRepeatsAsAHeldKey) {
    ResetKeyboard();
    GamepadKeys keys;
    UpdateGamepadKeys(keys, HeldUp, 1000);
    UpdateGamepadKeys(keys, HeldUp, 1010); // the same key held by two controls: no new press
    EXPECT_EQ(TakePresses(), "0,72");
    RepeatGamepadKeys(keys, 1000 + RepeatDelayMs);
    EXPECT_EQ(TakePresses(), "0,72");
    UpdateGamepadKeys(keys, 0, 1000 + RepeatDelayMs + RepeatIntervalMs - 1); // let go just before the next
    RepeatGamepadKeys(keys, 9000);
    EXPECT_EQ(TakePresses(), "");
}

TEST(GamepadKeys, PadsAreLookedAtEverySixteenMillisecondsOrAtTheNextRepeat) {
    const struct {
        bool Connected;
        int UntilRepeatMs;
        int LimitMs;
    } cases[] = {
        {false, -1, -1}, // nothing to look at, nothing repeats: no limit
        {false, 40, 40}, // a pad gone while its repeat was due
        {false, 0, 0},
        {true, -1, PadLookEveryMs},
        {true, 200, PadLookEveryMs},
        {true, PadLookEveryMs, PadLookEveryMs},
        {true, PadLookEveryMs - 1, PadLookEveryMs - 1},
        {true, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PadWaitLimitMs(c.Connected, c.UntilRepeatMs), c.LimitMs)
            << c.Connected << " " << c.UntilRepeatMs;
    EXPECT_EQ(PadLookEveryMs, 16);
}

TEST(GamepadKeys, StartAndThePromptButtonsPlayAgainButNotBackNorTheDirections) {
    for (const auto& c : Controls)
        EXPECT_EQ(PadPlaysAgain(PadBit(c.Control)),
                  std::string(c.Presses) == "13" || std::string(c.Presses) == "32")
            << c.What;
    EXPECT_FALSE(PadPlaysAgain(0));
    EXPECT_TRUE(PadPlaysAgain(PadBit(PadBack) | PadBit(PadStart)));
    EXPECT_FALSE(PadPlaysAgain(PadBit(PadBack) | PadBit(PadSouth) | PadBit(PadDpadDown)));
}

} // namespace
