#include "timing.h"

#include "backends/backend.h"
#include "keyboard.h"
#include "recording.h"

void PauseMs(int ms) {
    NoteKeyboardIdleBreak();
    // Frames are counted in pauses: a recorded key belongs to the frame of the pauses before it.
    RecordingPauseBegins();
    if (ms <= 0) return;
    BackendPause(ms);
}
