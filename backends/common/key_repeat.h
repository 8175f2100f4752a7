// The rhythm of a held key: it repeats as the PC keyboard's do, so that a gamepad's button or a
// touch button held down reads to the game like a held key. Times are milliseconds of a 32-bit
// clock that may wrap (SDL's ticks, say).
#pragma once

#include "platform/keyboard.h"

#include <cstdint>

// A held key on the PC repeats after half a second, 10.9 times a second.
constexpr std::uint32_t RepeatDelayMs = 500;
constexpr std::uint32_t RepeatIntervalMs = 92;

struct KeyRepeat {
    unsigned Key = 0;         // the caller's name for the repeating key; 0 when none repeats
    std::uint32_t NextMs = 0; // when it repeats next
};

// The key was newly held at nowMs: it repeats from now on, in place of any other, as the last key
// held down does on the keyboard.
void StartRepeat(KeyRepeat& repeat, unsigned key, std::uint32_t nowMs);

// Letting go of the repeating key ends the repeat, even while another stays held.
void StopRepeat(KeyRepeat& repeat);

// How many repeats fell due by nowMs; they count as given. All of them are given, as the keyboard
// goes on repeating while nobody reads (the type-ahead keeps what it can), but after more than
// most of them the rhythm starts afresh from nowMs.
int TakeDueRepeats(KeyRepeat& repeat, std::uint32_t nowMs, int most);

// Milliseconds until the next repeat (0 when one is due), or -1 when nothing repeats.
int MsUntilRepeat(const KeyRepeat& repeat, std::uint32_t nowMs);

// Held buttons as held arrow keys: a gamepad's directions, the page's touch buttons. What can be
// held, one bit each (the page's script uses the same bits).
enum HeldKey : unsigned {
    HeldUp = 1u << 0,
    HeldLeft = 1u << 1,
    HeldRight = 1u << 2,
    HeldDown = 1u << 3,
};

struct HeldKeys {
    unsigned Held = 0; // what every source together holds
    KeyRepeat Repeat;  // the key held down last, which repeats
};

// A new state of what is held (every source's together): every key newly held is pressed at once
// and the last of them repeats; letting go of the repeating key ends the repeat, even while
// another stays held, as on the keyboard. The repeats due before the change come first, so that
// presses keep their order. Each press goes to push.
void UpdateHeldKeys(HeldKeys& keys, unsigned held, std::uint32_t nowMs, bool (*push)(KeyPress));

// Gives the repeats of the held key that fell due by nowMs; the type-ahead keeps what it can.
void RepeatHeldKeys(HeldKeys& keys, std::uint32_t nowMs, bool (*push)(KeyPress));
