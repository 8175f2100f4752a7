// The translation every backend shares, from a key by its place, the layout's letter and the
// modifiers to the PC's codes. The backends' own tests cover how their events become these keys.
#include "backends/common/pc_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The three flags stand in the order Shift, Ctrl, Alt; two swapped would still compile, and the
// rows below would quietly test another rule.
constexpr PcModifiers None{};
constexpr PcModifiers Shift{true, false, false};
constexpr PcModifiers Ctrl{false, true, false};
constexpr PcModifiers Alt{false, false, true};
constexpr PcModifiers CtrlAlt{false, true, true};
constexpr PcModifiers ShiftCtrl{true, true, false};
constexpr PcModifiers ShiftAlt{true, false, true};

// One key press and what it must give. Down holds the key's place, the layout's character and the
// modifiers. Press counts only where Gives is true, so rows that give nothing leave it empty.
struct Case {
    const char* What;
    PcKeyDown Down;
    bool Gives;
    KeyPress Press;
};

// A Char of 0 marks a key that types nothing and is known by its Scan. F1 to F10 count up from 59
// plain, 84 with Shift, 94 with Ctrl and 104 with Alt, so Alt+F4 is 104 + 3 = 107. F11 and F12 lie
// outside those runs, in pairs from 133, 135, 137 and 139, so Alt+F12 is 140.
const Case Cases[] = {
    // Function keys: Alt wins over Ctrl, Ctrl over Shift.
    {"F1", {PcKey::F1, 0, None}, true, {0, 59}},
    {"F10", {PcKey::F10, 0, None}, true, {0, 68}},
    {"F11", {PcKey::F11, 0, None}, true, {0, 133}},
    {"F12", {PcKey::F12, 0, None}, true, {0, 134}},
    {"Shift+F1", {PcKey::F1, 0, Shift}, true, {0, 84}},
    {"Shift+F12", {PcKey::F12, 0, Shift}, true, {0, 136}},
    {"Ctrl+F2", {PcKey::F2, 0, Ctrl}, true, {0, 95}},
    {"Shift+Ctrl+F2", {PcKey::F2, 0, ShiftCtrl}, true, {0, 95}},
    {"Ctrl+F11", {PcKey::F11, 0, Ctrl}, true, {0, 137}},
    {"Alt+F4", {PcKey::F4, 0, Alt}, true, {0, 107}},
    {"Ctrl+Alt+F3", {PcKey::F3, 0, CtrlAlt}, true, {0, 106}},
    {"Alt+F12", {PcKey::F12, 0, Alt}, true, {0, 140}},
    // Navigation keys, before Alt's letters and digits.
    {"Up", {PcKey::Up, 0, None}, true, {0, 72}},
    {"Left", {PcKey::Left, 0, None}, true, {0, 75}},
    {"Right", {PcKey::Right, 0, None}, true, {0, 77}},
    {"Down", {PcKey::Down, 0, None}, true, {0, 80}},
    {"Home", {PcKey::Home, 0, None}, true, {0, 71}},
    {"End", {PcKey::End, 0, None}, true, {0, 79}},
    {"PageUp", {PcKey::PageUp, 0, None}, true, {0, 73}},
    {"PageDown", {PcKey::PageDown, 0, None}, true, {0, 81}},
    {"Insert", {PcKey::Insert, 0, None}, true, {0, 82}},
    {"Delete", {PcKey::Delete, 0, None}, true, {0, 83}},
    {"Shift+Home", {PcKey::Home, 0, Shift}, true, {0, 71}},
    {"Ctrl+Left", {PcKey::Left, 0, Ctrl}, true, {0, 115}},
    {"Alt+Up", {PcKey::Up, 0, Alt}, true, {0, 152}},
    {"Ctrl+Alt+Down", {PcKey::Down, 0, CtrlAlt}, true, {0, 160}},
    {"Ctrl+Delete", {PcKey::Delete, 0, Ctrl}, true, {0, 147}},
    // Alt with a letter gives its scan code, with a digit 120 onwards; Alt with anything else
    // gives nothing, Esc and Enter included.
    {"Alt+A", {PcKey::A, 'a', Alt}, true, {0, 30}},
    {"Alt+H", {PcKey::H, 'h', Alt}, true, {0, 35}},
    {"Alt+Z by place, whatever the layout", {PcKey::Z, 'y', Alt}, true, {0, 44}},
    {"Shift+Alt+Q", {PcKey::Q, 'Q', ShiftAlt}, true, {0, 16}},
    {"Ctrl+Alt+M", {PcKey::M, 'm', CtrlAlt}, true, {0, 50}},
    {"Alt+1", {PcKey::Digit1, '1', Alt}, true, {0, 120}},
    {"Alt+9", {PcKey::Digit9, '9', Alt}, true, {0, 128}},
    {"Alt+0", {PcKey::Digit0, '0', Alt}, true, {0, 129}},
    {"Alt+Esc", {PcKey::Escape, 0, Alt}, false, {}},
    {"Alt+Enter", {PcKey::Enter, 0, Alt}, false, {}},
    {"Alt+Tab", {PcKey::Tab, 0, Alt}, false, {}},
    {"Alt+other key", {PcKey::Other, 'x', Alt}, false, {}},
    // The keys that type a control character, before Ctrl's letters.
    {"Esc", {PcKey::Escape, 0, None}, true, {27, 1}},
    {"Enter", {PcKey::Enter, 0, None}, true, {13, 28}},
    {"Backspace", {PcKey::Backspace, 0, None}, true, {8, 14}},
    {"Tab", {PcKey::Tab, 0, None}, true, {9, 15}},
    {"Shift+Tab", {PcKey::Tab, 0, Shift}, true, {0, 15}},
    {"Shift+Ctrl+Tab", {PcKey::Tab, 0, ShiftCtrl}, true, {0, 15}},
    {"Ctrl+Esc", {PcKey::Escape, 0, Ctrl}, true, {27, 1}},
    {"Ctrl+Enter", {PcKey::Enter, 0, Ctrl}, true, {13, 28}},
    {"Shift+Enter", {PcKey::Enter, 0, Shift}, true, {13, 28}},
    // Ctrl with the layout's letter gives its control code, with the key's own scan code.
    {"Ctrl+A", {PcKey::A, 'a', Ctrl}, true, {1, 30}},
    {"Shift+Ctrl+A", {PcKey::A, 'A', ShiftCtrl}, true, {1, 30}},
    {"Ctrl+Z", {PcKey::Z, 'z', Ctrl}, true, {26, 44}},
    {"Ctrl with the layout's Z at Y's place", {PcKey::Y, 'z', Ctrl}, true, {26, 21}},
    {"Ctrl with the layout's A at Q's place", {PcKey::Q, 'a', Ctrl}, true, {1, 16}},
    {"Ctrl with a letter on a key of no letter", {PcKey::Other, 'q', Ctrl}, true, {17, 0}},
    {"Ctrl with a letter key the layout gives no letter", {PcKey::Q, U'\u0161', Ctrl}, false, {}},
    {"Ctrl+1", {PcKey::Digit1, '1', Ctrl}, false, {}},
    {"Ctrl+[", {PcKey::Other, '[', Ctrl}, false, {}},
    {"Ctrl+@", {PcKey::Other, '@', Ctrl}, false, {}},
    // Keys that type are the backend's text.
    {"a letter", {PcKey::A, 'a', None}, false, {}},
    {"a shifted letter", {PcKey::A, 'A', Shift}, false, {}},
    {"a digit", {PcKey::Digit1, '1', None}, false, {}},
    {"another key", {PcKey::Other, ' ', None}, false, {}},
};

// The order of the rules is tested by the rows where two rules could apply: Ctrl+Alt+F3 must give
// Alt's 106, not Ctrl's 96.
TEST(PcKeys, TheRulesGiveThePcCodesInOrder) {
    for (const Case& c : Cases) {
        // No row expects 0xEE, so a translation that returns true but leaves a field unset fails
        // the comparison below.
        KeyPress press{0xEE, 0xEE};
        const bool gives = TranslatePcKey(c.Down, press);
        EXPECT_EQ(gives, c.Gives) << c.What;
        // A wrong yes or no is already reported above. The codes are compared only when both sides
        // say there is one, since a row that gives nothing has no codes to expect.
        if (gives && c.Gives) {
            EXPECT_EQ(press.Char, c.Press.Char) << c.What;
            EXPECT_EQ(press.Scan, c.Press.Scan) << c.What;
        }
    }
}

// Reads each scan code in two ways, through the Alt rule and straight from LetterScans, so the
// table and the translation cannot drift apart.
TEST(PcKeys, EveryLetterKeyHasThePcScanCodeOfItsPlace) {
    // The PC's rows, left to right, from scan code 16, 30 and 44.
    const struct {
        const char* Letters;
        // The scan code of the row's leftmost letter; the rest count up by one, so 'd', third in
        // its row, has 30 + 2 = 32.
        std::uint8_t First;
    } rows[] = {{"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}};
    // Counts the letters tried, 10 + 9 + 7 = 26, so that one left out of the strings above does
    // not go unnoticed.
    int seen = 0;
    for (const auto& row : rows)
        for (int i = 0; row.Letters[i] != '\0'; ++i, ++seen) {
            KeyPress press{};
            // The layout's character is 0 because Alt goes by the key's place alone. The assertion
            // stops the test on a refusal, when press would hold no code worth comparing.
            ASSERT_TRUE(TranslatePcKey({LetterKey(row.Letters[i]), 0, Alt}, press)) << row.Letters[i];
            EXPECT_EQ(press.Scan, row.First + i) << row.Letters[i];
            // LetterScans is indexed by the alphabet, not by the keyboard's rows: 'z' is entry 25
            // and holds 44 + 0 = 44.
            EXPECT_EQ(LetterScans[row.Letters[i] - 'a'], row.First + i) << row.Letters[i];
        }
    EXPECT_EQ(seen, 26);
}

// Checks both ends of each range and the values just outside them, where a comparison off by one
// would show.
TEST(PcKeys, KeysAreNamedFromTheirLettersDigitsAndNumbers) {
    EXPECT_EQ(LetterKey('a'), PcKey::A);
    EXPECT_EQ(LetterKey('Z'), PcKey::Z);
    // In ASCII '@' comes just before 'A' and '[' just after 'Z'.
    EXPECT_EQ(LetterKey('@'), PcKey::Other);
    EXPECT_EQ(LetterKey('['), PcKey::Other);
    EXPECT_EQ(DigitKey('1'), PcKey::Digit1);
    EXPECT_EQ(DigitKey('9'), PcKey::Digit9);
    // '0' precedes '1' in ASCII but follows '9' in the PC's codes (Alt+9 is 128, Alt+0 is 129), so
    // an offset from '1' alone would miss it.
    EXPECT_EQ(DigitKey('0'), PcKey::Digit0);
    EXPECT_EQ(DigitKey('a'), PcKey::Other);
    EXPECT_EQ(FunctionKey(1), PcKey::F1);
    EXPECT_EQ(FunctionKey(12), PcKey::F12);
    // Function keys are numbered from 1, so both 0 and 13 fall outside.
    EXPECT_EQ(FunctionKey(0), PcKey::Other);
    EXPECT_EQ(FunctionKey(13), PcKey::Other);
}

// Alt must be held and Shift makes no difference. The table above has Alt+Enter give no key code,
// so the toggle takes no code away from the game.
TEST(PcKeys, AltEnterTogglesTheFullScreenAndNothingElseDoes) {
    EXPECT_TRUE(IsFullscreenToggle({PcKey::Enter, 0, Alt}));
    EXPECT_TRUE(IsFullscreenToggle({PcKey::Enter, 0, ShiftAlt}));
    EXPECT_FALSE(IsFullscreenToggle({PcKey::Enter, 0, None}));
    EXPECT_FALSE(IsFullscreenToggle({PcKey::Enter, 0, Ctrl}));
    EXPECT_FALSE(IsFullscreenToggle({PcKey::A, 'a', Alt}));
}

} // namespace
