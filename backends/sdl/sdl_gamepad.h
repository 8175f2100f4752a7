// Gamepads through SDL's game controller API, turned into the key presses of the PC keyboard.
#pragma once

#include <SDL.h>

// Starts SDL's game controller subsystem; controllers present now and plugged in later arrive as
// events. Without the subsystem the game simply has no gamepad.
void GamepadStart();

// Takes a controller's event (true), or leaves the event to the caller (false). Any event first
// lets the repeats of a held direction that fell due before it through, so that presses keep
// the order in which they happened.
bool GamepadHandleEvent(const SDL_Event& event);

// The control an SDL controller button stands for (a PadControl).
int SdlPadControl(Uint8 button);

// Gives the repeats of the held direction that are due by nowMs (SDL's tick clock).
void GamepadRepeat(Uint32 nowMs);

// Milliseconds until the next repeat is due, or -1 when nothing is held.
int GamepadMsUntilRepeat(Uint32 nowMs);

// How long a wait for events may last at most so that the controllers are not kept waiting, or
// -1 when none is plugged in: their buttons wake no wait for events, they are looked at when the
// events are taken.
int GamepadWaitLimitMs(Uint32 nowMs);
