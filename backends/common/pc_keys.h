// The PC keyboard's codes for the keys that give no character: what every backend's key
// translation hands to the key queue, whatever the system calls the keys.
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
