// Pausing the game.
#pragma once

// Returns ms milliseconds after it was entered; 0 returns at once.
void PauseMs(int ms);

// What a pause hands its time to: the backend's pause. A benchmark or a window test puts its own
// in between, before the game starts, to time the pauses or to log the frames; it calls
// BackendPause itself.
extern void (*PauseHook)(int ms);
