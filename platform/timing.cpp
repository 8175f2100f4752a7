#include "timing.h"

#include "backend.h"
#include "keyboard.h"

void PauseMs(int ms) {
    NoteKeyboardIdleBreak();
    if (ms <= 0) return;
    BackendPause(ms);
}
