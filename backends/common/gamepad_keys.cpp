#include "backends/common/gamepad_keys.h"

#include "backends/common/pc_keys.h"
#include "platform/keyboard.h"

namespace {

constexpr KeyPress SpacePress{' ', 57}; // a key that only answers the prompts

unsigned Axis(unsigned before, int value, unsigned negative, unsigned positive) {
    unsigned held = before & (negative | positive);
    if (value <= -StickPushed) held |= negative;
    if (value > -StickReleased) held &= ~negative;
    if (value >= StickPushed) held |= positive;
    if (value < StickReleased) held &= ~positive;
    return held;
}

} // namespace

unsigned StickHeld(unsigned before, int x, int y) {
    return Axis(before, x, PadLeft, PadRight) | Axis(before, y, PadUp, PadDown);
}

unsigned GamepadArrows(unsigned held) {
    if ((held & PadSouth) != 0) held = (held & ~PadSouth) | PadUp;
    return held & (PadUp | PadLeft | PadRight | PadDown);
}

void UpdateGamepadKeys(GamepadKeys& keys, unsigned held, std::uint32_t nowMs) {
    UpdateHeldKeys(keys, GamepadArrows(held), nowMs, PushKeyPress);
}

KeyPress GamepadButtonPress(GamepadButton button) {
    return button == GamepadButton::Start  ? EnterPress
           : button == GamepadButton::Back ? EscapePress
                                           : SpacePress;
}

void PressGamepadButton(GamepadButton button) {
    PushKeyPress(GamepadButtonPress(button));
}

void RepeatGamepadKeys(GamepadKeys& keys, std::uint32_t nowMs) {
    RepeatHeldKeys(keys, nowMs, PushKeyPress);
}
