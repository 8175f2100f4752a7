#include "backends/win32/win32_gamepad.h"

#include "backends/common/clock.h"
#include "backends/common/gamepad_keys.h"

#include <cwchar>
#include <initializer_list>

XInputGetStateCall XInputGetStateFunction = nullptr;

namespace {

constexpr DWORD MaxPads = XUSER_MAX_COUNT;
constexpr std::uint32_t LookForPadsEveryMs = 1000;
// About a display refresh: a button is seen as soon as a key would be, at no cost worth naming.
constexpr int ReadPadsEveryMs = 16;

struct Pad {
    bool Connected;
    DWORD Packet;   // the state's number: unchanged means nothing moved
    WORD Buttons;   // as last read
    unsigned Stick; // what the left stick holds
};

struct GamepadState {
    bool Started;
    Pad Pads[MaxPads];
    std::uint32_t NextLookMs; // when the empty places are asked again
    bool Looked;
    GamepadKeys Keys;
};
GamepadState Gamepads;

unsigned DirectionsOf(WORD buttons) {
    unsigned held = 0;
    if ((buttons & XINPUT_GAMEPAD_DPAD_UP) != 0) held |= PadUp;
    if ((buttons & XINPUT_GAMEPAD_DPAD_LEFT) != 0) held |= PadLeft;
    if ((buttons & XINPUT_GAMEPAD_DPAD_RIGHT) != 0) held |= PadRight;
    if ((buttons & XINPUT_GAMEPAD_DPAD_DOWN) != 0) held |= PadDown;
    if ((buttons & XINPUT_GAMEPAD_A) != 0) held |= PadSouth;
    return held;
}

// The buttons that act once, in the order of their bits.
void PressButtons(WORD pressed) {
    constexpr WORD Directions = XINPUT_GAMEPAD_DPAD_UP | XINPUT_GAMEPAD_DPAD_DOWN | XINPUT_GAMEPAD_DPAD_LEFT |
                                XINPUT_GAMEPAD_DPAD_RIGHT;
    pressed &= static_cast<WORD>(~(Directions | XINPUT_GAMEPAD_A));
    for (WORD bit = 1; bit != 0; bit = static_cast<WORD>(bit << 1)) {
        if ((pressed & bit) == 0) continue;
        PressGamepadButton(bit == XINPUT_GAMEPAD_START  ? GamepadButton::Start
                           : bit == XINPUT_GAMEPAD_BACK ? GamepadButton::Back
                                                        : GamepadButton::Other);
    }
}

} // namespace

void GamepadStart() {
    if (Gamepads.Started) return;
    Gamepads.Started = true;
    if (XInputGetStateFunction != nullptr) return;
    // From the system's own folder by its full path, never from beside the exe; the newest
    // first, Windows 7 has only the older two.
    wchar_t path[MAX_PATH + 32];
    const UINT folder = GetSystemDirectoryW(path, MAX_PATH);
    if (folder == 0 || folder >= MAX_PATH) return;
    for (const wchar_t* name : {L"\\xinput1_4.dll", L"\\xinput1_3.dll", L"\\xinput9_1_0.dll"}) {
        std::wcscpy(path + folder, name);
        const HMODULE library = LoadLibraryW(path);
        if (library == nullptr) continue;
        XInputGetStateFunction = reinterpret_cast<XInputGetStateCall>(
            reinterpret_cast<void*>(GetProcAddress(library, "XInputGetState")));
        if (XInputGetStateFunction != nullptr) return;
        FreeLibrary(library);
    }
}

void GamepadPoll(std::uint32_t nowMs) {
    if (!Gamepads.Started || XInputGetStateFunction == nullptr) return;
    // The repeats that fell due before what is read now, so that presses keep their order.
    RepeatGamepadKeys(Gamepads.Keys, nowMs);
    const bool look = !Gamepads.Looked || Reached(nowMs, Gamepads.NextLookMs);
    if (look) {
        Gamepads.Looked = true;
        Gamepads.NextLookMs = nowMs + LookForPadsEveryMs;
    }
    unsigned held = 0;
    for (DWORD index = 0; index < MaxPads; ++index) {
        Pad& pad = Gamepads.Pads[index];
        if (!pad.Connected && !look) continue;
        XINPUT_STATE state{};
        if (XInputGetStateFunction(index, &state) != ERROR_SUCCESS) {
            pad = Pad{};
            continue;
        }
        const WORD buttons = state.Gamepad.wButtons;
        if (!pad.Connected || state.dwPacketNumber != pad.Packet) {
            // The stick's y grows upwards.
            pad.Stick = StickHeld(pad.Stick, state.Gamepad.sThumbLX, -int{state.Gamepad.sThumbLY});
            PressButtons(static_cast<WORD>(buttons & ~pad.Buttons));
            pad.Buttons = buttons;
            pad.Packet = state.dwPacketNumber;
            pad.Connected = true;
        }
        held |= DirectionsOf(pad.Buttons) | pad.Stick;
    }
    UpdateGamepadKeys(Gamepads.Keys, held, nowMs);
}

int GamepadWaitLimitMs(std::uint32_t nowMs) {
    const int untilRepeat = MsUntilRepeat(Gamepads.Keys.Repeat, nowMs);
    bool connected = false;
    for (const Pad& pad : Gamepads.Pads)
        connected = connected || pad.Connected;
    if (!connected) return untilRepeat;
    return untilRepeat >= 0 && untilRepeat < ReadPadsEveryMs ? untilRepeat : ReadPadsEveryMs;
}

void GamepadStop() {
    const bool started = Gamepads.Started;
    Gamepads = GamepadState{};
    Gamepads.Started = started;
}
