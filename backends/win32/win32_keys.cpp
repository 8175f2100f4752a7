#include "backends/win32/win32_keys.h"

#include "backends/common/gamepad_keys.h"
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

// The grey keys and the keypad share scan codes, which are the keys' plain extended codes; the
// extended bit tells the grey ones.
constexpr struct {
    NavigationCodes Codes;
    PcKey Key;
} NavigationKeys[] = {
    {UpCodes, PcKey::Up},         {LeftCodes, PcKey::Left},         {RightCodes, PcKey::Right},
    {DownCodes, PcKey::Down},     {HomeCodes, PcKey::Home},         {EndCodes, PcKey::End},
    {PageUpCodes, PcKey::PageUp}, {PageDownCodes, PcKey::PageDown}, {InsertCodes, PcKey::Insert},
    {DeleteCodes, PcKey::Delete},
};

bool AltHeld(Win32Modifiers modifiers) {
    // AltGr arrives as right Alt with Ctrl; it types characters rather than Alt combinations.
    return modifiers.LeftAlt || (modifiers.RightAlt && !modifiers.Ctrl);
}

bool CtrlHeld(Win32Modifiers modifiers) {
    return modifiers.Ctrl && !modifiers.RightAlt;
}

PcKey KeyOf(std::uint8_t scan, bool extended, bool numLock) {
    for (int letter = 0; letter < 26; ++letter)
        if (LetterScans[letter] == scan) return LetterKey(static_cast<char>('a' + letter));
    if (scan >= ScanDigit1 && scan <= ScanDigit0)
        return static_cast<PcKey>(static_cast<int>(PcKey::Digit1) + (scan - ScanDigit1));
    if (scan >= ScanF1 && scan <= ScanF10) return FunctionKey(scan - ScanF1 + 1);
    if (scan == ScanF11) return PcKey::F11;
    if (scan == ScanF12) return PcKey::F12;
    switch (scan) {
    case EscapePress.Scan:
        return PcKey::Escape;
    case EnterPress.Scan: // the main Enter and, extended, the keypad's
        return PcKey::Enter;
    case BackspacePress.Scan:
        return PcKey::Backspace;
    case TabPress.Scan:
        return PcKey::Tab;
    default:
        break;
    }
    // The keypad's digits type characters while NumLock is on.
    for (const auto& key : NavigationKeys)
        if (scan == key.Codes.Scan && (extended || !numLock)) return key.Key;
    return PcKey::Other;
}

} // namespace

bool IsWin32FullscreenToggle(unsigned virtualKey, Win32Modifiers modifiers) {
    return virtualKey == VirtualReturn && AltHeld(modifiers);
}

bool TranslateWin32KeyDown(std::uint8_t scanCode, bool extended, unsigned virtualKey,
                           Win32Modifiers modifiers, KeyPress& press) {
    PcKeyDown down;
    down.Key = KeyOf(scanCode, extended, modifiers.NumLock);
    // The virtual key of a letter follows the layout's letter.
    down.LayoutChar =
        virtualKey >= VirtualA && virtualKey <= VirtualZ ? static_cast<char32_t>(virtualKey) : 0;
    down.Modifiers = PcModifiers{modifiers.Shift, CtrlHeld(modifiers), AltHeld(modifiers)};
    return TranslatePcKey(down, press);
}

bool TranslateWin32Char(std::uint16_t unit, KeyPress& press) {
    if (unit >= 0xD800 && unit <= 0xDFFF) return false; // outside the code page anyway
    const int code = UnicodeToCp437(unit);
    if (code < 0) return false;
    press = KeyPress{static_cast<std::uint8_t>(code), 0};
    return true;
}

unsigned XInputControls(std::uint16_t buttons) {
    // Bit n of wButtons (the values of xinput.h's XINPUT_GAMEPAD_ names); 0x0400 and 0x0800, which
    // it leaves unnamed, act as further buttons.
    constexpr int Controls[16] = {
        PadDpadUp,           // 0x0001
        PadDpadDown,         // 0x0002
        PadDpadLeft,         // 0x0004
        PadDpadRight,        // 0x0008
        PadStart,            // 0x0010
        PadBack,             // 0x0020
        PadLeftStickButton,  // 0x0040
        PadRightStickButton, // 0x0080
        PadLeftShoulder,     // 0x0100
        PadRightShoulder,    // 0x0200
        PadGuide,            // 0x0400
        PadGuide + 1,        // 0x0800
        PadSouth,            // 0x1000
        PadEast,             // 0x2000
        PadWest,             // 0x4000
        PadNorth,            // 0x8000
    };
    unsigned controls = 0;
    for (int bit = 0; bit < 16; ++bit)
        if ((buttons & 1u << bit) != 0) controls |= PadBit(Controls[bit]);
    return controls;
}

Win32Area FullscreenArea(const Win32Monitor& monitor) {
    return monitor.Whole;
}
