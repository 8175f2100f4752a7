#include "timing.h"

#include "backends/backend.h"
#include "keyboard.h"
#include "recording.h"

void (*PauseHook)(int ms) = nullptr;

void PauseMs(int ms) {
    NoteKeyboardIdleBreak();
    // Frames are counted in pauses: a recorded key belongs to the frame of the pauses before it.
    RecordingPauseBegins();
    if (ms <= 0) return;
    // Called directly unless something stands between: the page's waits put the stack aside,
    // which it can do only across direct calls.
    if (PauseHook != nullptr)
        PauseHook(ms);
    else
        BackendPause(ms);
}
