#include "backends/web/web_keys.h"

#include "backends/common/pc_keys.h"
#include "platform/text.h"

#include <cstring>
#include <string_view>

namespace {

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

struct KeyOfName {
    const char* Name;
    PcKey Key;
};
constexpr KeyOfName Keys[] = {
    {"Escape", PcKey::Escape},       {"Enter", PcKey::Enter}, {"NumpadEnter", PcKey::Enter},
    {"Backspace", PcKey::Backspace}, {"Tab", PcKey::Tab},
};
// The code of the key itself, and the key value the keypad gives with NumLock off.
constexpr KeyOfName NavigationKeys[] = {
    {"ArrowUp", PcKey::Up},     {"ArrowLeft", PcKey::Left},    {"ArrowRight", PcKey::Right},
    {"ArrowDown", PcKey::Down}, {"Home", PcKey::Home},         {"End", PcKey::End},
    {"PageUp", PcKey::PageUp},  {"PageDown", PcKey::PageDown}, {"Insert", PcKey::Insert},
    {"Delete", PcKey::Delete},
};

// F1 to F12 as 1 to 12, else 0.
int FunctionKeyNumber(const char* code) {
    if (code[0] != 'F' || code[1] < '1' || code[1] > '9') return 0;
    if (code[2] == '\0') return code[1] - '0';
    if (code[1] == '1' && code[2] >= '0' && code[2] <= '2' && code[3] == '\0') return 10 + code[2] - '0';
    return 0;
}

PcKey KeyOf(const WebKeyEvent& event) {
    const char* code = event.Code;
    if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == '\0')
        return LetterKey(code[3]);
    if (std::strncmp(code, "Digit", 5) == 0 && code[5] != '\0' && code[6] == '\0') return DigitKey(code[5]);
    if (const int number = FunctionKeyNumber(code)) return FunctionKey(number);
    for (const KeyOfName& key : Keys)
        if (Is(code, key.Name)) return key.Key;
    // The keypad's digits give navigation keys with NumLock off; the key value tells which.
    const bool keypad = std::strncmp(code, "Numpad", 6) == 0;
    for (const KeyOfName& key : NavigationKeys)
        if (Is(code, key.Name) || (keypad && Is(event.Key, key.Name))) return key.Key;
    return PcKey::Other;
}

// The character the key value gives, when it gives one.
char32_t LayoutChar(const char* key) {
    if (!IsOneCharacter(key)) return 0;
    std::size_t at = 0;
    return text_detail::DecodeUtf8(key, at);
}

} // namespace

bool IsWebFullscreenToggle(const WebKeyEvent& event) {
    return AltHeld(event) && KeyOf(event) == PcKey::Enter;
}

bool TranslateWebKey(const WebKeyEvent& event, KeyPress& press) {
    const PcKeyDown down{KeyOf(event), LayoutChar(event.Key),
                         PcModifiers{event.Shift, CtrlHeld(event), AltHeld(event)}};
    if (TranslatePcKey(down, press)) return true;
    // What is left types the layout's character, unless Ctrl or Alt is held.
    if (down.Modifiers.Ctrl || down.Modifiers.Alt || down.LayoutChar == 0) return false;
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
