#include "timing.h"

#include "backends/backend.h"
#include "keyboard.h"

void PauseMs(int ms) {
    NoteKeyboardIdleBreak();
    if (ms <= 0) return;
    BackendPause(ms);
}
