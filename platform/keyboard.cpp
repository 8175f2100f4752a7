#include "keyboard.h"

#include "backends/backend.h"
#include "recording.h"

namespace {

struct KeyboardState {
    KeyPress Queue[TypeAheadCapacity];
    int Head;
    int Count;
    bool ScanPending; // the second code of an extended key is still to be read
    std::uint8_t PendingScan;
    int FruitlessPolls; // KeyAvailable calls in a row that found nothing
};
KeyboardState Keyboard;

bool CodeWaiting() {
    return Keyboard.ScanPending || Keyboard.Count > 0;
}

} // namespace

void ResetKeyboard() {
    Keyboard = {};
}

void NoteKeyboardIdleBreak() {
    Keyboard.FruitlessPolls = 0;
}

bool PushKeyPress(KeyPress press) {
    if (Keyboard.Count == TypeAheadCapacity) return false;
    Keyboard.Queue[(Keyboard.Head + Keyboard.Count) % TypeAheadCapacity] = press;
    ++Keyboard.Count;
    return true;
}

int WaitingKeyPresses() {
    return Keyboard.Count;
}

bool TakeKeyPress(KeyPress& press) {
    if (Keyboard.Count == 0) return false;
    press = Keyboard.Queue[Keyboard.Head];
    Keyboard.Head = (Keyboard.Head + 1) % TypeAheadCapacity;
    --Keyboard.Count;
    return true;
}

namespace {

bool LiveKeyAvailable() {
    BackendPollEvents();
    if (CodeWaiting()) {
        Keyboard.FruitlessPolls = 0;
        return true;
    }
    // A game that asks again and again with nothing else in between is waiting for a key:
    // let the process sleep until an event comes instead of spinning. The flight asks once per
    // frame, and flushing the queue right after that asks once more, so a third call in a row
    // is the first that waits.
    if (++Keyboard.FruitlessPolls > 2) {
        BackendWaitForEvent();
        BackendPollEvents();
    }
    return CodeWaiting();
}

std::uint8_t LiveNextKey() {
    Keyboard.FruitlessPolls = 0;
    if (Keyboard.ScanPending) {
        Keyboard.ScanPending = false;
        return Keyboard.PendingScan;
    }
    BackendPollEvents();
    while (Keyboard.Count == 0) {
        BackendWaitForEvent();
        BackendPollEvents();
    }
    KeyPress press{};
    TakeKeyPress(press);
    if (press.Char == 0) {
        // Extended keys arrive as two codes: 0, then the scan code.
        Keyboard.ScanPending = true;
        Keyboard.PendingScan = press.Scan;
    }
    return press.Char;
}

} // namespace

// A replay answers from the recording; live play is noted down when it is being recorded.
bool KeyAvailable() {
    if (Replaying()) return ReplayKeyAvailable();
    const bool available = LiveKeyAvailable();
    RecordingNoteAvailable(available);
    return available;
}

std::uint8_t NextKey() {
    if (Replaying()) return ReplayNextKey();
    const std::uint8_t code = LiveNextKey();
    RecordingNoteKey(code);
    return code;
}
