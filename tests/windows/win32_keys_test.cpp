/*
 * Key-down data, typed characters, XInput button bits and monitor rectangles are fed to the
 * Windows backend's translation functions and compared with fixed tables. Keys reach the game by
 * two routes that must not overlap. TranslateWin32KeyDown gives keys such as arrows, function
 * keys, Esc, Enter and Ctrl with a letter, and refuses those that type text; TranslateWin32Char
 * takes the text and refuses control characters, which the first route has already given. A key
 * accepted by both would be pressed twice, and one refused by both would be lost.
 */
#include "backends/win32/win32_keys.h"

#include "backends/common/gamepad_keys.h"

#include <gtest/gtest.h>

namespace {

// One key-down and its expected answer. Press is compared only when Gives is true, so refused rows
// leave it empty.
struct KeyCase {
    const char* What;
    // The scan code tells the place, and Extended separates keys that share one: 0x48 is the grey
    // Up when extended and keypad 8 when not.
    std::uint8_t ScanCode;
    bool Extended;
    // Follows the layout and NumLock, which the scan code does not: keypad 8 sends 0x26 with
    // NumLock off and 0x68 with it on.
    unsigned VirtualKey;
    Win32Modifiers Modifiers;
    bool Gives;
    KeyPress Press;
};

constexpr Win32Modifiers None{};
constexpr Win32Modifiers Shift{true, false, false, false, false};
constexpr Win32Modifiers Ctrl{false, true, false, false, false};
constexpr Win32Modifiers Alt{false, false, true, false, false};
// Windows reports AltGr as Ctrl together with the right Alt, so two flags are set. The fourth flag
// without Ctrl counts as a plain Alt, as the last test of the full screen toggle shows.
constexpr Win32Modifiers AltGr{false, true, false, true, false};
constexpr Win32Modifiers NumLock{false, false, false, false, true};

// Scan codes and virtual keys as a US keyboard sends them.
const KeyCase KeyCases[] = {
    {"grey Up", 0x48, true, 0x26, None, true, {0, 72}},
    {"grey Up with NumLock on", 0x48, true, 0x26, NumLock, true, {0, 72}},
    {"keypad 8 with NumLock off", 0x48, false, 0x26, None, true, {0, 72}},
    {"keypad 8 with NumLock on types a digit", 0x48, false, 0x68, NumLock, false, {}},
    {"grey Left", 0x4B, true, 0x25, None, true, {0, 75}},
    {"grey Right", 0x4D, true, 0x27, None, true, {0, 77}},
    {"grey Down", 0x50, true, 0x28, None, true, {0, 80}},
    {"Ctrl with Left", 0x4B, true, 0x25, Ctrl, true, {0, 115}},
    {"Alt with Up", 0x48, true, 0x26, Alt, true, {0, 152}},
    {"grey Delete", 0x53, true, 0x2E, None, true, {0, 83}},
    {"Escape", 0x01, false, 0x1B, None, true, {27, 1}},
    {"Enter", 0x1C, false, 0x0D, None, true, {13, 28}},
    {"keypad Enter", 0x1C, true, 0x0D, None, true, {13, 28}},
    {"Backspace", 0x0E, false, 0x08, None, true, {8, 14}},
    {"Tab", 0x0F, false, 0x09, None, true, {9, 15}},
    {"Shift with Tab", 0x0F, false, 0x09, Shift, true, {0, 15}},
    {"F1", 0x3B, false, 0x70, None, true, {0, 59}},
    {"Shift with F10", 0x44, false, 0x79, Shift, true, {0, 93}},
    {"Alt with F12", 0x58, false, 0x7B, Alt, true, {0, 140}},
    {"F11", 0x57, false, 0x7A, None, true, {0, 133}},
    {"Alt with Q", 0x10, false, 0x51, Alt, true, {0, 16}},
    {"Alt with 1", 0x02, false, 0x31, Alt, true, {0, 120}},
    {"Alt with 0", 0x0B, false, 0x30, Alt, true, {0, 129}},
    {"Ctrl with C", 0x2E, false, 0x43, Ctrl, true, {3, 46}},
    // On a French layout the key at Q's place is A: Ctrl follows the letter, the scan the place.
    {"Ctrl with the layout's A at Q's place", 0x10, false, 0x41, Ctrl, true, {1, 16}},
    {"a letter types through WM_CHAR", 0x1E, false, 0x41, None, false, {}},
    {"AltGr with Q types through WM_CHAR", 0x10, false, 0x51, AltGr, false, {}},
    {"Space types through WM_CHAR", 0x39, false, 0x20, None, false, {}},
    {"a Shift key alone", 0x2A, false, 0x10, Shift, false, {}},
};

// Modifiers can change the scan code as well as the character: Left is 75 but 115 with Ctrl, Up is
// 72 but 152 with Alt, and Tab loses its character 9 with Shift while keeping scan 15.
TEST(Win32Keys, KeyDownGivesThePcCodes) {
    for (const KeyCase& key : KeyCases) {
        // Values that no row expects, so a code left unwritten is noticed.
        KeyPress press{0xEE, 0xEE};
        EXPECT_EQ(TranslateWin32KeyDown(key.ScanCode, key.Extended, key.VirtualKey, key.Modifiers, press),
                  key.Gives)
            << key.What;
        if (key.Gives) {
            EXPECT_EQ(press.Char, key.Press.Char) << key.What;
            EXPECT_EQ(press.Scan, key.Press.Scan) << key.What;
        }
    }
}

// Every function key, and every key of the grey block and the keypad with NumLock off and on.
TEST(Win32Keys, EveryFunctionNavigationAndKeypadKeyGivesItsCode) {
    for (int f = 1; f <= 12; ++f) {
        // The keyboard's own scan codes: F1 to F10 are 0x3B to 0x44, F11 and F12 stand apart at
        // 0x57 and 0x58.
        const std::uint8_t scan = f <= 10 ? 0x3A + f : 0x56 + (f - 10);
        // Up to F10 the PC code equals the scan code, as 0x3A is 58. F11 differs: it comes in as
        // 0x57, which is 87, and must go out as 133.
        const std::uint8_t pc = f <= 10 ? 58 + f : 132 + (f - 10);
        KeyPress press{};
        // Virtual keys run without a gap, from 0x70 for F1 to 0x7B for F12.
        ASSERT_TRUE(TranslateWin32KeyDown(scan, false, 0x6F + f, None, press)) << "F" << f;
        EXPECT_EQ(press.Char, 0) << "F" << f;
        EXPECT_EQ(press.Scan, pc) << "F" << f;
    }
    const struct {
        const char* What;
        std::uint8_t Scan;
        // A keypad key sends GreyKey with NumLock off and KeypadDigit with it on, both with the
        // same scan code.
        unsigned GreyKey, KeypadDigit; // the virtual keys: the grey key's, the keypad digit's
    } keys[] = {
        {"Up, keypad 8", 0x48, 0x26, 0x68},    {"Left, keypad 4", 0x4B, 0x25, 0x64},
        {"Right, keypad 6", 0x4D, 0x27, 0x66}, {"Down, keypad 2", 0x50, 0x28, 0x62},
        {"Home, keypad 7", 0x47, 0x24, 0x67},  {"End, keypad 1", 0x4F, 0x23, 0x61},
        {"PgUp, keypad 9", 0x49, 0x21, 0x69},  {"PgDn, keypad 3", 0x51, 0x22, 0x63},
        {"Ins, keypad 0", 0x52, 0x2D, 0x60},   {"Del, keypad .", 0x53, 0x2E, 0x6E},
    };
    for (const auto& key : keys) {
        KeyPress press{};
        // NumLock is on here on purpose: the grey keys must navigate whatever its state.
        ASSERT_TRUE(TranslateWin32KeyDown(key.Scan, true, key.GreyKey, NumLock, press))
            << key.What << " grey";
        EXPECT_EQ(press.Char, 0) << key.What;
        EXPECT_EQ(press.Scan, key.Scan) << key.What << " grey";
        // Both keys give the same scan code, so the first answer is wiped before the second is
        // asked for.
        press = {};
        ASSERT_TRUE(TranslateWin32KeyDown(key.Scan, false, key.GreyKey, None, press))
            << key.What << " keypad";
        EXPECT_EQ(press.Scan, key.Scan) << key.What << " keypad, NumLock off";
        // Refused because the digit arrives as a character message; accepting it here would move
        // and type at once.
        EXPECT_FALSE(TranslateWin32KeyDown(key.Scan, false, key.KeypadDigit, NumLock, press))
            << key.What << " keypad, NumLock on types a digit";
    }
}

// Ctrl with every letter: the control character of the layout's letter and the key's PC scan code.
TEST(Win32Keys, CtrlWithEveryLetterGivesItsControlCharacter) {
    // In alphabetical order, with the places of a US keyboard. The list is both what goes in and
    // what is expected back, as letter keys keep their scan code.
    const std::uint8_t scans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                    0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                    0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    for (int i = 0; i < 26; ++i) {
        KeyPress press{};
        // The virtual keys of letters are their ASCII capitals, so 0x41 + i runs from A to Z.
        ASSERT_TRUE(TranslateWin32KeyDown(scans[i], false, 0x41 + i, Ctrl, press)) << char('A' + i);
        // Ctrl+A gives 1 and Ctrl+Z gives 26.
        EXPECT_EQ(press.Char, i + 1) << "Ctrl+" << char('A' + i);
        EXPECT_EQ(press.Scan, scans[i]) << "Ctrl+" << char('A' + i);
    }
}

// U+00E9 becomes 0x82 in the code page, while U+0151 and the euro sign have no place there and
// give nothing. Esc, Enter and Ctrl+C (0x1B, 0x0D, 0x03) are refused because the key-down has
// given them.
TEST(Win32Keys, CharactersBecomeCodePage437AndControlsAndMissingOnesGiveNothing) {
    const struct {
        // One UTF-16 unit. A character outside the basic plane comes as two, such as 0xD83D and
        // 0xDE00, and each half is refused by itself.
        std::uint16_t Unit;
        bool Gives;
        std::uint8_t Char;
    } cases[] = {
        {u'a', true, 'a'},       {u' ', true, ' '},     {u'\u00E9', true, 0x82}, {u'\u00D6', true, 0x99},
        {u'\u00FC', true, 0x81}, {u'\u0151', false, 0}, {u'\u20AC', false, 0},   {0x1B, false, 0},
        {0x0D, false, 0},        {0x03, false, 0},      {0xD83D, false, 0},      {0xDE00, false, 0},
    };
    for (const auto& c : cases) {
        KeyPress press{0xEE, 0xEE};
        EXPECT_EQ(TranslateWin32Char(c.Unit, press), c.Gives) << std::hex << c.Unit;
        if (c.Gives) {
            EXPECT_EQ(press.Char, c.Char) << std::hex << c.Unit;
            EXPECT_EQ(press.Scan, 0) << std::hex << c.Unit;
        }
    }
}

TEST(Win32Keys, AltEnterTogglesTheFullScreenButAltGrEnterDoesNot) {
    EXPECT_TRUE(IsWin32FullscreenToggle(0x0D, Alt));
    // The right Alt alone toggles too; it is the added Ctrl of AltGr that prevents it.
    EXPECT_TRUE(IsWin32FullscreenToggle(0x0D, Win32Modifiers{false, false, false, true, false}));
    EXPECT_FALSE(IsWin32FullscreenToggle(0x0D, AltGr));
    EXPECT_FALSE(IsWin32FullscreenToggle(0x0D, None));
    EXPECT_FALSE(IsWin32FullscreenToggle(0x1B, Alt));
}

} // namespace

namespace {

// Every bit of XInput's buttons (the values of xinput.h's XINPUT_GAMEPAD_ names) stands for its own
// control of the standard layout.
TEST(Win32Keys, EveryXInputButtonHasItsControl) {
    // The sixteen rows cover each bit of the button word once. The bit 0x0800 has no name in
    // XInput, yet gets a control of its own, one past PadGuide.
    const struct {
        const char* What;
        std::uint16_t Bit;
        int Control;
    } rows[] = {
        {"D-pad up", 0x0001, PadDpadUp},
        {"D-pad down", 0x0002, PadDpadDown},
        {"D-pad left", 0x0004, PadDpadLeft},
        {"D-pad right", 0x0008, PadDpadRight},
        {"Start", 0x0010, PadStart},
        {"Back", 0x0020, PadBack},
        {"left stick pressed", 0x0040, PadLeftStickButton},
        {"right stick pressed", 0x0080, PadRightStickButton},
        {"left shoulder", 0x0100, PadLeftShoulder},
        {"right shoulder", 0x0200, PadRightShoulder},
        {"the guide button", 0x0400, PadGuide},
        {"the unnamed bit", 0x0800, PadGuide + 1},
        {"A", 0x1000, PadSouth},
        {"B", 0x2000, PadEast},
        {"X", 0x4000, PadWest},
        {"Y", 0x8000, PadNorth},
    };
    // Collects the expected controls, so that the last check can ask for all buttons together and
    // find that none hides another.
    unsigned all = 0;
    for (const auto& row : rows) {
        EXPECT_EQ(XInputControls(row.Bit), PadBit(row.Control)) << row.What;
        all |= PadBit(row.Control);
    }
    EXPECT_EQ(XInputControls(0), 0u);
    EXPECT_EQ(XInputControls(0xFFFF), all) << "every bit at once";
}

} // namespace

namespace {

// Monitors as the system describes them: the full screen covers each whole, never only the part the
// taskbar leaves, wherever the taskbar is and wherever the monitor lies on the desktop.
TEST(Win32Screen, TheFullScreenCoversTheWholeMonitor) {
    // Each monitor is its whole rectangle followed by the part the taskbar leaves, both as left,
    // top, right, bottom. The values are desktop positions, not sizes: the second monitor runs
    // from -2560 to 0 and is 2560 wide.
    const struct {
        const char* What;
        Win32Monitor Monitor;
    } monitors[] = {
        {"taskbar below", {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}},
        {"taskbar on the left", {{0, 0, 1920, 1080}, {62, 0, 1920, 1080}}},
        {"taskbar above", {{0, 0, 1366, 768}, {0, 40, 1366, 768}}},
        {"a second monitor to the left", {{-2560, -200, 0, 1240}, {-2560, -200, 0, 1192}}},
        {"no taskbar", {{1920, 0, 3840, 1200}, {1920, 0, 3840, 1200}}},
    };
    for (const auto& m : monitors) {
        // All four edges are compared, since a taskbar on the left moves only Left (62 instead of
        // 0) and one above moves only Top.
        const Win32Area area = FullscreenArea(m.Monitor);
        EXPECT_EQ(area.Left, m.Monitor.Whole.Left) << m.What;
        EXPECT_EQ(area.Top, m.Monitor.Whole.Top) << m.What;
        EXPECT_EQ(area.Right, m.Monitor.Whole.Right) << m.What;
        EXPECT_EQ(area.Bottom, m.Monitor.Whole.Bottom) << m.What;
    }
}

} // namespace
