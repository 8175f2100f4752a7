/*
 * Turns what the pads hold into key presses by two paths. ReadPad pushes the keys of controls that
 * act once as they go down, and stores each pad's buttons and stick for GamepadsHeld to merge into
 * one set of arrows. UpdateGamepadKeys compares that set with the one before, so a pad's new state
 * reaches the arrows only once it has been read and merged.
 */
#include "backends/common/gamepad_keys.h"

#include "backends/common/pc_keys.h"
#include "platform/keyboard.h"

namespace {

constexpr KeyPress SpacePress{' ', 57}; // a key that only answers the prompts

// Between the two thresholds the earlier state stands: at 12000 a positive direction already held
// stays held, but one not held is not begun. A jump from one end to the other swaps both bits in
// one call.
unsigned Axis(unsigned before, int value, unsigned negative, unsigned positive) {
    unsigned held = before & (negative | positive);
    if (value <= -StickPushed) held |= negative;
    if (value > -StickReleased) held &= ~negative;
    if (value >= StickPushed) held |= positive;
    if (value < StickReleased) held &= ~positive;
    return held;
}

} // namespace

unsigned ControlHolds(int control) {
    switch (control) {
    case PadSouth:
    case PadDpadUp:
        return HeldUp;
    case PadDpadDown:
        return HeldDown;
    case PadDpadLeft:
        return HeldLeft;
    case PadDpadRight:
        return HeldRight;
    default:
        return 0;
    }
}

KeyPress ControlPress(int control) {
    return control == PadStart ? EnterPress : control == PadBack ? EscapePress : SpacePress;
}

unsigned StickHeld(unsigned before, int x, int y) {
    return Axis(before, x, HeldLeft, HeldRight) | Axis(before, y, HeldUp, HeldDown);
}

void ReadPad(GamepadSet& pads, int index, bool connected, unsigned controls, int x, int y,
             bool (*push)(KeyPress)) {
    if (index < 0 || index >= MostPads) return;
    PadState& pad = pads.Pads[index];
    if (!connected) {
        // Forgetting the state drops its arrows from the next merge; a button still down when the
        // pad returns counts as newly pressed.
        pad = PadState{};
        return;
    }
    const unsigned pressed = controls & ~pad.Controls;
    for (int control = 0; control < PadControls; ++control)
        if ((pressed & PadBit(control)) != 0 && ControlHolds(control) == 0) push(ControlPress(control));
    pad.Connected = true;
    pad.Controls = controls;
    pad.Stick = StickHeld(pad.Stick, x, y);
}

unsigned GamepadsHeld(const GamepadSet& pads) {
    unsigned held = 0;
    for (const PadState& pad : pads.Pads) {
        held |= pad.Stick;
        for (int control = 0; control < PadControls; ++control)
            if ((pad.Controls & PadBit(control)) != 0) held |= ControlHolds(control);
    }
    return held;
}

bool AnyPadConnected(const GamepadSet& pads) {
    for (const PadState& pad : pads.Pads)
        if (pad.Connected) return true;
    return false;
}

int PadWaitLimitMs(bool padConnected, int msUntilRepeat) {
    if (!padConnected) return msUntilRepeat;
    // The test for 0 or more keeps -1, no repeat due, from passing as the shortest wait: 5 gives
    // 5, while 40 and -1 give 16.
    return msUntilRepeat >= 0 && msUntilRepeat < PadLookEveryMs ? msUntilRepeat : PadLookEveryMs;
}

bool PadPlaysAgain(unsigned pressed) {
    for (int control = 0; control < PadControls; ++control)
        if ((pressed & PadBit(control)) != 0 && ControlHolds(control) == 0 &&
            ControlPress(control).Char != EscapePress.Char)
            return true;
    return false;
}

void UpdateGamepadKeys(GamepadKeys& keys, unsigned held, std::uint32_t nowMs) {
    UpdateHeldKeys(keys, held, nowMs, PushKeyPress);
}

void RepeatGamepadKeys(GamepadKeys& keys, std::uint32_t nowMs) {
    RepeatHeldKeys(keys, nowMs, PushKeyPress);
}
