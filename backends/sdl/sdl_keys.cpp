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

KeyPress Extended(std::uint8_t scan) {
    return KeyPress{0, scan};
}

// Scan codes of the PC keyboard for the letter keys, by position.
std::uint8_t LetterScan(SDL_Scancode scancode) {
    static constexpr std::uint8_t Scans[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                               49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    return Scans[scancode - SDL_SCANCODE_A];
}

struct NavigationKey {
    SDL_Scancode Scancode;
    SDL_Scancode KeypadScancode; // the same key on the keypad with NumLock off
    NavigationCodes Codes;
};
constexpr NavigationKey NavigationKeys[] = {
    {SDL_SCANCODE_UP, SDL_SCANCODE_KP_8, UpCodes},
    {SDL_SCANCODE_LEFT, SDL_SCANCODE_KP_4, LeftCodes},
    {SDL_SCANCODE_RIGHT, SDL_SCANCODE_KP_6, RightCodes},
    {SDL_SCANCODE_DOWN, SDL_SCANCODE_KP_2, DownCodes},
    {SDL_SCANCODE_HOME, SDL_SCANCODE_KP_7, HomeCodes},
    {SDL_SCANCODE_END, SDL_SCANCODE_KP_1, EndCodes},
    {SDL_SCANCODE_PAGEUP, SDL_SCANCODE_KP_9, PageUpCodes},
    {SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_KP_3, PageDownCodes},
    {SDL_SCANCODE_INSERT, SDL_SCANCODE_KP_0, InsertCodes},
    {SDL_SCANCODE_DELETE, SDL_SCANCODE_KP_PERIOD, DeleteCodes},
};

bool TranslateFunctionKey(SDL_Scancode scancode, Uint16 modifiers, KeyPress& press) {
    int number = 0; // 1 to 12
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) number = scancode - SDL_SCANCODE_F1 + 1;
    if (scancode == SDL_SCANCODE_F11) number = 11;
    if (scancode == SDL_SCANCODE_F12) number = 12;
    if (number == 0) return false;
    press = Extended(
        FunctionKeyScan(number, (modifiers & KMOD_SHIFT) != 0, CtrlHeld(modifiers), AltHeld(modifiers)));
    return true;
}

} // namespace

bool IsFullscreenToggle(SDL_Keycode keycode, Uint16 modifiers) {
    return AltHeld(modifiers) && (keycode == SDLK_RETURN || keycode == SDLK_KP_ENTER);
}

bool TranslateKeyDown(SDL_Scancode scancode, SDL_Keycode keycode, Uint16 modifiers, KeyPress& press) {
    const bool alt = AltHeld(modifiers);
    const bool ctrl = CtrlHeld(modifiers);
    const bool numLock = (modifiers & KMOD_NUM) != 0;

    if (TranslateFunctionKey(scancode, modifiers, press)) return true;

    for (const NavigationKey& key : NavigationKeys) {
        if (scancode == key.Scancode || (scancode == key.KeypadScancode && !numLock)) {
            press = Extended(alt ? key.Codes.AltScan : ctrl ? key.Codes.CtrlScan : key.Codes.Scan);
            return true;
        }
    }

    if (alt) {
        if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
            press = Extended(LetterScan(scancode));
            return true;
        }
        if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
            press = Extended(AltDigitScan(scancode - SDL_SCANCODE_1));
            return true;
        }
        return false;
    }

    switch (scancode) {
    case SDL_SCANCODE_ESCAPE:
        press = EscapePress;
        return true;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        press = EnterPress;
        return true;
    case SDL_SCANCODE_BACKSPACE:
        press = BackspacePress;
        return true;
    case SDL_SCANCODE_TAB:
        press = (modifiers & KMOD_SHIFT) != 0 ? ShiftTabPress : TabPress;
        return true;
    default:
        break;
    }

    if (ctrl && keycode >= SDLK_a && keycode <= SDLK_z) {
        press = KeyPress{static_cast<std::uint8_t>(keycode - SDLK_a + 1),
                         scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z ? LetterScan(scancode)
                                                                                  : std::uint8_t{0}};
        return true;
    }
    return false;
}

int TranslateTextInput(const char* utf8, Uint16 modifiers, KeyPress* presses, int capacity) {
    if (AltHeld(modifiers) || (CtrlHeld(modifiers) && (modifiers & KMOD_MODE) == 0)) return 0;
    constexpr int MaxChars = 32; // SDL's text event holds at most 31 bytes
    std::uint8_t codes[MaxChars];
    const int count = Utf8ToCp437(utf8, codes, capacity < MaxChars ? capacity : MaxChars);
    for (int i = 0; i < count; ++i)
        presses[i] = KeyPress{codes[i], 0};
    return count;
}
