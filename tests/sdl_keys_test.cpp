/*
 * Checks the decisions behind the SDL window with plain values: which key presses its events
 * become, how many held keys one pump takes, when window changes count as a storm, and whether the
 * accelerated renderer fits the address space. A key reaches the game by one of two ways:
 * TranslateKeyDown answers for keys without text and for Ctrl and Alt combinations, and refuses
 * those that type text, which TranslateTextInput then gives. The cases hold both sides of that
 * split, so that a key is neither lost nor given twice. The flood and storm tests supply their own
 * counts and times and need no real events or clock.
 */
#include "backends/sdl/sdl_keys.h"

#include "backends/sdl/sdl_display_start.h"
#include "backends/sdl/sdl_x11.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// One key-down event and the press expected from it. Char and Scan count only when Gives is true;
// the rows that expect no press leave them at 0.
struct DownCase {
    const char* Name;
    SDL_Scancode Scancode;
    // The keycode is the key's meaning in the current layout, the scancode its place on the
    // keyboard; the two can differ.
    SDL_Keycode Keycode;
    Uint16 Modifiers;
    bool Gives;
    std::uint8_t Char, Scan;
};

// The array's length is deduced from the table, so a row can be added without changing a count.
template <std::size_t Count> void ExpectPresses(const DownCase (&cases)[Count]) {
    for (const DownCase& c : cases) {
        // No row expects 99, so a field that the translation leaves unset fails the comparison.
        KeyPress press{99, 99};
        const bool gives = TranslateKeyDown(c.Scancode, c.Keycode, c.Modifiers, press);
        EXPECT_EQ(gives, c.Gives) << c.Name;
        // The codes are compared only if a press was both given and expected; otherwise the check
        // above has already reported the case.
        if (gives && c.Gives) {
            EXPECT_EQ(press.Char, c.Char) << c.Name;
            EXPECT_EQ(press.Scan, c.Scan) << c.Name;
        }
    }
}

// A Char of 0 marks an extended key, which is told by its Scan alone.
TEST(KeyTranslation, KeysWithoutTextComeFromTheirScanCodes) {
    // Modifiers change the codes: F1 gives 59 but 84 with Shift, and F4 with Alt gives 107. On a
    // layout with Z in the place of Y, Ctrl+Z takes its Char, 26, from the keycode, z being the
    // 26th letter, but its Scan, 21, from the place of the key. Keypad 8 is an arrow only while
    // NumLock is off.
    const DownCase cases[] = {
        {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, true, 27, 1},
        {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, true, 13, 28},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, true, 13, 28},
        {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, true, 8, 14},
        {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, 0, true, 9, 15},
        {"up", SDL_SCANCODE_UP, SDLK_UP, 0, true, 0, 72},
        {"left", SDL_SCANCODE_LEFT, SDLK_LEFT, 0, true, 0, 75},
        {"right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, true, 0, 77},
        {"down", SDL_SCANCODE_DOWN, SDLK_DOWN, 0, true, 0, 80},
        {"Home", SDL_SCANCODE_HOME, SDLK_HOME, 0, true, 0, 71},
        {"End", SDL_SCANCODE_END, SDLK_END, 0, true, 0, 79},
        {"PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0, true, 0, 73},
        {"PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0, true, 0, 81},
        {"Ins", SDL_SCANCODE_INSERT, SDLK_INSERT, 0, true, 0, 82},
        {"Del", SDL_SCANCODE_DELETE, SDLK_DELETE, 0, true, 0, 83},
        {"F1", SDL_SCANCODE_F1, SDLK_F1, 0, true, 0, 59},
        {"F10", SDL_SCANCODE_F10, SDLK_F10, 0, true, 0, 68},
        {"Shift+F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_LSHIFT, true, 0, 84},
        {"Ctrl+A", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, true, 1, 30},
        {"Ctrl+Z", SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL, true, 26, 44},
        {"Ctrl+letter follows the layout", SDL_SCANCODE_Y, SDLK_z, KMOD_LCTRL, true, 26, 21},
        {"Alt+H", SDL_SCANCODE_H, SDLK_h, KMOD_LALT, true, 0, 35},
        {"Alt+1", SDL_SCANCODE_1, SDLK_1, KMOD_LALT, true, 0, 120},
        {"Alt+F4", SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT, true, 0, 107},
        {"keypad 8, NumLock off", SDL_SCANCODE_KP_8, SDLK_KP_8, 0, true, 0, 72},
        {"keypad 4, NumLock off", SDL_SCANCODE_KP_4, SDLK_KP_4, 0, true, 0, 75},
        {"keypad 6, NumLock off", SDL_SCANCODE_KP_6, SDLK_KP_6, 0, true, 0, 77},
        {"keypad ., NumLock off", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 0, true, 0, 83},
        {"keypad 8, NumLock on: text", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, false, 0, 0},
        {"letter: text", SDL_SCANCODE_H, SDLK_h, 0, false, 0, 0},
        {"shifted letter: text", SDL_SCANCODE_H, SDLK_h, KMOD_LSHIFT, false, 0, 0},
        {"AltGr letter: text", SDL_SCANCODE_Q, SDLK_q, KMOD_RALT | KMOD_MODE, false, 0, 0},
        {"Shift alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, false, 0, 0},
        {"Ctrl+digit", SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL, false, 0, 0},
    };
    ExpectPresses(cases);
}

// The named keys and keypad keys the table above leaves out, so that every one is tested.
TEST(KeyTranslation, EveryNamedAndKeypadKeyGivesThePcCodes) {
    // F11 and F12 do not continue the run that ends with F10 at 68; they have 133 and 134. The
    // grey arrow keeps its code with NumLock on, unlike the arrow on the keypad.
    const DownCase cases[] = {
        {"F2", SDL_SCANCODE_F2, SDLK_F2, 0, true, 0, 60},
        {"F3", SDL_SCANCODE_F3, SDLK_F3, 0, true, 0, 61},
        {"F4", SDL_SCANCODE_F4, SDLK_F4, 0, true, 0, 62},
        {"F5", SDL_SCANCODE_F5, SDLK_F5, 0, true, 0, 63},
        {"F6", SDL_SCANCODE_F6, SDLK_F6, 0, true, 0, 64},
        {"F7", SDL_SCANCODE_F7, SDLK_F7, 0, true, 0, 65},
        {"F8", SDL_SCANCODE_F8, SDLK_F8, 0, true, 0, 66},
        {"F9", SDL_SCANCODE_F9, SDLK_F9, 0, true, 0, 67},
        {"F11", SDL_SCANCODE_F11, SDLK_F11, 0, true, 0, 133},
        {"F12", SDL_SCANCODE_F12, SDLK_F12, 0, true, 0, 134},
        {"grey up with NumLock on", SDL_SCANCODE_UP, SDLK_UP, KMOD_NUM, true, 0, 72},
        {"keypad 2", SDL_SCANCODE_KP_2, SDLK_KP_2, 0, true, 0, 80},
        {"keypad 7", SDL_SCANCODE_KP_7, SDLK_KP_7, 0, true, 0, 71},
        {"keypad 1", SDL_SCANCODE_KP_1, SDLK_KP_1, 0, true, 0, 79},
        {"keypad 9", SDL_SCANCODE_KP_9, SDLK_KP_9, 0, true, 0, 73},
        {"keypad 3", SDL_SCANCODE_KP_3, SDLK_KP_3, 0, true, 0, 81},
        {"keypad 0", SDL_SCANCODE_KP_0, SDLK_KP_0, 0, true, 0, 82},
    };
    ExpectPresses(cases);
    // With NumLock on, every keypad digit and the point type text instead.
    const SDL_Scancode keypad[] = {SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_1,     SDL_SCANCODE_KP_2,
                                   SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_4,     SDL_SCANCODE_KP_5,
                                   SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_7,     SDL_SCANCODE_KP_8,
                                   SDL_SCANCODE_KP_9, SDL_SCANCODE_KP_PERIOD};
    // The same keys gave presses without KMOD_NUM, so the modifier alone must turn them into text.
    for (const SDL_Scancode scancode : keypad) {
        KeyPress press{};
        EXPECT_FALSE(TranslateKeyDown(scancode, SDL_GetKeyFromScancode(scancode), KMOD_NUM, press))
            << scancode;
    }
}

// Alt with every letter and digit: the PC's scan code of the key, as the keyboard's rows lie.
TEST(KeyTranslation, AltWithEveryLetterAndDigitGivesItsScanCode) {
    // Indexed from A to Z, while the codes run along the keyboard's rows: Q to P are 16 to 25, A
    // to L are 30 to 38, and Z to M are 44 to 50.
    const std::uint8_t letterScans[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                          49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    for (int i = 0; i < 26; ++i) {
        KeyPress press{};
        // SDL numbers both the scancodes and the keycodes of the letters in alphabetical order
        // without gaps, so one index serves both and the table above.
        const auto scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + i);
        ASSERT_TRUE(TranslateKeyDown(scancode, SDLK_a + i, KMOD_LALT, press)) << char('A' + i);
        EXPECT_EQ(press.Char, 0) << char('A' + i);
        EXPECT_EQ(press.Scan, letterScans[i]) << "Alt+" << char('A' + i);
    }
    // In the order of the keyboard's row, with 0 after 9, because the expected codes rise along
    // that row.
    const SDL_Scancode digits[10] = {SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4,
                                     SDL_SCANCODE_5, SDL_SCANCODE_6, SDL_SCANCODE_7, SDL_SCANCODE_8,
                                     SDL_SCANCODE_9, SDL_SCANCODE_0};
    for (int i = 0; i < 10; ++i) {
        KeyPress press{};
        ASSERT_TRUE(TranslateKeyDown(digits[i], SDL_GetKeyFromScancode(digits[i]), KMOD_LALT, press)) << i;
        // Alt+1 is 120 and Alt+0, at index 9, is 129; the remainder turns index 9 into the digit 0
        // for the message.
        EXPECT_EQ(press.Scan, 120 + i) << "Alt+" << (i + 1) % 10;
    }
}

// A character that code page 437 lacks, such as ő or €, gives no press at all rather than a
// substitute. AltGr arrives as right Alt with KMOD_MODE and must still type, as the @ shows, while
// left Alt and Ctrl suppress the text because the key-down side has answered for them.
TEST(KeyTranslation, TextComesInCodePage437AndNotWithCtrlOrAlt) {
    struct Case {
        const char* Utf8;
        Uint16 Modifiers;
        // Empty when the text must give no press.
        std::vector<std::uint8_t> Chars;
    };
    const Case cases[] = {
        {"H", KMOD_LSHIFT, {'H'}},
        {"h", 0, {'h'}},
        {"é", 0, {0x82}},
        {"Ü", KMOD_LSHIFT, {0x9A}},
        {"ő", 0, {}},
        {"€", KMOD_RALT | KMOD_MODE, {}},
        {"@", KMOD_RALT | KMOD_MODE, {'@'}},
        {"ab", 0, {'a', 'b'}},
        {"h", KMOD_LALT, {}},
        {"h", KMOD_LCTRL, {}},
        {" ", 0, {' '}},
    };
    for (const Case& c : cases) {
        KeyPress presses[8];
        const int count = TranslateTextInput(c.Utf8, c.Modifiers, presses, 8);
        // Stops the test on a wrong count, as the loop below would otherwise index past the end of
        // Chars.
        ASSERT_EQ(count, static_cast<int>(c.Chars.size())) << c.Utf8;
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(presses[i].Char, c.Chars[static_cast<std::size_t>(i)]) << c.Utf8;
            EXPECT_NE(presses[i].Char, 0) << "a character is never taken for an extended key";
        }
    }
}

// Either Enter with either Alt toggles; Enter alone or with Ctrl stays a key for the game.
TEST(KeyTranslation, AltEnterTogglesTheScreenAndNothingElseDoes) {
    EXPECT_TRUE(IsFullscreenToggle(SDLK_RETURN, KMOD_LALT));
    EXPECT_TRUE(IsFullscreenToggle(SDLK_KP_ENTER, KMOD_RALT));
    EXPECT_FALSE(IsFullscreenToggle(SDLK_RETURN, 0));
    EXPECT_FALSE(IsFullscreenToggle(SDLK_RETURN, KMOD_LCTRL));
    EXPECT_FALSE(IsFullscreenToggle(SDLK_a, KMOD_LALT));
}

} // namespace

namespace {

// A flood of keys held back from SDL: each round hands on at most a handful, and one pump takes at
// most the key store's worth, however many more keep coming.
TEST(KeyFlood, AFloodIsTakenInRoundsOfAHandfulAndOnePumpEnds) {
    // The rounds are the held keys divided by 32, rounded up, but at least 1 and at most 33. 100
    // keys go as 32, 32, 32 and 4, so in 4 rounds; of 5000 keys 1056 go in 33 rounds and 3944 stay
    // held back for later.
    const struct {
        int Held;     // keys held back when the pump begins
        int Released; // what the pump hands on
        int Rounds;   // how often it takes SDL's events
    } cases[] = {
        {0, 0, 1}, // the events are taken once even with no key held back
        {1, 1, 1},
        {KeysAtOnce, KeysAtOnce, 1},
        {KeysAtOnce + 1, KeysAtOnce + 1, 2},
        {100, 100, 4},
        {1024, 1024, 32},
        {1025, 1025, 33},
        {5000, KeysAtOnce * MostKeyRounds, MostKeyRounds},
    };
    for (const auto& c : cases) {
        int held = c.Held, released = 0, rounds = 0;
        std::vector<int> handfuls;
        // The three callbacks stand for the pump's surroundings: the first hands on at most the
        // number it is told, the second takes SDL's events, and the third says whether keys are
        // still held back.
        TakeKeysInRounds(
            [&](int most) {
                // Hands on as many as it may, so a round falls short of the limit only when the
                // keys run out.
                const int count = held < most ? held : most;
                handfuls.push_back(count);
                held -= count;
                released += count;
            },
            [&] { ++rounds; }, [&] { return held > 0; });
        EXPECT_EQ(released, c.Released) << c.Held << " held";
        EXPECT_EQ(rounds, c.Rounds) << c.Held << " held";
        // The total alone would not show a single oversized round, so each handful is checked too.
        for (const int handful : handfuls)
            EXPECT_LE(handful, KeysAtOnce) << c.Held << " held";
    }
    // The table's round counts are worked out from these values: 33 rounds of 32 are 1056, which
    // is 1024 and 32 more. A change to either constant needs new rows above.
    EXPECT_EQ(KeysAtOnce, 32);
    EXPECT_EQ(KeysAtOnce * MostKeyRounds, 1056) << "a whole key store and a round more";
}

// A storm: more than 64 changes in a tenth of a second; a calm tenth ends it.
TEST(WindowStormCount, MoreThanSixtyFourChangesInATenthOfASecondAreAStorm) {
    // Times are in nanoseconds, so a span of a tenth of a second is 100 * Ms.
    constexpr std::int64_t Ms = 1'000'000;
    // The allowance grows with the spans gone by since the last look: three spans allow 3 * 64 =
    // 192 changes, and 193 are a storm. When a span ends, counting starts anew from the total seen
    // then: after 200 at 100 ms, a look at 230 has 30 new changes and finds nothing, though the
    // storm still rages, while 265 has 65 and finds it again.
    const struct {
        const char* What;
        std::vector<std::pair<std::int64_t, unsigned long>> Looks; // (when, changes seen so far)
        // Found and Raging differ when a storm has not yet been ended by a calm span but the
        // current look adds too few changes to report it anew.
        bool Found;                                                // the last look found a storm
        bool Raging;                                               // and after it one rages
    } cases[] = {
        {"a window dragged about", {{50 * Ms, 6}, {100 * Ms, 12}, {150 * Ms, 18}}, false, false},
        {"64 in a span", {{99 * Ms, 64}}, false, false},
        {"65 in a span, seen before it ends", {{99 * Ms, 65}}, true, true},
        {"65 counted at the span's end", {{100 * Ms, 65}}, true, true},
        {"64 at the end of a span", {{100 * Ms, 64}}, false, false},
        {"three spans unlooked at, 192 changes", {{300 * Ms, 192}}, false, false},
        {"three spans unlooked at, 193 changes", {{300 * Ms, 193}}, true, true},
        {"a storm, then a calm span", {{50 * Ms, 100}, {100 * Ms, 110}, {200 * Ms, 120}}, false, false},
        {"a storm that goes on", {{50 * Ms, 100}, {100 * Ms, 200}, {150 * Ms, 230}}, false, true},
        {"a storm that goes on, seen anew", {{50 * Ms, 100}, {100 * Ms, 200}, {150 * Ms, 265}}, true, true},
    };
    for (const auto& c : cases) {
        // Carried through all looks of one case and fresh for the next, as each look is judged
        // against what the earlier ones left in it.
        StormCount count;
        bool found = false;
        // Each look overwrites the result, so only the last one is compared.
        for (const auto& [nowNs, changes] : c.Looks)
            found = LookForStorm(count, changes, nowNs);
        EXPECT_EQ(found, c.Found) << c.What;
        EXPECT_EQ(count.Raging, c.Raging) << c.What;
    }
}

// Under an address-space limit below 4 GiB the GL drivers crash as they start: only SDL's own
// renderer is tried.
TEST(RendererChoice, TheAcceleratedRendererNeedsFourGibibytesOfAddressSpace) {
    // Bytes matters only when Limited is true: without a limit even 0 fits. Exactly 4 GiB is
    // enough and one byte less is not. The 64-bit type is needed before the shift, because 4 << 30
    // does not fit in a 32-bit int.
    const struct {
        bool Limited;
        std::uint64_t Bytes;
        bool Fits;
    } cases[] = {
        {false, 0, true},
        {true, std::uint64_t{4} << 30, true},
        {true, (std::uint64_t{4} << 30) - 1, false},
        {true, std::uint64_t{2} << 30, false},
        {true, std::uint64_t{64} << 30, true},
        {true, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AcceleratedFits(c.Limited, c.Bytes), c.Fits) << c.Limited << " " << c.Bytes;
}

} // namespace
