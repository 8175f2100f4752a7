/*
 * Tables of browser key events go through TranslateWebKey, BrowserKeepsKey and
 * IsWebFullscreenToggle, and the answers are compared with fixed PC character and scan codes. An
 * event pairs the key's place on the keyboard (Code) with what the layout makes of it (Key), plus
 * the Shift, Ctrl and Alt flags. The first table samples each kind of key and each kind of
 * refusal; the later tests sweep whole groups of keys, so a gap in a translation table shows up.
 * Translating a key and leaving it to the browser are separate answers: F5 gives its code and is
 * still the browser's. The tests share no state and can run in any order.
 */
#include "backends/web/web_keys.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// One event and the answer expected for it. Char and Scan count only when Gives is true; in the
// refused rows their zeros are filler.
struct KeyCase {
    const char* Code;
    const char* Key;
    // The rows fill these by position, in the order in which WebKeyEvent is built below: "Tab",
    // "Tab", true, false, false is Shift+Tab.
    bool Shift, Ctrl, Alt;
    bool Gives;
    // Three shapes occur: an extended key has Char 0 and its number in Scan (Up is 0, 72), a typed
    // character has Scan 0 ('k', 0), and keys such as Enter carry both (13, 28).
    std::uint8_t Char, Scan;
};

// Names the failing row, for example Ctrl+KeyA "a". The first piece is made a std::string because
// + cannot join two plain character pointers.
std::string Describe(const KeyCase& c) {
    return std::string(c.Shift ? "Shift+" : "") + (c.Ctrl ? "Ctrl+" : "") + (c.Alt ? "Alt+" : "") + c.Code +
           " \"" + c.Key + "\"";
}

// Several rows differ in one field to show which one decides. Numpad8 gives 72 when Key is ArrowUp
// but '8' when Key is "8". KeyY with "z" and Ctrl gives 26 and 21: the character comes from the
// layout's letter Z, the scan code from the place of Y. Ctrl+Alt with a character types that
// character, where Ctrl alone with a letter gives a control character.
TEST(WebKeyTranslation, KeysGiveThePcCodes) {
    const KeyCase cases[] = {
        // Extended keys by their place on the keyboard.
        {"ArrowUp", "ArrowUp", false, false, false, true, 0, 72},
        {"ArrowLeft", "ArrowLeft", false, false, false, true, 0, 75},
        {"ArrowRight", "ArrowRight", false, false, false, true, 0, 77},
        {"ArrowDown", "ArrowDown", false, false, false, true, 0, 80},
        {"Home", "Home", false, false, false, true, 0, 71},
        {"PageDown", "PageDown", false, false, false, true, 0, 81},
        {"Delete", "Delete", false, false, false, true, 0, 83},
        {"ArrowUp", "ArrowUp", false, true, false, true, 0, 141},
        {"ArrowUp", "ArrowUp", false, false, true, true, 0, 152},
        {"F1", "F1", false, false, false, true, 0, 59},
        {"F10", "F10", false, false, false, true, 0, 68},
        {"F11", "F11", false, false, false, true, 0, 133},
        {"F12", "F12", true, false, false, true, 0, 136},
        // The keypad: navigation with NumLock off, digits with it on.
        {"Numpad8", "ArrowUp", false, false, false, true, 0, 72},
        {"Numpad6", "ArrowRight", false, false, false, true, 0, 77},
        {"Numpad0", "Insert", false, false, false, true, 0, 82},
        {"NumpadDecimal", "Delete", false, false, false, true, 0, 83},
        {"Numpad8", "8", false, false, false, true, '8', 0},
        // Keys with codes of their own.
        {"Escape", "Escape", false, false, false, true, 27, 1},
        {"Enter", "Enter", false, false, false, true, 13, 28},
        {"NumpadEnter", "Enter", false, false, false, true, 13, 28},
        {"Backspace", "Backspace", false, false, false, true, 8, 14},
        {"Tab", "Tab", false, false, false, true, 9, 15},
        {"Tab", "Tab", true, false, false, true, 0, 15},
        // Characters follow the layout, in code page 437.
        {"KeyH", "H", true, false, false, true, 'H', 0},
        {"KeyK", "k", false, false, false, true, 'k', 0},
        {"KeyZ", "y", false, false, false, true, 'y', 0},
        {"Space", " ", false, false, false, true, ' ', 0},
        {"Semicolon", "\xC3\xA9", false, false, false, true, 0x82, 0},    // é
        {"Digit0", "\xC3\xB6", false, false, false, true, 0x94, 0},       // ö
        {"BracketRight", "\xC3\xBA", false, false, false, true, 0xA3, 0}, // ú
        {"KeyQ", "\\", false, true, true, true, '\\', 0},                 // AltGr as Ctrl+Alt
        // Ctrl and Alt combinations.
        {"KeyA", "a", false, true, false, true, 1, 30},
        {"KeyY", "z", false, true, false, true, 26, 21},
        {"KeyH", "h", false, false, true, true, 0, 35},
        {"Digit1", "1", false, false, true, true, 0, 120},
        {"Digit0", "0", false, false, true, true, 0, 129},
        // Nothing to give.
        {"ShiftLeft", "Shift", true, false, false, false, 0, 0},
        {"Quote", "Dead", false, false, false, false, 0, 0},
        {"KeyA", "\xE2\x82\xAC", false, false, false, false, 0, 0}, // € is not in the code page
        {"Digit1", "1", false, true, false, false, 0, 0},
        {"Unidentified", "Unidentified", false, false, false, false, 0, 0},
        {"", "", false, false, false, false, 0, 0},
    };
    for (const KeyCase& c : cases) {
        // No row expects 0xEE, so a translation that returns true without writing both codes fails
        // the comparison.
        KeyPress press{0xEE, 0xEE};
        const bool gives = TranslateWebKey(WebKeyEvent{c.Code, c.Key, c.Shift, c.Ctrl, c.Alt}, press);
        EXPECT_EQ(gives, c.Gives) << Describe(c);
        // What a refused event leaves in press is not checked, so callers have no promise about
        // it.
        if (gives && c.Gives) {
            EXPECT_EQ(press.Char, c.Char) << Describe(c);
            EXPECT_EQ(press.Scan, c.Scan) << Describe(c);
        }
    }
}

// Ctrl makes KeyR the browser's, yet Ctrl+Alt on KeyQ does not, or characters typed with AltGr
// would be lost to shortcuts. Both Enter keys toggle the full screen with Alt, and Enter without
// Alt does not.
TEST(WebKeyTranslation, TheBrowserKeepsItsOwnKeysAndAltEnterTogglesTheFullScreen) {
    struct Case {
        WebKeyEvent Event;
        // No row has both true: the Alt+Enter that toggles the full screen is not left to the
        // browser.
        bool Keeps, Toggles;
    };
    const Case cases[] = {
        {{"ArrowDown", "ArrowDown", false, false, false}, false, false},
        {{"Space", " ", false, false, false}, false, false},
        {{"Tab", "Tab", false, false, false}, false, false},
        {{"F5", "F5", false, false, false}, true, false},
        {{"F12", "F12", false, false, false}, true, false},
        {{"F1", "F1", false, false, false}, false, false},
        {{"KeyR", "r", false, true, false}, true, false},
        {{"KeyQ", "\\", false, true, true}, false, false}, // AltGr types; it is no shortcut
        {{"Enter", "Enter", false, false, true}, false, true},
        {{"NumpadEnter", "Enter", false, false, true}, false, true},
        {{"Enter", "Enter", false, false, false}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BrowserKeepsKey(c.Event), c.Keeps) << c.Event.Code;
        EXPECT_EQ(IsWebFullscreenToggle(c.Event), c.Toggles) << c.Event.Code;
    }
}

} // namespace

namespace {

// Every function key: its PC code, and whether the browser keeps its own action for it (reload,
// its full screen, the developer tools).
TEST(WebKeyTranslation, EveryFunctionKeyGivesItsCodeAndOnlyF5F11AndF12StayTheBrowsers) {
    // The codes run on from 59 to 68 for F1 to F10, then jump to 133 for F11 and 134 for F12, so
    // one offset cannot serve all twelve.
    const struct {
        const char* Code;
        std::uint8_t Scan;
        bool Kept;
    } keys[] = {
        {"F1", 59, false}, {"F2", 60, false},  {"F3", 61, false},  {"F4", 62, false},
        {"F5", 63, true},  {"F6", 64, false},  {"F7", 65, false},  {"F8", 66, false},
        {"F9", 67, false}, {"F10", 68, false}, {"F11", 133, true}, {"F12", 134, true},
    };
    for (const auto& key : keys) {
        // For these keys the browser reports the same text as Code and Key, so one string fills
        // both.
        const WebKeyEvent event{key.Code, key.Code, false, false, false};
        KeyPress press{};
        // An assertion rather than an expectation: without a translation the codes below would
        // only be the zeros press began with.
        ASSERT_TRUE(TranslateWebKey(event, press)) << key.Code;
        EXPECT_EQ(press.Char, 0) << key.Code;
        EXPECT_EQ(press.Scan, key.Scan) << key.Code;
        EXPECT_EQ(BrowserKeepsKey(event), key.Kept) << key.Code;
    }
    // Near misses of a function key's name: numbers below and above 1 to 12, a letter after the
    // digit, and no number at all. Both functions have to look at the whole name, as a check of
    // the leading F or of "F1" alone would let some of these through.
    for (const char* code : {"F0", "F13", "F1x", "F", "F24"}) {
        const WebKeyEvent event{code, "Unidentified", false, false, false};
        KeyPress press{};
        EXPECT_FALSE(TranslateWebKey(event, press)) << code;
        EXPECT_FALSE(BrowserKeepsKey(event)) << code;
    }
}

// Every grey key by its code, and every keypad key by the value it gives with NumLock off; with
// NumLock on the keypad types its digits. None of them is the browser's.
TEST(WebKeyTranslation, EveryGreyAndKeypadKeyGivesItsCode) {
    // Each row serves three events. For the first, ArrowUp as Code and Key gives 72, Numpad8 with
    // Key ArrowUp gives 72 too, and Numpad8 with Key "8" gives the character '8' and scan 0.
    const struct {
        const char* Grey;
        const char* Keypad;
        const char* Digit;
        std::uint8_t Scan;
    } keys[] = {
        {"ArrowUp", "Numpad8", "8", 72},    {"ArrowLeft", "Numpad4", "4", 75},
        {"ArrowRight", "Numpad6", "6", 77}, {"ArrowDown", "Numpad2", "2", 80},
        {"Home", "Numpad7", "7", 71},       {"End", "Numpad1", "1", 79},
        {"PageUp", "Numpad9", "9", 73},     {"PageDown", "Numpad3", "3", 81},
        {"Insert", "Numpad0", "0", 82},     {"Delete", "NumpadDecimal", ".", 83},
    };
    for (const auto& key : keys) {
        KeyPress press{};
        const WebKeyEvent grey{key.Grey, key.Grey, false, false, false};
        ASSERT_TRUE(TranslateWebKey(grey, press)) << key.Grey;
        EXPECT_EQ(press.Scan, key.Scan) << key.Grey;
        EXPECT_FALSE(BrowserKeepsKey(grey)) << key.Grey;
        // Cleared between events, so that the grey key's scan code cannot pass for the keypad's,
        // which is the same number.
        press = {};
        // With NumLock off a keypad key reports the grey key's name as its Key, hence key.Grey in
        // second place.
        const WebKeyEvent keypad{key.Keypad, key.Grey, false, false, false};
        ASSERT_TRUE(TranslateWebKey(keypad, press)) << key.Keypad;
        EXPECT_EQ(press.Char, 0) << key.Keypad;
        EXPECT_EQ(press.Scan, key.Scan) << key.Keypad << " with NumLock off";
        press = {};
        // The Code is the same as in the event before; Key alone says that NumLock is on.
        const WebKeyEvent digit{key.Keypad, key.Digit, false, false, false};
        ASSERT_TRUE(TranslateWebKey(digit, press)) << key.Keypad;
        EXPECT_EQ(press.Char, key.Digit[0]) << key.Keypad << " with NumLock on";
        EXPECT_EQ(press.Scan, 0) << key.Keypad << " with NumLock on";
    }
}

// Ctrl with every letter gives the PC's control character and keeps the browser's shortcut (new
// tab, reload, ...); Ctrl+Tab, which the browser never hands to a page it would leave, is the
// game's.
TEST(WebKeyTranslation, CtrlWithEveryLetterGivesItsControlCharacterAndStaysTheBrowsers) {
    // Ordered by letter, while the numbers follow the keyboard's rows: Q, W and E are 16, 17 and
    // 18, but stand at indexes 16, 22 and 4.
    const std::uint8_t scans[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    for (int i = 0; i < 26; ++i) {
        // Code names the place with a capital, as in KeyC, while Key is the small letter typed
        // without Shift. Both strings are named locals so the pointers taken from them stay valid
        // for the whole pass.
        const std::string code = std::string("Key") + char('A' + i);
        const std::string key(1, char('a' + i));
        const WebKeyEvent event{code.c_str(), key.c_str(), false, true, false};
        KeyPress press{};
        ASSERT_TRUE(TranslateWebKey(event, press)) << code;
        // Control characters count from 1: Ctrl+A is 1 at i = 0, Ctrl+Z is 26 at i = 25.
        EXPECT_EQ(press.Char, i + 1) << "Ctrl+" << char('A' + i);
        EXPECT_EQ(press.Scan, scans[i]) << "Ctrl+" << char('A' + i);
        EXPECT_TRUE(BrowserKeepsKey(event)) << "Ctrl+" << char('A' + i);
        // The same key without Ctrl goes to the game, so it is the modifier that makes it the
        // browser's.
        const WebKeyEvent plain{code.c_str(), key.c_str(), false, false, false};
        EXPECT_FALSE(BrowserKeepsKey(plain)) << char('a' + i);
    }
    EXPECT_FALSE(BrowserKeepsKey(WebKeyEvent{"Tab", "Tab", false, true, false}));
}

} // namespace
