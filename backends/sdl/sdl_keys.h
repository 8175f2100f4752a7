// From SDL's keyboard events to the PC's key codes.
#pragma once

#include "platform/keyboard.h"

#include <SDL.h>

// The press a key-down event gives, or false when it gives none here: keys that type a
// character come through the text event instead, so that they follow the user's layout.
bool TranslateKeyDown(SDL_Scancode scancode, SDL_Keycode keycode, Uint16 modifiers, KeyPress& press);

// The presses a text event gives: its characters in code page 437, those the code page lacks
// dropped. Text typed with Ctrl or Alt held gives none, as the key-down event took those.
// Returns the number of presses written (at most capacity).
int TranslateTextInput(const char* utf8, Uint16 modifiers, KeyPress* presses, int capacity);

// Alt+Enter switches between a window and the full screen; it never reaches the game.
bool IsFullscreenToggle(SDL_Keycode keycode, Uint16 modifiers);

// Keys go to SDL a handful at a time (it searches its queue at every release); a flood is taken
// whole, but never more of it than the key store holds (1024), so that one pump ends.
constexpr int KeysAtOnce = 32;
constexpr int MostKeyRounds = 1024 / KeysAtOnce + 1;

// Takes the keys held back in rounds: each hands at most KeysAtOnce of them on (release(most)) and
// takes the events that came (take()), until none are held back (waiting()) or MostKeyRounds.
template <typename Release, typename Take, typename Waiting>
void TakeKeysInRounds(Release release, Take take, Waiting waiting) {
    for (int round = 0; round < MostKeyRounds; ++round) {
        release(KeysAtOnce);
        take();
        if (!waiting()) break;
    }
}
