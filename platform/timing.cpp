#include "timing.h"

#include "backends/backend.h"
#include "keyboard.h"

void (*PauseHook)(int ms) = BackendPause;

void PauseMs(int ms) {
    NoteKeyboardIdleBreak();
    if (ms <= 0) return;
    PauseHook(ms);
}
