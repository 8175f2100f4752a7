// What the platform layer needs from whatever shows the screen and delivers keys.
// Each platform has its own folder beside this file (the SDL window, the headless one that
// tests drive, ...).
// Which one a program gets is decided when it is linked.
#pragma once

#include <cstddef>
#include <cstdint>

// Opens the window; false when no display can be had.
bool BackendOpenWindow();

// Returns ms milliseconds after it was entered, pumping events and presenting meanwhile.
void BackendPause(int ms);

// Takes whatever events are waiting without blocking.
void BackendPollEvents();

// Blocks until an event may have arrived (or a short while passed); used when the game is
// waiting for a key, so that waiting never spins a core.
void BackendWaitForEvent();

// Ends the process (or the scenario, under test) with the exit code.
[[noreturn]] void BackendExit(int exitCode);

// The seed for the random generator, taken from the clock.
std::uint64_t BackendClockSeed();

// Standard output and standard error.
void BackendWriteOutput(const char* bytes, std::size_t count);
void BackendWriteDiagnostic(const char* line);

// The game's work is done but its last picture stays on show until the player dismisses it (the
// success ending). The backend says so where the player looks (the window's title, the page's
// status line); the keys that dismiss it still come through the key queue. The title is code
// page 437, as every text of the game.
void BackendShowEnded(const char* title);
