// Held buttons as held keys: the page's touch buttons and the gamepads hold directions, and a held
// direction types as a held key of the PC keyboard does. Plain C++, so that it can be tested away
// from a browser.
#pragma once

#include "platform/keyboard.h"

// What can be held, one bit each (page.js uses the same bits).
enum WebHeldKey : unsigned {
    WebHeldUp = 1u << 0,
    WebHeldLeft = 1u << 1,
    WebHeldRight = 1u << 2,
    WebHeldDown = 1u << 3,
};

// A held key on the PC repeats after half a second, 10.9 times a second: the window's gamepad
// rhythm.
constexpr double WebRepeatDelayMs = 500;
constexpr double WebRepeatIntervalMs = 92;

struct WebHeldState {
    unsigned Held = 0;      // what every source together holds
    unsigned Repeating = 0; // the key held down last, which repeats
    double NextRepeatMs = 0;
};

// A new state of what is held (the touch buttons' and the gamepads' together): every key newly
// held is pressed at once and the last of them repeats; letting go of the repeating key ends the
// repeat, even while another stays held, as on the keyboard. Each press goes to push.
void WebHeldUpdate(WebHeldState& state, unsigned held, double nowMs, bool (*push)(KeyPress));

// Gives the repeats that fell due by nowMs, as the keyboard goes on repeating while nobody reads
// (the type-ahead takes what it can; after a very long while the rhythm starts afresh).
void WebHeldRepeat(WebHeldState& state, double nowMs, bool (*push)(KeyPress));

// Milliseconds until the next repeat, or -1 when nothing repeats.
double WebHeldMsUntilRepeat(const WebHeldState& state, double nowMs);
