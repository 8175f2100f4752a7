#include "platform/win32/win32_keys.h"

#include "platform/pc_keys.h"
#include "platform/text.h"

namespace {

// Virtual keys the translation looks at (the values of winuser.h's VK_ names).
constexpr unsigned VirtualReturn = 0x0D;
constexpr unsigned VirtualA = 0x41;
constexpr unsigned VirtualZ = 0x5A;

// Scan codes of the keyboard (the PC's own, which Windows passes on).
constexpr std::uint8_t ScanEscape = 0x01;
constexpr std::uint8_t ScanDigit1 = 0x02;
constexpr std::uint8_t ScanDigit0 = 0x0B;
constexpr std::uint8_t ScanBackspace = 0x0E;
constexpr std::uint8_t ScanTab = 0x0F;
constexpr std::uint8_t ScanReturn = 0x1C;
constexpr std::uint8_t ScanF1 = 0x3B;
constexpr std::uint8_t ScanF10 = 0x44;
constexpr std::uint8_t ScanF11 = 0x57;
constexpr std::uint8_t ScanF12 = 0x58;

// The letter keys' scan codes, by row; the PC's extended codes for Alt with a letter are the same.
bool IsLetterScan(std::uint8_t scan) {
    return (scan >= 0x10 && scan <= 0x19) || (scan >= 0x1E && scan <= 0x26) || (scan >= 0x2C && scan <= 0x32);
}

// The grey keys and the keypad share scan codes; the extended bit tells the grey ones.
struct NavigationKey {
    std::uint8_t ScanCode;
    NavigationCodes Codes;
};
constexpr NavigationKey NavigationKeys[] = {
    {0x48, UpCodes},  {0x4B, LeftCodes},   {0x4D, RightCodes},    {0x50, DownCodes},   {0x47, HomeCodes},
    {0x4F, EndCodes}, {0x49, PageUpCodes}, {0x51, PageDownCodes}, {0x52, InsertCodes}, {0x53, DeleteCodes},
};

bool AltHeld(Win32Modifiers modifiers) {
    // AltGr arrives as right Alt with Ctrl; it types characters rather than Alt combinations.
    return modifiers.LeftAlt || (modifiers.RightAlt && !modifiers.Ctrl);
}

bool CtrlHeld(Win32Modifiers modifiers) {
    return modifiers.Ctrl && !modifiers.RightAlt;
}

KeyPress Extended(std::uint8_t scan) {
    return KeyPress{0, scan};
}

} // namespace

bool IsWin32FullscreenToggle(unsigned virtualKey, Win32Modifiers modifiers) {
    return virtualKey == VirtualReturn && AltHeld(modifiers);
}

bool TranslateWin32KeyDown(std::uint8_t scanCode, bool extended, unsigned virtualKey,
                           Win32Modifiers modifiers, KeyPress& press) {
    const bool alt = AltHeld(modifiers);
    const bool ctrl = CtrlHeld(modifiers);

    int function = 0; // 1 to 12
    if (scanCode >= ScanF1 && scanCode <= ScanF10) function = scanCode - ScanF1 + 1;
    if (scanCode == ScanF11) function = 11;
    if (scanCode == ScanF12) function = 12;
    if (function != 0) {
        press = Extended(FunctionKeyScan(function, modifiers.Shift, ctrl, alt));
        return true;
    }

    for (const NavigationKey& key : NavigationKeys) {
        // The keypad's digits type characters while NumLock is on.
        if (scanCode == key.ScanCode && (extended || !modifiers.NumLock)) {
            press = Extended(alt ? key.Codes.AltScan : ctrl ? key.Codes.CtrlScan : key.Codes.Scan);
            return true;
        }
    }

    if (alt) {
        if (IsLetterScan(scanCode)) {
            press = Extended(scanCode);
            return true;
        }
        if (scanCode >= ScanDigit1 && scanCode <= ScanDigit0) {
            press = Extended(AltDigitScan(scanCode - ScanDigit1));
            return true;
        }
        return false;
    }

    switch (scanCode) {
    case ScanEscape:
        press = KeyPress{KeyEscape, 1};
        return true;
    case ScanReturn: // the main Enter and, extended, the keypad's
        press = KeyPress{KeyEnter, 28};
        return true;
    case ScanBackspace:
        press = KeyPress{8, 14};
        return true;
    case ScanTab:
        press = modifiers.Shift ? Extended(15) : KeyPress{9, 15};
        return true;
    default:
        break;
    }

    // Ctrl with a letter follows the layout's letter, as the virtual key does.
    if (ctrl && virtualKey >= VirtualA && virtualKey <= VirtualZ) {
        press = KeyPress{static_cast<std::uint8_t>(virtualKey - VirtualA + 1),
                         IsLetterScan(scanCode) ? scanCode : std::uint8_t{0}};
        return true;
    }
    return false;
}

bool TranslateWin32Char(std::uint16_t unit, KeyPress& press) {
    if (unit >= 0xD800 && unit <= 0xDFFF) return false; // outside the code page anyway
    const int code = UnicodeToCp437(unit);
    if (code < 0) return false;
    press = KeyPress{static_cast<std::uint8_t>(code), 0};
    return true;
}
