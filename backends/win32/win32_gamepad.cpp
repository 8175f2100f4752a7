#include "backends/win32/win32_gamepad.h"

#include "backends/common/clock.h"
#include "backends/common/gamepad_keys.h"
#include "backends/win32/win32_keys.h"
#include "backends/win32/win32_system.h"
#include "platform/keyboard.h"

#include <initializer_list>

XInputGetStateCall XInputGetStateFunction = nullptr;

namespace {

constexpr DWORD MaxPads = XUSER_MAX_COUNT;
static_assert(MaxPads <= MostPads);
constexpr std::uint32_t LookForPadsEveryMs = 1000;

struct GamepadState {
    bool Started;
    DWORD Packets[MaxPads];   // each state's number: unchanged means nothing moved
    GamepadSet Pads;          // what each pad holds
    std::uint32_t NextLookMs; // when the empty places are asked again
    bool Looked;
    GamepadKeys Keys;
};
GamepadState Gamepads;

} // namespace

void GamepadStart() {
    if (Gamepads.Started) return;
    Gamepads.Started = true;
    if (XInputGetStateFunction != nullptr) return;
    // From the system's own folder, never from beside the exe; the newest first, Windows 7 has
    // only the older two.
    for (const wchar_t* name : {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll"}) {
        const HMODULE library = LoadSystemLibrary(name);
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
    for (DWORD index = 0; index < MaxPads; ++index) {
        const bool connected = Gamepads.Pads.Pads[index].Connected;
        if (!connected && !look) continue;
        XINPUT_STATE state{};
        if (XInputGetStateFunction(index, &state) != ERROR_SUCCESS) {
            ReadPad(Gamepads.Pads, static_cast<int>(index), false, 0, 0, 0, PushKeyPress);
            continue;
        }
        if (connected && state.dwPacketNumber == Gamepads.Packets[index]) continue;
        Gamepads.Packets[index] = state.dwPacketNumber;
        // The stick's y grows upwards.
        ReadPad(Gamepads.Pads, static_cast<int>(index), true, XInputControls(state.Gamepad.wButtons),
                state.Gamepad.sThumbLX, -int{state.Gamepad.sThumbLY}, PushKeyPress);
    }
    UpdateGamepadKeys(Gamepads.Keys, GamepadsHeld(Gamepads.Pads), nowMs);
}

int GamepadWaitLimitMs(std::uint32_t nowMs) {
    return PadWaitLimitMs(AnyPadConnected(Gamepads.Pads), MsUntilRepeat(Gamepads.Keys.Repeat, nowMs));
}

void GamepadLookAgain() {
    Gamepads.Looked = false;
}

void GamepadStop() {
    const bool started = Gamepads.Started;
    Gamepads = GamepadState{};
    Gamepads.Started = started;
}
