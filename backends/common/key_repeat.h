// The rhythm of a held key: it repeats as the PC keyboard's do, so that a gamepad's button or a
// touch button held down reads to the game like a held key. Times are milliseconds of a 32-bit
// clock that may wrap (SDL's ticks, say).
#pragma once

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
