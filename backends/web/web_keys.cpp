#include "backends/web/web_keys.h"

#include "backends/common/pc_keys.h"
#include "platform/text.h"

#include <cstring>
#include <string_view>

namespace {

KeyPress Extended(std::uint8_t scan) {
    return KeyPress{0, scan};
}

bool Is(const char* text, const char* expected) {
    return std::strcmp(text, expected) == 0;
}

// A key value of one character (rather than a name such as "Shift" or "Dead").
bool IsOneCharacter(std::string_view key) {
    if (key.empty()) return false;
    std::size_t at = 0;
    text_detail::DecodeUtf8(key, at);
    return at == key.size();
}

// Windows reports AltGr as Ctrl and Alt together; what it types is a character, not a shortcut.
bool IsAltGr(const WebKeyEvent& event) {
    return event.Ctrl && event.Alt && IsOneCharacter(event.Key) &&
           !(event.Key[1] == '\0' && ((event.Key[0] | 0x20) >= 'a' && (event.Key[0] | 0x20) <= 'z'));
}

bool AltHeld(const WebKeyEvent& event) {
    return event.Alt && !IsAltGr(event);
}

bool CtrlHeld(const WebKeyEvent& event) {
    return event.Ctrl && !IsAltGr(event);
}

// Scan codes of the PC keyboard for the letter keys, by position.
constexpr std::uint8_t LetterScans[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                          49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// The letter of a "KeyA".."KeyZ" code, or 0.
char LetterOfCode(const char* code) {
    if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == '\0')
        return code[3];
    return 0;
}

struct NavigationKey {
    const char* Name; // the code of the key itself, and the key value the keypad gives with NumLock off
    NavigationCodes Codes;
};
constexpr NavigationKey NavigationKeys[] = {
    {"ArrowUp", UpCodes},     {"ArrowLeft", LeftCodes},    {"ArrowRight", RightCodes},
    {"ArrowDown", DownCodes}, {"Home", HomeCodes},         {"End", EndCodes},
    {"PageUp", PageUpCodes},  {"PageDown", PageDownCodes}, {"Insert", InsertCodes},
    {"Delete", DeleteCodes},
};

// F1 to F12 as 1 to 12, else 0.
int FunctionKeyNumber(const char* code) {
    if (code[0] != 'F' || code[1] < '1' || code[1] > '9') return 0;
    if (code[2] == '\0') return code[1] - '0';
    if (code[1] == '1' && code[2] >= '0' && code[2] <= '2' && code[3] == '\0') return 10 + code[2] - '0';
    return 0;
}

bool TranslateFunctionKey(const WebKeyEvent& event, KeyPress& press) {
    const int number = FunctionKeyNumber(event.Code);
    if (number == 0) return false;
    press = Extended(FunctionKeyScan(number, event.Shift, CtrlHeld(event), AltHeld(event)));
    return true;
}

} // namespace

bool IsWebFullscreenToggle(const WebKeyEvent& event) {
    return AltHeld(event) && (Is(event.Code, "Enter") || Is(event.Code, "NumpadEnter"));
}

bool TranslateWebKey(const WebKeyEvent& event, KeyPress& press) {
    const bool alt = AltHeld(event);
    const bool ctrl = CtrlHeld(event);

    if (TranslateFunctionKey(event, press)) return true;

    // The keypad's digits give navigation keys with NumLock off; the key value tells which.
    const bool keypad = std::strncmp(event.Code, "Numpad", 6) == 0;
    for (const NavigationKey& key : NavigationKeys) {
        if (Is(event.Code, key.Name) || (keypad && Is(event.Key, key.Name))) {
            press = Extended(alt ? key.Codes.AltScan : ctrl ? key.Codes.CtrlScan : key.Codes.Scan);
            return true;
        }
    }

    if (alt) {
        if (const char letter = LetterOfCode(event.Code)) {
            press = Extended(LetterScans[letter - 'A']);
            return true;
        }
        if (std::strncmp(event.Code, "Digit", 5) == 0 && event.Code[5] >= '0' && event.Code[5] <= '9' &&
            event.Code[6] == '\0') {
            // Alt+1 to Alt+9 and Alt+0 in keyboard order.
            const int place = event.Code[5] == '0' ? 9 : event.Code[5] - '1';
            press = Extended(AltDigitScan(place));
            return true;
        }
        return false;
    }

    if (Is(event.Code, "Escape")) {
        press = EscapePress;
        return true;
    }
    if (Is(event.Code, "Enter") || Is(event.Code, "NumpadEnter")) {
        press = EnterPress;
        return true;
    }
    if (Is(event.Code, "Backspace")) {
        press = BackspacePress;
        return true;
    }
    if (Is(event.Code, "Tab")) {
        press = event.Shift ? ShiftTabPress : TabPress;
        return true;
    }

    if (ctrl) {
        // Control codes follow the layout's letter, the scan code the key's place.
        const char key = event.Key[0];
        if (event.Key[1] == '\0' && (key | 0x20) >= 'a' && (key | 0x20) <= 'z') {
            const char letter = LetterOfCode(event.Code);
            press = KeyPress{static_cast<std::uint8_t>((key | 0x20) - 'a' + 1),
                             letter != 0 ? LetterScans[letter - 'A'] : std::uint8_t{0}};
            return true;
        }
        return false;
    }

    if (!IsOneCharacter(event.Key)) return false;
    std::uint8_t code = 0;
    if (Utf8ToCp437(event.Key, &code, 1) != 1) return false;
    press = KeyPress{code, 0};
    return true;
}

bool BrowserKeepsKey(const WebKeyEvent& event) {
    if (CtrlHeld(event) && !Is(event.Code, "Tab")) return true;
    const int number = FunctionKeyNumber(event.Code);
    return number == 5 || number == 11 || number == 12;
}
