/*
 * Turns SDL's key events into the presses of a PC keyboard by two routes that share one rule on
 * modifiers. A key-down event is reduced to a PcKey, the layout's ASCII character and the Shift,
 * Ctrl and Alt states, and TranslatePcKey decides whether that gives a press. A text event gives
 * its characters as code page 437 codes, unless Alt or plain Ctrl is held. Nothing is kept between
 * calls.
 */
#include "backends/sdl/sdl_keys.h"

#include "backends/common/pc_keys.h"
#include "platform/text.h"

namespace {

bool AltHeld(Uint16 modifiers) {
    // The right Alt of many layouts is AltGr, which types characters rather than Alt combinations.
    return (modifiers & KMOD_LALT) != 0 || ((modifiers & KMOD_RALT) != 0 && (modifiers & KMOD_MODE) == 0);
}

bool CtrlHeld(Uint16 modifiers) {
    return (modifiers & KMOD_CTRL) != 0;
}

struct KeyOfScancode {
    SDL_Scancode Scancode;
    PcKey Key;
};
constexpr KeyOfScancode Keys[] = {
    {SDL_SCANCODE_ESCAPE, PcKey::Escape},     {SDL_SCANCODE_RETURN, PcKey::Enter},
    {SDL_SCANCODE_KP_ENTER, PcKey::Enter},    {SDL_SCANCODE_BACKSPACE, PcKey::Backspace},
    {SDL_SCANCODE_TAB, PcKey::Tab},           {SDL_SCANCODE_UP, PcKey::Up},
    {SDL_SCANCODE_LEFT, PcKey::Left},         {SDL_SCANCODE_RIGHT, PcKey::Right},
    {SDL_SCANCODE_DOWN, PcKey::Down},         {SDL_SCANCODE_HOME, PcKey::Home},
    {SDL_SCANCODE_END, PcKey::End},           {SDL_SCANCODE_PAGEUP, PcKey::PageUp},
    {SDL_SCANCODE_PAGEDOWN, PcKey::PageDown}, {SDL_SCANCODE_INSERT, PcKey::Insert},
    {SDL_SCANCODE_DELETE, PcKey::Delete},     {SDL_SCANCODE_F11, PcKey::F11},
    {SDL_SCANCODE_F12, PcKey::F12},
};

// The keypad's keys with NumLock off, when they do not type digits.
constexpr KeyOfScancode KeypadKeys[] = {
    {SDL_SCANCODE_KP_8, PcKey::Up},     {SDL_SCANCODE_KP_4, PcKey::Left},
    {SDL_SCANCODE_KP_6, PcKey::Right},  {SDL_SCANCODE_KP_2, PcKey::Down},
    {SDL_SCANCODE_KP_7, PcKey::Home},   {SDL_SCANCODE_KP_1, PcKey::End},
    {SDL_SCANCODE_KP_9, PcKey::PageUp}, {SDL_SCANCODE_KP_3, PcKey::PageDown},
    {SDL_SCANCODE_KP_0, PcKey::Insert}, {SDL_SCANCODE_KP_PERIOD, PcKey::Delete},
};

// The ranges are turned by offset, so PcKey must keep its letters and its digits in SDL's order:
// SDL_SCANCODE_0 lies nine after SDL_SCANCODE_1 and so gives the value nine after Digit1.
PcKey KeyOf(SDL_Scancode scancode, bool numLock) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return static_cast<PcKey>(static_cast<int>(PcKey::A) + (scancode - SDL_SCANCODE_A));
    // SDL's digits run 1 to 9 then 0, as the keyboard's row does.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0)
        return static_cast<PcKey>(static_cast<int>(PcKey::Digit1) + (scancode - SDL_SCANCODE_1));
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10)
        return FunctionKey(scancode - SDL_SCANCODE_F1 + 1);
    for (const KeyOfScancode& key : Keys)
        if (key.Scancode == scancode) return key.Key;
    // With NumLock on, a keypad digit falls through to Other, so that it does not also act as an
    // arrow or Home.
    if (!numLock)
        for (const KeyOfScancode& key : KeypadKeys)
            if (key.Scancode == scancode) return key.Key;
    return PcKey::Other;
}

} // namespace

// Goes by the layout's key code, not the key's position. AltGr with Enter does not count, because
// AltHeld leaves it out.
bool IsFullscreenToggle(SDL_Keycode keycode, Uint16 modifiers) {
    return AltHeld(modifiers) && (keycode == SDLK_RETURN || keycode == SDLK_KP_ENTER);
}

bool TranslateKeyDown(SDL_Scancode scancode, SDL_Keycode keycode, Uint16 modifiers, KeyPress& press) {
    PcKeyDown down;
    down.Key = KeyOf(scancode, (modifiers & KMOD_NUM) != 0);
    // The key code is the layout's character for the key, where it types one.
    down.LayoutChar = keycode >= 0 && keycode < 0x80 ? static_cast<char32_t>(keycode) : 0;
    down.Modifiers = PcModifiers{(modifiers & KMOD_SHIFT) != 0, CtrlHeld(modifiers), AltHeld(modifiers)};
    return TranslatePcKey(down, press);
}

int TranslateTextInput(const char* utf8, Uint16 modifiers, KeyPress* presses, int capacity) {
    // Ctrl counts here only without the mode modifier, since AltGr may be reported together with
    // Ctrl and its characters must still get through.
    if (AltHeld(modifiers) || (CtrlHeld(modifiers) && (modifiers & KMOD_MODE) == 0)) return 0;
    constexpr int MaxChars = 32; // SDL's text event holds at most 31 bytes
    std::uint8_t codes[MaxChars];
    const int count = Utf8ToCp437(utf8, codes, capacity < MaxChars ? capacity : MaxChars);
    // Text has no key behind it, so the second field of each press stays 0.
    for (int i = 0; i < count; ++i)
        presses[i] = KeyPress{codes[i], 0};
    return count;
}
