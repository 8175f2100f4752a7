// The PC keyboard's codes for the keys that give no character, and the one translation every
// backend hands its key-down events to: a backend only says which key went down (PcKey), what
// the user's layout makes of it and which modifiers are held; the rules here give the press.
#pragma once

#include "platform/keyboard.h"

#include <cstdint>

// The presses of the keys that type a control character, with their scan codes.
inline constexpr KeyPress EscapePress{KeyEscape, 1};
inline constexpr KeyPress EnterPress{KeyEnter, 28}; // the main Enter and the keypad's
inline constexpr KeyPress BackspacePress{8, 14};
inline constexpr KeyPress TabPress{9, 15};
inline constexpr KeyPress ShiftTabPress{0, 15}; // an extended key

// A grey navigation key's extended codes, plain and with Ctrl or Alt held.
struct NavigationCodes {
    std::uint8_t Scan;
    std::uint8_t CtrlScan;
    std::uint8_t AltScan;
};
inline constexpr NavigationCodes UpCodes{72, 141, 152};
inline constexpr NavigationCodes LeftCodes{75, 115, 155};
inline constexpr NavigationCodes RightCodes{77, 116, 157};
inline constexpr NavigationCodes DownCodes{80, 145, 160};
inline constexpr NavigationCodes HomeCodes{71, 119, 151};
inline constexpr NavigationCodes EndCodes{79, 117, 159};
inline constexpr NavigationCodes PageUpCodes{73, 132, 153};
inline constexpr NavigationCodes PageDownCodes{81, 118, 161};
inline constexpr NavigationCodes InsertCodes{82, 146, 162};
inline constexpr NavigationCodes DeleteCodes{83, 147, 163};

// The extended code of function key number (1 to 12) with the modifiers held; Alt wins over Ctrl,
// Ctrl over Shift.
constexpr std::uint8_t FunctionKeyScan(int number, bool shift, bool ctrl, bool alt) {
    if (number <= 10) {
        const int base = alt ? 104 : ctrl ? 94 : shift ? 84 : 59;
        return static_cast<std::uint8_t>(base + number - 1);
    }
    const int base = alt ? 139 : ctrl ? 137 : shift ? 135 : 133;
    return static_cast<std::uint8_t>(base + number - 11);
}

// Alt with a digit of the top row, 1 to 9 then 0, gives 120 to 129.
constexpr std::uint8_t AltDigitScan(int positionInRow) {
    return static_cast<std::uint8_t>(120 + positionInRow);
}

// Scan codes of the PC keyboard for the letter keys, A to Z by their place on the keyboard; Alt
// with a letter gives the same as its extended code.
inline constexpr std::uint8_t LetterScans[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// The keys the translation knows, by their place on the keyboard (a letter key is named for the
// letter a US keyboard prints on it). Each run of names is in keyboard order, kept as rows.
// clang-format off
enum class PcKey : std::uint8_t {
    Other, // any key the rules have nothing for
    Escape,
    Enter, // the main Enter and the keypad's
    Backspace,
    Tab,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    // The grey navigation keys, and the keypad's while they do not type digits.
    Up, Left, Right, Down, Home, End, PageUp, PageDown, Insert, Delete,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    // The top row's digits, 1 to 9 then 0.
    Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9, Digit0,
};
// clang-format on

// The modifiers as the PC would see them: AltGr, which types characters, counts as neither Ctrl
// nor Alt (each backend knows how its system reports it).
struct PcModifiers {
    bool Shift = false;
    bool Ctrl = false;
    bool Alt = false;
};

struct PcKeyDown {
    PcKey Key = PcKey::Other;
    // The letter the user's layout puts on the key, 'a' to 'z' in either case, else anything:
    // Ctrl with a letter follows the layout, its scan code the key's place.
    char32_t LayoutChar = 0;
    PcModifiers Modifiers;
};

// The press a key-down gives, or false when the rules give none: keys that type a character are
// then the backend's text to translate (unless Ctrl or Alt is held, when they give nothing).
// The rules in order: function keys; navigation keys; with Alt, letters and digits and nothing
// else; Esc, Enter, Backspace and Tab; with Ctrl, the layout's letters.
bool TranslatePcKey(const PcKeyDown& down, KeyPress& press);

// Alt+Enter switches between a window and the full screen; it never reaches the game.
constexpr bool IsFullscreenToggle(const PcKeyDown& down) {
    return down.Modifiers.Alt && down.Key == PcKey::Enter;
}

// The key of the letter (either case) a US keyboard prints there, or Other.
constexpr PcKey LetterKey(char letter) {
    const char lower = static_cast<char>(letter | 0x20);
    if (lower < 'a' || lower > 'z') return PcKey::Other;
    return static_cast<PcKey>(static_cast<int>(PcKey::A) + (lower - 'a'));
}

// The key of a top-row digit character, or Other.
constexpr PcKey DigitKey(char digit) {
    if (digit < '0' || digit > '9') return PcKey::Other;
    return digit == '0' ? PcKey::Digit0 : static_cast<PcKey>(static_cast<int>(PcKey::Digit1) + (digit - '1'));
}

// Function key number (1 to 12), or Other.
constexpr PcKey FunctionKey(int number) {
    if (number < 1 || number > 12) return PcKey::Other;
    return static_cast<PcKey>(static_cast<int>(PcKey::F1) + number - 1);
}
