#include "backends/sdl/sdl_gamepad.h"

#include "backends/common/gamepad_keys.h"
#include "backends/sdl/quiet_stderr.h"
#include "platform/keyboard.h"

namespace {

constexpr int MaxControllers = 8;

struct Controller {
    SDL_GameController* Handle;
    SDL_JoystickID Id;
    unsigned Buttons; // held through the D-pad and the south button
    unsigned Stick;   // held through the left stick
    int StickX;       // where the left stick stands
    int StickY;
};

struct GamepadState {
    bool Started;
    Controller Controllers[MaxControllers];
    GamepadKeys Keys; // what all controllers together hold, and the key that repeats
};
GamepadState Pads;

Controller* Find(SDL_JoystickID id) {
    for (Controller& controller : Pads.Controllers)
        if (controller.Handle != nullptr && controller.Id == id) return &controller;
    return nullptr;
}

// A new state of what is held: each key newly held is pressed, and the last of them repeats.
void Update(Uint32 nowMs) {
    unsigned held = 0;
    for (const Controller& controller : Pads.Controllers)
        held |= controller.Buttons | controller.Stick;
    UpdateGamepadKeys(Pads.Keys, held, nowMs);
}

unsigned ButtonKey(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return PadUp;
    case SDL_CONTROLLER_BUTTON_A:
        return PadSouth;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return PadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return PadRight;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return PadDown;
    default:
        return 0;
    }
}

void StickMoved(Controller& controller, Uint8 axis, Sint16 value) {
    if (axis == SDL_CONTROLLER_AXIS_LEFTX)
        controller.StickX = value;
    else if (axis == SDL_CONTROLLER_AXIS_LEFTY)
        controller.StickY = value; // the stick's y grows downwards
    else
        return;
    controller.Stick = StickHeld(controller.Stick, controller.StickX, controller.StickY);
}

void Open(int deviceIndex) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (id < 0 || Find(id) != nullptr) return;
    for (Controller& controller : Pads.Controllers)
        if (controller.Handle == nullptr) {
            controller = Controller{SDL_GameControllerOpen(deviceIndex), id, 0, 0, 0, 0};
            return;
        }
}

void Close(SDL_JoystickID id, Uint32 nowMs) {
    Controller* controller = Find(id);
    if (controller == nullptr) return;
    SDL_GameControllerClose(controller->Handle);
    *controller = Controller{};
    Update(nowMs);
}

} // namespace

void GamepadStart() {
    if (Pads.Started) return;
    const QuietStandardError quiet;
    Pads.Started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

bool GamepadHandleEvent(const SDL_Event& event) {
    const Uint32 at = event.common.timestamp;
    GamepadRepeat(at);
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        Open(event.cdevice.which);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        Close(event.cdevice.which, at);
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        Controller* controller = Find(event.cbutton.which);
        if (controller == nullptr) return true;
        const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
        const unsigned key = ButtonKey(event.cbutton.button);
        if (key != 0) {
            if (down)
                controller->Buttons |= key;
            else
                controller->Buttons &= ~key;
            Update(at);
        } else if (down) {
            const Uint8 button = event.cbutton.button;
            PressGamepadButton(button == SDL_CONTROLLER_BUTTON_START  ? GamepadButton::Start
                               : button == SDL_CONTROLLER_BUTTON_BACK ? GamepadButton::Back
                                                                      : GamepadButton::Other);
        }
        return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
        Controller* controller = Find(event.caxis.which);
        if (controller == nullptr) return true;
        StickMoved(*controller, event.caxis.axis, event.caxis.value);
        Update(at);
        return true;
    }
    default:
        return false;
    }
}

void GamepadRepeat(Uint32 nowMs) {
    RepeatGamepadKeys(Pads.Keys, nowMs);
}

int GamepadMsUntilRepeat(Uint32 nowMs) {
    return MsUntilRepeat(Pads.Keys.Repeat, nowMs);
}

int GamepadWaitLimitMs(Uint32 nowMs) {
    // About a display refresh: a button is seen as soon as a key would be, at no cost worth naming.
    constexpr int LookEveryMs = 16;
    bool connected = false;
    for (const Controller& controller : Pads.Controllers)
        connected = connected || controller.Handle != nullptr;
    if (!connected) return -1;
    const int untilRepeat = GamepadMsUntilRepeat(nowMs);
    return untilRepeat >= 0 && untilRepeat < LookEveryMs ? untilRepeat : LookEveryMs;
}
