// From the browser's keyboard events to the PC's key codes. Plain C++, so that the rules can be
// tested away from a browser.
#pragma once

#include "platform/keyboard.h"

struct WebKeyEvent {
    const char* Code; // KeyboardEvent.code: the key's place on the keyboard
    const char* Key;  // KeyboardEvent.key: what the user's layout makes of it
    bool Shift;
    bool Ctrl;
    bool Alt;
};

// The press a key-down event gives, or false when it gives none.
bool TranslateWebKey(const WebKeyEvent& event, KeyPress& press);

// Whether the browser's own action for the key is kept (reload, developer tools, its full
// screen, Ctrl shortcuts); every other key that gives a press is the game's alone, so that
// arrows and the space bar never scroll the page.
bool BrowserKeepsKey(const WebKeyEvent& event);

// Alt+Enter switches the page to the full screen and back; it never reaches the game.
bool IsWebFullscreenToggle(const WebKeyEvent& event);
