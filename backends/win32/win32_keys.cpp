#include "backends/win32/win32_keys.h"

#include "backends/common/pc_keys.h"
#include "platform/text.h"

namespace {

// Virtual keys the translation looks at (the values of winuser.h's VK_ names).
constexpr unsigned VirtualReturn = 0x0D;
constexpr unsigned VirtualA = 0x41;
constexpr unsigned VirtualZ = 0x5A;

// Scan codes of the keyboard (the PC's own, which Windows passes on).
constexpr std::uint8_t ScanDigit1 = 0x02;
constexpr std::uint8_t ScanDigit0 = 0x0B;
constexpr std::uint8_t ScanF1 = 0x3B;
constexpr std::uint8_t ScanF10 = 0x44;
constexpr std::uint8_t ScanF11 = 0x57;
constexpr std::uint8_t ScanF12 = 0x58;

// The letter keys' scan codes, by row; the PC's extended codes for Alt with a letter are the same.
bool IsLetterScan(std::uint8_t scan) {
    return (scan >= 0x10 && scan <= 0x19) || (scan >= 0x1E && scan <= 0x26) || (scan >= 0x2C && scan <= 0x32);
}

// The grey keys and the keypad share scan codes, which are the keys' plain extended codes; the
// extended bit tells the grey ones.
constexpr NavigationCodes NavigationKeys[] = {UpCodes,  LeftCodes,   RightCodes,    DownCodes,   HomeCodes,
                                              EndCodes, PageUpCodes, PageDownCodes, InsertCodes, DeleteCodes};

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

    for (const NavigationCodes& codes : NavigationKeys) {
        // The keypad's digits type characters while NumLock is on.
        if (scanCode == codes.Scan && (extended || !modifiers.NumLock)) {
            press = Extended(alt ? codes.AltScan : ctrl ? codes.CtrlScan : codes.Scan);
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
    case EscapePress.Scan:
        press = EscapePress;
        return true;
    case EnterPress.Scan: // the main Enter and, extended, the keypad's
        press = EnterPress;
        return true;
    case BackspacePress.Scan:
        press = BackspacePress;
        return true;
    case TabPress.Scan:
        press = modifiers.Shift ? ShiftTabPress : TabPress;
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
