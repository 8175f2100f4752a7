// The XInput gamepad through a stand-in for the state call: the mapping of the SDL window, the
// keyboard's repeat, pads plugged in and out at any time.
#include "backends/win32/win32_gamepad.h"

#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the stand-in reports for each of the four places.
struct FakePads {
    bool Connected[XUSER_MAX_COUNT] = {};
    XINPUT_STATE State[XUSER_MAX_COUNT] = {};
    int Calls[XUSER_MAX_COUNT] = {};
};
FakePads Fake;

DWORD WINAPI FakeGetState(DWORD pad, XINPUT_STATE* state) {
    if (pad >= XUSER_MAX_COUNT) return ERROR_BAD_ARGUMENTS;
    ++Fake.Calls[pad];
    if (!Fake.Connected[pad]) return ERROR_DEVICE_NOT_CONNECTED;
    *state = Fake.State[pad];
    return ERROR_SUCCESS;
}

void Set(DWORD pad, WORD buttons, SHORT x = 0, SHORT y = 0) {
    Fake.Connected[pad] = true;
    XINPUT_STATE& state = Fake.State[pad];
    ++state.dwPacketNumber;
    state.Gamepad.wButtons = buttons;
    state.Gamepad.sThumbLX = x;
    state.Gamepad.sThumbLY = y;
}

// The presses waiting, as the game reads them: an extended key as "0,scan". Counted rather than
// polled for, as a game asking again and again for a key would be waiting for one.
std::string Keys() {
    std::string keys;
    while (WaitingKeyPresses() > 0) {
        const int code = NextKey();
        if (!keys.empty()) keys += ' ';
        keys += code == 0 ? "0," + std::to_string(NextKey()) : std::to_string(code);
    }
    return keys;
}

class GamepadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Fake = FakePads{};
        ResetKeyboard();
        XInputGetStateFunction = FakeGetState;
        GamepadStart();
        GamepadStop();
    }
    void TearDown() override { GamepadStop(); }
};

TEST_F(GamepadTest, ButtonsAndTheStickGiveTheKeysOfTheKeyboard) {
    Set(0, 0);
    GamepadPoll(1000);
    EXPECT_EQ(Keys(), "");
    const struct {
        const char* What;
        WORD Buttons;
        SHORT X, Y;
        const char* Keys;
    } cases[] = {
        {"D-pad up", XINPUT_GAMEPAD_DPAD_UP, 0, 0, "0,72"},
        {"D-pad left", XINPUT_GAMEPAD_DPAD_LEFT, 0, 0, "0,75"},
        {"D-pad right", XINPUT_GAMEPAD_DPAD_RIGHT, 0, 0, "0,77"},
        {"D-pad down", XINPUT_GAMEPAD_DPAD_DOWN, 0, 0, "0,80"},
        {"A gives Up", XINPUT_GAMEPAD_A, 0, 0, "0,72"},
        {"Start gives Enter", XINPUT_GAMEPAD_START, 0, 0, "13"},
        {"Back gives Esc", XINPUT_GAMEPAD_BACK, 0, 0, "27"},
        {"B answers the prompt", XINPUT_GAMEPAD_B, 0, 0, "32"},
        {"a shoulder answers the prompt", XINPUT_GAMEPAD_RIGHT_SHOULDER, 0, 0, "32"},
        {"the stick pushed left", 0, -20000, 0, "0,75"},
        {"the stick pushed up (its y grows upwards)", 0, 0, 20000, "0,72"},
        {"the stick pushed down", 0, 0, -32768, "0,80"},
        {"the stick under half way", 0, 16000, 0, ""},
        {"up and right at once, in keyboard order", XINPUT_GAMEPAD_DPAD_UP, 30000, 0, "0,72 0,77"},
    };
    std::uint32_t now = 2000;
    for (const auto& c : cases) {
        Set(0, c.Buttons, c.X, c.Y);
        GamepadPoll(now += 20);
        EXPECT_EQ(Keys(), c.Keys) << c.What;
        Set(0, 0);
        GamepadPoll(now += 20);
        EXPECT_EQ(Keys(), "") << c.What << ", let go";
    }
}

TEST_F(GamepadTest, AHeldDirectionRepeatsAsAHeldKeyAndStopsWhenLetGo) {
    Set(1, XINPUT_GAMEPAD_DPAD_LEFT);
    GamepadPoll(10'000);
    EXPECT_EQ(Keys(), "0,75");
    GamepadPoll(10'499);
    EXPECT_EQ(Keys(), "");
    EXPECT_EQ(GamepadWaitLimitMs(10'499), 1);
    GamepadPoll(10'500);
    EXPECT_EQ(Keys(), "0,75");
    GamepadPoll(10'500 + 2 * 92);
    EXPECT_EQ(Keys(), "0,75 0,75");
    Set(1, 0);
    GamepadPoll(10'700);
    GamepadPoll(13'000);
    EXPECT_EQ(Keys(), "");
    // The stick: pushed past half way it holds, and keeps holding until let go below a third.
    Set(1, 0, -20000);
    GamepadPoll(13'020);
    EXPECT_EQ(Keys(), "0,75");
    Set(1, 0, -12000);
    GamepadPoll(13'040);
    EXPECT_EQ(Keys(), "");
    GamepadPoll(13'520);
    EXPECT_EQ(Keys(), "0,75");
    Set(1, 0, -10000);
    GamepadPoll(13'530);
    GamepadPoll(15'000);
    EXPECT_EQ(Keys(), "");
    EXPECT_EQ(GamepadWaitLimitMs(15'000), 16); // a pad is there: looked at every refresh
}

TEST_F(GamepadTest, APadPluggedInLaterIsFoundAndOnePulledOutLetsGo) {
    GamepadPoll(0);
    const int firstCalls = Fake.Calls[2];
    GamepadPoll(100);
    GamepadPoll(500);
    EXPECT_EQ(Fake.Calls[2], firstCalls) << "an empty place is asked only once a second";
    EXPECT_EQ(GamepadWaitLimitMs(500), -1);
    Set(2, XINPUT_GAMEPAD_DPAD_RIGHT);
    GamepadPoll(900);
    EXPECT_EQ(Keys(), "");
    GamepadPoll(1000);
    EXPECT_EQ(Keys(), "0,77");
    // Pulled out while held: the repeat ends with it.
    Fake.Connected[2] = false;
    GamepadPoll(1100);
    GamepadPoll(3000);
    EXPECT_EQ(Keys(), "");
    // Two pads together: what either holds counts, a key held on both is pressed once.
    Set(0, XINPUT_GAMEPAD_DPAD_UP);
    Set(3, XINPUT_GAMEPAD_DPAD_UP);
    GamepadPoll(4000);
    EXPECT_EQ(Keys(), "0,72");
    Set(0, 0);
    GamepadPoll(4020);
    EXPECT_EQ(Keys(), "");
    GamepadPoll(4500);
    EXPECT_EQ(Keys(), "0,72") << "still held on the other pad";
}

// A device that came (the system's WM_DEVICECHANGE) has the empty places asked at the next poll,
// not at the next second: a window waiting for a message with no timer finds the pad at once.
TEST_F(GamepadTest, ADeviceThatCameHasTheEmptyPlacesAskedAtTheNextPoll) {
    GamepadPoll(0);
    const int firstCalls = Fake.Calls[1];
    Set(1, XINPUT_GAMEPAD_DPAD_LEFT);
    GamepadPoll(100);
    EXPECT_EQ(Fake.Calls[1], firstCalls) << "asked before a second passed, with nothing said";
    EXPECT_EQ(Keys(), "");
    GamepadLookAgain();
    GamepadPoll(200);
    EXPECT_EQ(Keys(), "0,75");
    EXPECT_GE(GamepadWaitLimitMs(200), 0) << "a pad there sets the wait a limit";
}

} // namespace
