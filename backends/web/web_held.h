// Held buttons as held keys: the page's touch buttons and the gamepads hold directions, and a held
// direction types as a held key of the PC keyboard does, in the shared rhythm.
#pragma once

#include "backends/common/key_repeat.h"
#include "platform/keyboard.h"

#include <cstdint>

// What can be held, one bit each (page.js uses the same bits).
enum WebHeldKey : unsigned {
    WebHeldUp = 1u << 0,
    WebHeldLeft = 1u << 1,
    WebHeldRight = 1u << 2,
    WebHeldDown = 1u << 3,
};

struct WebHeldState {
    unsigned Held = 0; // what every source together holds
    KeyRepeat Repeat;  // the key held down last, which repeats
};

// A new state of what is held (the touch buttons' and the gamepads' together): every key newly
// held is pressed at once and the last of them repeats; letting go of the repeating key ends the
// repeat, even while another stays held, as on the keyboard and as the window's gamepad does.
// Each press goes to push.
void WebHeldUpdate(WebHeldState& state, unsigned held, std::uint32_t nowMs, bool (*push)(KeyPress));

// Gives the repeats that fell due by nowMs.
void WebHeldRepeat(WebHeldState& state, std::uint32_t nowMs, bool (*push)(KeyPress));
