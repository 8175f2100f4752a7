#include "backends/common/gamepad_keys.h"

#include "backends/common/pc_keys.h"
#include "platform/keyboard.h"

namespace {

constexpr KeyPress SpacePress{' ', 57}; // a key that only answers the prompts

KeyPress PressOf(unsigned held) {
    switch (held) {
    case PadUp:
        return KeyPress{0, ScanUp};
    case PadLeft:
        return KeyPress{0, ScanLeft};
    case PadRight:
        return KeyPress{0, ScanRight};
    default:
        return KeyPress{0, ScanDown};
    }
}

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

void UpdateGamepadKeys(GamepadKeys& keys, unsigned held, std::uint32_t nowMs) {
    if ((held & PadSouth) != 0) held = (held & ~PadSouth) | PadUp;
    held &= PadUp | PadLeft | PadRight | PadDown;
    const unsigned entered = held & ~keys.Held;
    for (unsigned key = PadUp; key <= PadDown; key <<= 1)
        if ((entered & key) != 0) {
            PushKeyPress(PressOf(key));
            StartRepeat(keys.Repeat, key, nowMs);
        }
    if ((held & keys.Repeat.Key) == 0) StopRepeat(keys.Repeat);
    keys.Held = held;
}

void PressGamepadButton(GamepadButton button) {
    PushKeyPress(button == GamepadButton::Start ? EnterPress
                 : button == GamepadButton::Back ? EscapePress
                                                 : SpacePress);
}

void RepeatGamepadKeys(GamepadKeys& keys, std::uint32_t nowMs) {
    if (keys.Repeat.Key == 0) return;
    const KeyPress press = PressOf(keys.Repeat.Key);
    for (int due = TakeDueRepeats(keys.Repeat, nowMs, TypeAheadCapacity); due > 0; --due)
        PushKeyPress(press);
}
