/*
 * Turns SDL game controller events into the keys that the rest of the program reads.
 * GamepadHandleEvent finds the controller's record by its SDL instance id, changes the held
 * buttons or the left stick in it, and Read hands the result on to the gamepad key code.
 * Everything is kept in the one global Pads, without a lock, so the calls must not overlap. Times
 * are SDL's millisecond ticks, as in the events, and callers passing nowMs have to use the same
 * clock.
 */
#include "backends/sdl/sdl_gamepad.h"

#include "backends/common/gamepad_keys.h"
#include "backends/sdl/quiet_stderr.h"
#include "platform/keyboard.h"

namespace {

struct Controller {
    // Null marks a free place.
    SDL_GameController* Handle;
    SDL_JoystickID Id;
    unsigned Controls; // PadBit of each button held
    int StickX;        // where the left stick stands
    int StickY;        // the stick's y grows downwards
};

struct GamepadState {
    bool Started;
    Controller Controllers[MostPads];
    GamepadSet Pads;  // what each holds, at the same places
    GamepadKeys Keys; // what all controllers together hold, and the key that repeats
};
GamepadState Pads;

int Find(SDL_JoystickID id) {
    // The handle is tested as well because an empty record has Id 0, which is also a valid
    // instance id.
    for (int index = 0; index < MostPads; ++index)
        if (Pads.Controllers[index].Handle != nullptr && Pads.Controllers[index].Id == id) return index;
    return -1;
}

// The controller's state handed on: the presses of what it newly pressed, then what all hold.
void Read(int index, Uint32 nowMs) {
    const Controller& controller = Pads.Controllers[index];
    ReadPad(Pads.Pads, index, controller.Handle != nullptr, controller.Controls, controller.StickX,
            controller.StickY, PushKeyPress);
    UpdateGamepadKeys(Pads.Keys, GamepadsHeld(Pads.Pads), nowMs);
}

void Open(int deviceIndex, Uint32 nowMs) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // The device index is good only for opening; later events carry the instance id. A controller
    // already held is not opened twice.
    if (id < 0 || Find(id) >= 0) return;
    for (int index = 0; index < MostPads; ++index)
        if (Pads.Controllers[index].Handle == nullptr) {
            // If the opening fails, Handle is null: the place stays free and Read reports it as
            // not connected. When all places are taken, the controller is left unopened and its
            // later events find no record.
            Pads.Controllers[index] = Controller{SDL_GameControllerOpen(deviceIndex), id, 0, 0, 0};
            Read(index, nowMs);
            return;
        }
}

void Close(SDL_JoystickID id, Uint32 nowMs) {
    const int index = Find(id);
    if (index < 0) return;
    SDL_GameControllerClose(Pads.Controllers[index].Handle);
    // Emptied before Read, so that what is handed on is an absent controller with no button held
    // and the stick at rest.
    Pads.Controllers[index] = Controller{};
    Read(index, nowMs);
}

} // namespace

int SdlPadControl(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return PadSouth;
    case SDL_CONTROLLER_BUTTON_B:
        return PadEast;
    case SDL_CONTROLLER_BUTTON_X:
        return PadWest;
    case SDL_CONTROLLER_BUTTON_Y:
        return PadNorth;
    case SDL_CONTROLLER_BUTTON_BACK:
        return PadBack;
    case SDL_CONTROLLER_BUTTON_GUIDE:
        return PadGuide;
    case SDL_CONTROLLER_BUTTON_START:
        return PadStart;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
        return PadLeftStickButton;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
        return PadRightStickButton;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return PadLeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return PadRightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return PadDpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return PadDpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return PadDpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return PadDpadRight;
    // Relies on SDL numbering MISC1 and its followers in a row: MISC1 gives PadGuide + 1, the next
    // button PadGuide + 2. Numbers from SDL_CONTROLLER_BUTTON_MAX up all share the last control.
    default:
        // The newer buttons (paddles, a touch pad, a share button) after the standard ones.
        return button < SDL_CONTROLLER_BUTTON_MAX ? PadGuide + 1 + (button - SDL_CONTROLLER_BUTTON_MISC1)
                                                  : PadControls - 1;
    }
}

void GamepadStart() {
    if (Pads.Started) return;
    // A named object lasts to the end of the function and so spans the SDL call below; a temporary
    // would be gone before it.
    const QuietStandardError quiet;
    // After a failure Started stays false, and the next call tries again.
    Pads.Started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

// True means a controller event, even one that changed nothing because its controller is not held
// here; false leaves the event to the caller.
bool GamepadHandleEvent(const SDL_Event& event) {
    const Uint32 at = event.common.timestamp;
    // Runs for every event, of whatever kind, and before the state changes, so the repeat is
    // judged by what was held until now.
    GamepadRepeat(at);
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        Open(event.cdevice.which, at);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        Close(event.cdevice.which, at);
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const int index = Find(event.cbutton.which);
        if (index < 0) return true;
        const unsigned bit = PadBit(SdlPadControl(event.cbutton.button));
        Controller& controller = Pads.Controllers[index];
        if (event.type == SDL_CONTROLLERBUTTONDOWN)
            controller.Controls |= bit;
        else
            controller.Controls &= ~bit;
        Read(index, at);
        return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
        const int index = Find(event.caxis.which);
        if (index < 0) return true;
        Controller& controller = Pads.Controllers[index];
        // Each event carries one axis, so the other coordinate keeps its last value. Motion of the
        // right stick and the triggers ends here without a Read.
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
            controller.StickX = event.caxis.value;
        else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
            controller.StickY = event.caxis.value;
        else
            return true;
        Read(index, at);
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

// Holds only for the nowMs given and until the next event changes a controller, so it has to be
// asked again before each wait.
int GamepadWaitLimitMs(Uint32 nowMs) {
    return PadWaitLimitMs(AnyPadConnected(Pads.Pads), GamepadMsUntilRepeat(nowMs));
}
