/*
 * Turns a key-down into a press by trying the rules in turn, so the first match decides, and press
 * stays untouched when the result is false. Runs of neighbouring PcKey values double as table
 * indexes: InRange shows that a key lies in a run, then Place gives its distance from the first.
 * Reordering those names therefore means reordering the tables too.
 */
#include "backends/common/pc_keys.h"

namespace {

// Extended keys arrive as two codes: 0, then the scan code.
KeyPress Extended(std::uint8_t scan) {
    return KeyPress{0, scan};
}

bool InRange(PcKey key, PcKey first, PcKey last) {
    return key >= first && key <= last;
}

int Place(PcKey key, PcKey first) {
    return static_cast<int>(key) - static_cast<int>(first);
}

constexpr NavigationCodes NavigationKeys[] = {UpCodes,  LeftCodes,   RightCodes,    DownCodes,   HomeCodes,
                                              EndCodes, PageUpCodes, PageDownCodes, InsertCodes, DeleteCodes};

// The layout's letter, 1 to 26 as Ctrl types it, or 0.
std::uint8_t ControlCode(char32_t layoutChar) {
    // Setting bit 0x20 folds capitals onto small letters: 'C' (0x43) becomes 'c' (0x63) and gives
    // 3.
    const char32_t lower = layoutChar | 0x20;
    if (layoutChar > 0x7F || lower < U'a' || lower > U'z') return 0;
    return static_cast<std::uint8_t>(lower - U'a' + 1);
}

} // namespace

bool TranslatePcKey(const PcKeyDown& down, KeyPress& press) {
    const PcKey key = down.Key;
    const PcModifiers& held = down.Modifiers;

    if (InRange(key, PcKey::F1, PcKey::F12)) {
        press = Extended(FunctionKeyScan(Place(key, PcKey::F1) + 1, held.Shift, held.Ctrl, held.Alt));
        return true;
    }

    if (InRange(key, PcKey::Up, PcKey::Delete)) {
        const NavigationCodes& codes = NavigationKeys[Place(key, PcKey::Up)];
        press = Extended(held.Alt ? codes.AltScan : held.Ctrl ? codes.CtrlScan : codes.Scan);
        return true;
    }

    const bool letter = InRange(key, PcKey::A, PcKey::Z);
    if (held.Alt) {
        if (letter) {
            press = Extended(LetterScans[Place(key, PcKey::A)]);
            return true;
        }
        if (InRange(key, PcKey::Digit1, PcKey::Digit0)) {
            press = Extended(AltDigitScan(Place(key, PcKey::Digit1)));
            return true;
        }
        // Keeps Alt with Enter, Tab or Esc from reaching the plain presses below.
        return false;
    }

    switch (key) {
    case PcKey::Escape:
        press = EscapePress;
        return true;
    case PcKey::Enter:
        press = EnterPress;
        return true;
    case PcKey::Backspace:
        press = BackspacePress;
        return true;
    case PcKey::Tab:
        press = held.Shift ? ShiftTabPress : TabPress;
        return true;
    default:
        break;
    }

    if (held.Ctrl) {
        if (const std::uint8_t control = ControlCode(down.LayoutChar)) {
            // Letter and scan code can disagree: where the layout puts 'a' on the US Q key, Ctrl
            // gives 1 with scan code 16. A layout letter on a key outside A to Z gets scan code 0.
            press = KeyPress{control, letter ? LetterScans[Place(key, PcKey::A)] : std::uint8_t{0}};
            return true;
        }
    }
    return false;
}
