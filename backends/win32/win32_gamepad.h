// Gamepads through XInput, loaded when the window opens: without the DLL the game simply has no
// gamepad, and the exe imports only what every Windows has. Up to four pads, plugged in at any time.
#pragma once

#include <windows.h>
// Needs the types of windows.h.
#include <xinput.h>

#include <cstdint>

// The state call of XInput. GamepadStart loads it from the system's DLL when none is set; a test
// sets its own stand-in before.
using XInputGetStateCall = DWORD(WINAPI*)(DWORD pad, XINPUT_STATE* state);
extern XInputGetStateCall XInputGetStateFunction;

void GamepadStart();

// Reads the pads and gives the presses of what changed and the repeats that fell due by nowMs
// (GetTickCount's clock). A pad that is not there is looked for once a second, as asking for an
// empty place costs the system much more than reading a pad.
void GamepadPoll(std::uint32_t nowMs);

// How long a wait for events may last at most so that the pads are not kept waiting (their
// buttons wake no wait), or -1 when no pad is there and no repeat is due.
int GamepadWaitLimitMs(std::uint32_t nowMs);

// Looks for pads in the empty places at the next poll: the system says a device came.
void GamepadLookAgain();

// Forgets every pad and what it held.
void GamepadStop();
