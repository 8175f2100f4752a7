// The gamepad with SDL's virtual controllers, in-process on SDL's display-less video driver.
#include "backends/backend.h"
#include "backends/common/gamepad_keys.h"
#include "backends/common/key_repeat.h"
#include "backends/sdl/sdl_gamepad.h"
#include "platform/keyboard.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr KeyPress Up{0, ScanUp};
constexpr KeyPress Left{0, ScanLeft};
constexpr KeyPress Right{0, ScanRight};
constexpr KeyPress Down{0, ScanDown};
constexpr KeyPress Enter{13, 28};
constexpr KeyPress Escape{27, 1};
constexpr KeyPress Space{' ', 57};

std::string Describe(const std::vector<KeyPress>& presses) {
    std::string text;
    for (const KeyPress& press : presses)
        text += "(" + std::to_string(press.Char) + "," + std::to_string(press.Scan) + ")";
    return text;
}

// Every press waiting, taken the way the game takes them.
std::vector<KeyPress> TakePresses() {
    std::vector<KeyPress> presses;
    while (WaitingKeyPresses() > 0) {
        const std::uint8_t first = NextKey();
        presses.push_back(first == 0 ? KeyPress{0, NextKey()} : KeyPress{first, 0});
    }
    return presses;
}

std::vector<KeyPress> Expected(std::initializer_list<KeyPress> presses) {
    std::vector<KeyPress> result;
    for (const KeyPress& press : presses)
        result.push_back(press.Char == 0 ? press : KeyPress{press.Char, 0});
    return result;
}

// A virtual controller, plugged in on creation and pulled out with the object.
class VirtualPad {
  public:
    VirtualPad() {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        if (index < 0) return;
        Joystick_ = SDL_JoystickOpen(index);
        if (Joystick_ != nullptr) Id_ = SDL_JoystickInstanceID(Joystick_);
        Index_ = index;
    }
    ~VirtualPad() {
        if (Joystick_ != nullptr) SDL_JoystickClose(Joystick_);
        if (Index_ >= 0) {
            // The device index may have moved when others were pulled out before.
            for (int i = 0; i < SDL_NumJoysticks(); ++i)
                if (SDL_JoystickGetDeviceInstanceID(i) == Id_) SDL_JoystickDetachVirtual(i);
        }
        BackendPollEvents();
    }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool Ready() const { return Joystick_ != nullptr; }
    SDL_JoystickID Id() const { return Id_; }
    void Button(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(Joystick_, button, down ? 1 : 0);
        BackendPollEvents();
    }
    void Axis(SDL_GameControllerAxis axis, Sint16 value) {
        SDL_JoystickSetVirtualAxis(Joystick_, axis, value);
        BackendPollEvents();
    }

  private:
    SDL_Joystick* Joystick_ = nullptr;
    SDL_JoystickID Id_ = -1;
    int Index_ = -1;
};

class Gamepad : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("UFO_TEST_INVISIBLE_WINDOW", "1", 1); // the game refuses a window nobody sees
        // SDL passes a controller's events on only to a window that has the focus, as the
        // keyboard's; a window on the display-less driver never gets it.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        ASSERT_TRUE(BackendOpenWindow()) << SDL_GetError();
    }
    void SetUp() override {
        BackendPollEvents();
        ResetKeyboard();
    }
};

// Every button SDL names stands for its own control of the standard layout.
TEST(GamepadMapping, EverySdlButtonHasItsControl) {
    const struct {
        int Button;
        int Control;
    } rows[] = {
        {SDL_CONTROLLER_BUTTON_A, PadSouth},
        {SDL_CONTROLLER_BUTTON_B, PadEast},
        {SDL_CONTROLLER_BUTTON_X, PadWest},
        {SDL_CONTROLLER_BUTTON_Y, PadNorth},
        {SDL_CONTROLLER_BUTTON_BACK, PadBack},
        {SDL_CONTROLLER_BUTTON_GUIDE, PadGuide},
        {SDL_CONTROLLER_BUTTON_START, PadStart},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, PadLeftStickButton},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, PadRightStickButton},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadLeftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadRightShoulder},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, PadDpadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadDpadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadDpadLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadDpadRight},
        {SDL_CONTROLLER_BUTTON_MISC1, PadGuide + 1},
        {SDL_CONTROLLER_BUTTON_PADDLE1, PadGuide + 2},
        {SDL_CONTROLLER_BUTTON_PADDLE2, PadGuide + 3},
        {SDL_CONTROLLER_BUTTON_PADDLE3, PadGuide + 4},
        {SDL_CONTROLLER_BUTTON_PADDLE4, PadGuide + 5},
        {SDL_CONTROLLER_BUTTON_TOUCHPAD, PadGuide + 6},
        {200, PadControls - 1}, // a button of a later SDL
    };
    static_assert(SDL_CONTROLLER_BUTTON_MAX == 21, "a new button wants its row");
    for (const auto& row : rows)
        EXPECT_EQ(SdlPadControl(static_cast<Uint8>(row.Button)), row.Control) << "SDL button " << row.Button;
}

TEST_F(Gamepad, EachButtonAndTheStickGiveTheirKeys) {
    VirtualPad pad;
    ASSERT_TRUE(pad.Ready()) << SDL_GetError();
    BackendPollEvents(); // the controller is taken up
    struct Case {
        const char* What;
        SDL_GameControllerButton Button; // SDL_CONTROLLER_BUTTON_INVALID: the stick
        SDL_GameControllerAxis Axis;
        Sint16 Value;
        std::vector<KeyPress> Gives;
    };
    const Case cases[] = {
        {"D-pad up", SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_AXIS_INVALID, 0, Expected({Up})},
        {"D-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_AXIS_INVALID, 0, Expected({Left})},
        {"D-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_AXIS_INVALID, 0, Expected({Right})},
        {"D-pad down", SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_AXIS_INVALID, 0, Expected({Down})},
        {"A", SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_AXIS_INVALID, 0, Expected({Up})},
        {"Start", SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_AXIS_INVALID, 0, Expected({Enter})},
        {"Back", SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_AXIS_INVALID, 0, Expected({Escape})},
        {"B", SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_AXIS_INVALID, 0, Expected({Space})},
        {"Y", SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_AXIS_INVALID, 0, Expected({Space})},
        {"left shoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_AXIS_INVALID, 0,
         Expected({Space})},
        {"stick up", SDL_CONTROLLER_BUTTON_INVALID, SDL_CONTROLLER_AXIS_LEFTY, -30000, Expected({Up})},
        {"stick down", SDL_CONTROLLER_BUTTON_INVALID, SDL_CONTROLLER_AXIS_LEFTY, 30000, Expected({Down})},
        {"stick left", SDL_CONTROLLER_BUTTON_INVALID, SDL_CONTROLLER_AXIS_LEFTX, -32768, Expected({Left})},
        {"stick right", SDL_CONTROLLER_BUTTON_INVALID, SDL_CONTROLLER_AXIS_LEFTX, 20000, Expected({Right})},
        {"stick barely moved", SDL_CONTROLLER_BUTTON_INVALID, SDL_CONTROLLER_AXIS_LEFTX, 9000, Expected({})},
        {"right stick", SDL_CONTROLLER_BUTTON_INVALID, SDL_CONTROLLER_AXIS_RIGHTX, -30000, Expected({})},
    };
    for (const Case& c : cases) {
        if (c.Button != SDL_CONTROLLER_BUTTON_INVALID) {
            pad.Button(c.Button, true);
            pad.Button(c.Button, false);
        } else {
            pad.Axis(c.Axis, c.Value);
            pad.Axis(c.Axis, 0);
        }
        const std::vector<KeyPress> got = TakePresses();
        EXPECT_EQ(Describe(got), Describe(c.Gives)) << c.What;
    }
}

// Repeats are counted on a made-up clock: the controller's events are handed over directly.
SDL_Event ButtonEvent(SDL_JoystickID id, SDL_GameControllerButton button, bool down, Uint32 atMs) {
    SDL_Event event{};
    event.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    event.cbutton.timestamp = atMs;
    event.cbutton.which = id;
    event.cbutton.button = static_cast<Uint8>(button);
    event.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

SDL_Event AxisEvent(SDL_JoystickID id, SDL_GameControllerAxis axis, Sint16 value, Uint32 atMs) {
    SDL_Event event{};
    event.type = SDL_CONTROLLERAXISMOTION;
    event.caxis.timestamp = atMs;
    event.caxis.which = id;
    event.caxis.axis = static_cast<Uint8>(axis);
    event.caxis.value = value;
    return event;
}

TEST_F(Gamepad, AHeldDirectionRepeatsAtTheKeyboardsRhythmUntilLetGo) {
    VirtualPad pad;
    ASSERT_TRUE(pad.Ready()) << SDL_GetError();
    BackendPollEvents();
    ResetKeyboard();
    const Uint32 t = 1'000'000; // far from SDL's own clock, which does not take part
    constexpr Uint32 Delay = RepeatDelayMs;
    constexpr Uint32 Interval = RepeatIntervalMs;
    GamepadHandleEvent(ButtonEvent(pad.Id(), SDL_CONTROLLER_BUTTON_DPAD_LEFT, true, t));
    EXPECT_EQ(WaitingKeyPresses(), 1) << "pressed when entered";
    EXPECT_EQ(GamepadMsUntilRepeat(t + 100), static_cast<int>(Delay - 100));
    struct Step {
        Uint32 At;
        int Waiting;
    };
    const Step steps[] = {{t + Delay - 1, 1},
                          {t + Delay, 2},
                          {t + Delay + Interval - 1, 2},
                          {t + Delay + Interval, 3},
                          {t + Delay + 3 * Interval, 5}};
    for (const Step& step : steps) {
        GamepadRepeat(step.At);
        EXPECT_EQ(WaitingKeyPresses(), step.Waiting) << "at " << step.At - t << " ms";
    }
    GamepadHandleEvent(
        ButtonEvent(pad.Id(), SDL_CONTROLLER_BUTTON_DPAD_LEFT, false, t + Delay + 3 * Interval + 1));
    EXPECT_EQ(GamepadMsUntilRepeat(t + 5000), -1);
    GamepadRepeat(t + 5000);
    EXPECT_EQ(WaitingKeyPresses(), 5) << "repeated after it was let go";
    EXPECT_EQ(Describe(TakePresses()), Describe(std::vector<KeyPress>(5, Left)));

    // The stick repeats too; the last direction entered is the one that repeats, as on a keyboard,
    // and a repeat due before any other event comes before it.
    const Uint32 s = t + 10'000;
    GamepadHandleEvent(AxisEvent(pad.Id(), SDL_CONTROLLER_AXIS_LEFTY, -32000, s));
    GamepadHandleEvent(AxisEvent(pad.Id(), SDL_CONTROLLER_AXIS_LEFTX, 32000, s + 10));
    SDL_Event other{};
    other.type = SDL_USEREVENT;
    other.common.timestamp = s + 10 + Delay;
    EXPECT_FALSE(GamepadHandleEvent(other));
    PushKeyPress(Space); // what the backend does with that other event
    GamepadHandleEvent(AxisEvent(pad.Id(), SDL_CONTROLLER_AXIS_LEFTX, 0, s + 10 + Delay + 1));
    GamepadRepeat(s + 5000);
    EXPECT_EQ(Describe(TakePresses()), Describe(Expected({Up, Right, Right, Space})));
    GamepadHandleEvent(AxisEvent(pad.Id(), SDL_CONTROLLER_AXIS_LEFTY, 0, s + 5001));
}

TEST_F(Gamepad, HeldRepeatsFillTheTypeAheadAndNoMore) {
    VirtualPad pad;
    ASSERT_TRUE(pad.Ready()) << SDL_GetError();
    BackendPollEvents();
    ResetKeyboard();
    const Uint32 t = 2'000'000;
    GamepadHandleEvent(ButtonEvent(pad.Id(), SDL_CONTROLLER_BUTTON_A, true, t));
    for (Uint32 at = t; at < t + 10'000; at += 10)
        GamepadRepeat(at);
    EXPECT_EQ(WaitingKeyPresses(), TypeAheadCapacity);
    // A game that looks again after a long while finds the queue's presses in order.
    EXPECT_EQ(Describe(TakePresses()), Describe(std::vector<KeyPress>(TypeAheadCapacity, Up)));
    GamepadHandleEvent(ButtonEvent(pad.Id(), SDL_CONTROLLER_BUTTON_A, false, t + 10'000));
}

TEST_F(Gamepad, AControllerPluggedInWhileTheGameWaitsIsUsedAtOnce) {
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(KeyAvailable()); // the game waits, for real, on SDL's events
    EXPECT_EQ(GamepadWaitLimitMs(SDL_GetTicks()), -1) << "no controller, so waits need no limit";
    VirtualPad pad;
    ASSERT_TRUE(pad.Ready()) << SDL_GetError();
    EXPECT_FALSE(KeyAvailable());
    // Its buttons wake no wait, so waits are kept short while it is plugged in.
    const int limit = GamepadWaitLimitMs(SDL_GetTicks());
    EXPECT_GE(limit, 0);
    EXPECT_LE(limit, 20);
    pad.Button(SDL_CONTROLLER_BUTTON_X, true);
    EXPECT_TRUE(KeyAvailable());
    EXPECT_EQ(NextKey(), ' ');
    pad.Button(SDL_CONTROLLER_BUTTON_X, false);
    // Pulled out with a direction held: nothing stays held.
    {
        VirtualPad second;
        ASSERT_TRUE(second.Ready());
        BackendPollEvents();
        second.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
        EXPECT_EQ(Describe(TakePresses()), Describe(Expected({Right})));
    }
    EXPECT_EQ(GamepadMsUntilRepeat(SDL_GetTicks()), -1);
    EXPECT_GE(GamepadWaitLimitMs(SDL_GetTicks()), 0) << "the first controller is still plugged in";
}

} // namespace

namespace {

SDL_Event KeyDown(SDL_Scancode scancode, SDL_Keycode keycode, Uint16 modifiers, bool repeat) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = keycode;
    event.key.keysym.mod = modifiers;
    return event;
}

SDL_Event Text(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, utf8, sizeof event.text.text);
    return event;
}

// Key events and typed text of one pump reach the game in the order they came.
TEST_F(Gamepad, KeysAndTextOfOnePumpKeepTheirOrder) {
    SDL_Event events[] = {KeyDown(SDL_SCANCODE_UP, SDLK_UP, 0, false), Text("h"),
                          KeyDown(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, false), Text("ab"),
                          KeyDown(SDL_SCANCODE_LEFT, SDLK_LEFT, 0, true)};
    for (SDL_Event& event : events)
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    BackendPollEvents();
    EXPECT_EQ(Describe(TakePresses()),
              Describe(Expected({Up, KeyPress{'h', 0}, Escape, KeyPress{'a', 0}, KeyPress{'b', 0}, Left})));
}

// The window's full screen, as the window manager's or as a borderless window laid over the display.
bool FullScreen() {
    for (Uint32 id = 1; id < 16; ++id)
        if (SDL_Window* window = SDL_GetWindowFromID(id))
            return (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_BORDERLESS)) != 0;
    ADD_FAILURE() << "no window";
    return false;
}

// Alt+Enter held down switches once, however long it is held; it is no key of the game's.
TEST_F(Gamepad, AltEnterHeldDownSwitchesOnce) {
    const bool before = FullScreen();
    SDL_Event press = KeyDown(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, false);
    SDL_Event held = KeyDown(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, true);
    ASSERT_EQ(SDL_PushEvent(&press), 1);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(SDL_PushEvent(&held), 1);
    BackendPollEvents();
    EXPECT_NE(FullScreen(), before) << "switched once";
    EXPECT_EQ(WaitingKeyPresses(), 0);
    ASSERT_EQ(SDL_PushEvent(&press), 1);
    BackendPollEvents();
    EXPECT_EQ(FullScreen(), before) << "and back at the next press";
}

} // namespace
