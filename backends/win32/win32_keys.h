// From the Win32 keyboard messages to the PC's key codes. Plain numbers in and out, so that the
// translation is the same (and tested) on every build machine.
#pragma once

#include "platform/keyboard.h"

#include <cstdint>

// The modifier keys as GetKeyState reports them when the message arrives.
struct Win32Modifiers {
    bool Shift = false;
    bool Ctrl = false; // either Ctrl key
    bool LeftAlt = false;
    bool RightAlt = false; // AltGr on many layouts: Windows then also reports a left Ctrl
    bool NumLock = false;
};

// The press a WM_KEYDOWN or WM_SYSKEYDOWN gives, from lParam's scan code (bits 16 to 23), its
// extended-key bit (24) and the virtual key; false when it gives none here: keys that type a
// character come through WM_CHAR instead, so that they follow the user's layout.
bool TranslateWin32KeyDown(std::uint8_t scanCode, bool extended, unsigned virtualKey,
                           Win32Modifiers modifiers, KeyPress& press);

// The press one UTF-16 unit of WM_CHAR gives, in code page 437; false for characters the code page
// lacks, for control characters (the key-down message gave those) and for surrogate halves.
bool TranslateWin32Char(std::uint16_t unit, KeyPress& press);

// A rectangle of the desktop, as RECT holds it.
struct Win32Area {
    long Left, Top, Right, Bottom;
};
// What the system tells of a monitor (MONITORINFO): the whole of it, and what the taskbar and the
// docked bars leave of it.
struct Win32Monitor {
    Win32Area Whole;
    Win32Area Work;
};
// Where the full screen lies: over the whole monitor, the taskbar's strip included.
Win32Area FullscreenArea(const Win32Monitor& monitor);

// A pad's buttons as XInput reports them (wButtons, a bit each) as the PadBit of the controls
// they stand for (gamepad_keys.h).
unsigned XInputControls(std::uint16_t buttons);

// Alt+Enter switches between a window and the full screen; it never reaches the game.
bool IsWin32FullscreenToggle(unsigned virtualKey, Win32Modifiers modifiers);
