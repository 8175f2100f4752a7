// Pausing the game.
#pragma once

// Returns ms milliseconds after it was entered; 0 returns at once.
void PauseMs(int ms);

// What a pause hands its time to instead of the backend's pause: nullptr, or a benchmark's or a
// window test's own, set before the game starts, to time the pauses or to log the frames; it
// calls BackendPause itself.
extern void (*PauseHook)(int ms);
