#include "timing.h"

#include "backends/backend.h"
#include "keyboard.h"

void (*PauseHook)(int ms) = nullptr;

void PauseMs(int ms) {
    NoteKeyboardIdleBreak();
    if (ms <= 0) return;
    // Called directly unless something stands between: the page's waits put the stack aside,
    // which it can do only across direct calls.
    if (PauseHook != nullptr)
        PauseHook(ms);
    else
        BackendPause(ms);
}
