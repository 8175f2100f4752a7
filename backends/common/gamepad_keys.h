// A gamepad as the PC keyboard it stands for: the D-pad or the left stick give the arrows, the
// south button gives Up, Start gives Enter, Back gives Esc and any other button a key that only
// answers the prompts. A direction held down repeats as a held key does. Each backend names its
// platform's buttons by the controls below and hands over what its pads hold; which key each
// control gives, the presses and the rhythm of looking at the pads come from here. Times are
// milliseconds of a 32-bit clock.
#pragma once

#include "backends/common/key_repeat.h"

#include <cstdint>

// A pad's controls in the standard layout, by number (the browser's gamepads report them so):
// a pad's state is a bit for each control pressed. Numbers past PadGuide are further buttons,
// which act as any other.
enum PadControl : int {
    PadSouth = 0, // gives Up
    PadEast = 1,
    PadWest = 2,
    PadNorth = 3,
    PadLeftShoulder = 4,
    PadRightShoulder = 5,
    PadLeftTrigger = 6,
    PadRightTrigger = 7,
    PadBack = 8,  // gives Esc
    PadStart = 9, // gives Enter
    PadLeftStickButton = 10,
    PadRightStickButton = 11,
    PadDpadUp = 12,
    PadDpadDown = 13,
    PadDpadLeft = 14,
    PadDpadRight = 15,
    PadGuide = 16,
    PadControls = 32,
};

constexpr unsigned PadBit(int control) {
    return 1u << control;
}

// The arrow a control holds down (a HeldKey bit), or 0 for a control that presses a key once.
unsigned ControlHolds(int control);

// The key a control that acts once presses.
KeyPress ControlPress(int control);

// A stick counts as pushed past half way and as let go below a third, so that a stick resting
// near the line does not flutter.
constexpr int StickPushed = 16384;
constexpr int StickReleased = 10923;

// What the left stick holds now (HeldKey bits), given what it held before and its position (x to
// the right, y downwards, each from -32768 to 32767).
unsigned StickHeld(unsigned before, int x, int y);

// The pads a backend reads, each by its place.
constexpr int MostPads = 8;
struct PadState {
    bool Connected = false;
    unsigned Controls = 0; // PadBit of each control pressed
    unsigned Stick = 0;    // what the left stick holds
};
struct GamepadSet {
    PadState Pads[MostPads];
};

// One pad as read now (or gone, when not connected): each control newly pressed that acts once
// gives its key to push, in the order of the controls; the stick stands at (x, y), y downwards.
void ReadPad(GamepadSet& pads, int index, bool connected, unsigned controls, int x, int y,
             bool (*push)(KeyPress));

// The arrows that all pads together hold, as HeldKey bits.
unsigned GamepadsHeld(const GamepadSet& pads);

bool AnyPadConnected(const GamepadSet& pads);

// Pads are looked at about once a display refresh: a button is seen as soon as a key would be,
// at no cost worth naming.
constexpr int PadLookEveryMs = 16;

// How long a wait for events may last so that the pads are not kept waiting (their buttons wake
// no wait): until the next look while a pad is there, or the next repeat when that comes sooner;
// with no pad, until the next repeat, or -1 when none is due.
int PadWaitLimitMs(bool padConnected, int msUntilRepeat);

// The controls newly pressed (PadBit each) hold one that plays again after the game ended: Start
// (Enter) or any other that presses a key, but not Back (Esc) nor a direction.
bool PadPlaysAgain(unsigned pressed);

// What all pads together hold, and the last direction held down, which repeats.
using GamepadKeys = HeldKeys;

// A new state of what all pads together hold: each key newly held is pressed, and the last of
// them repeats; letting go of it ends the repeat, even while another stays held (UpdateHeldKeys).
void UpdateGamepadKeys(GamepadKeys& keys, unsigned held, std::uint32_t nowMs);

// Gives the repeats of the held direction that fell due by nowMs.
void RepeatGamepadKeys(GamepadKeys& keys, std::uint32_t nowMs);
