// A gamepad as the PC keyboard it stands for: the D-pad or the left stick give the arrows, the
// south button (A) gives Up, Start gives Enter, Back gives Esc and any other button a key that
// only answers the prompts. A direction held down repeats as a held key does. Each backend says
// what its pads hold; the presses come from here. Times are milliseconds of a 32-bit clock.
#pragma once

#include "backends/common/key_repeat.h"

#include <cstdint>

// What a pad can hold, one bit each: the held arrow keys, and the south button.
enum GamepadHeld : unsigned {
    PadUp = HeldUp,
    PadLeft = HeldLeft,
    PadRight = HeldRight,
    PadDown = HeldDown,
    PadSouth = 1u << 4, // gives Up
};

// The buttons that act once when pressed.
enum class GamepadButton { Start, Back, Other };

// A stick counts as pushed past half way and as let go below a third, so that a stick resting
// near the line does not flutter.
constexpr int StickPushed = 16384;
constexpr int StickReleased = 10923;

// What the left stick holds now, given what it held before and its position (x to the right,
// y downwards, each from -32768 to 32767).
unsigned StickHeld(unsigned before, int x, int y);

// What all pads together hold, and the last direction held down, which repeats.
using GamepadKeys = HeldKeys;

// A new state of what all pads together hold: each key newly held is pressed, and the last of
// them repeats; letting go of it ends the repeat, even while another stays held (UpdateHeldKeys).
void UpdateGamepadKeys(GamepadKeys& keys, unsigned held, std::uint32_t nowMs);

// A button pressed (not held): Start, Back or any other.
void PressGamepadButton(GamepadButton button);

// The press a button gives, for a backend that hands presses on itself (the page, which shows
// them, and adds its touch buttons to what the pads hold).
KeyPress GamepadButtonPress(GamepadButton button);

// The arrow keys that what the pads hold stands for (the south button as Up), as HeldKey bits.
unsigned GamepadArrows(unsigned held);

// Gives the repeats of the held direction that fell due by nowMs.
void RepeatGamepadKeys(GamepadKeys& keys, std::uint32_t nowMs);
