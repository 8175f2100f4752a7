// What the platform layer needs from whatever shows the screen and delivers keys.
// Each platform has its own folder beside this file (the SDL window, the headless one that
// tests drive, ...). Which one a program gets is decided when it is linked.
//
// A backend defines every function below but BackendExit, which backends/common/program_end.cpp
// defines once for all of them; what a backend adds at the end goes in BackendLeave. The shared
// rules each function leans on are in backends/common/ (the pause, the wait for a key, the PC's key
// codes, the colour table, the screen's fit, the diagnostic line), and a backend takes them from
// there rather than writing its own.
//
// The screen to show is Display (platform/graphics.h): 640 x 480 palette indexes and a 256-entry
// palette of six-bit components, with Display.Changed set whenever either changed. Keys reach the
// game only through PushKeyPress (platform/keyboard.h), as the PC's codes (pc_keys.h).
#pragma once

#include <cstddef>
#include <cstdint>

// Opens the window, titled GameTitle() (platform/recording.h) and showing the screen at the
// largest whole scale that fits (FitScreen, screen_fit.h). Called once, when the game starts its
// graphics. False when no display can be had: the game then ends at its first drawing with the
// graphics library's line, and the backend writes why with WriteDiagnostic (diagnostic.h,
// NoWindowText). Nothing else may assume a window: the streams, the clock and the ending work
// without one (the game answering --help, a display that would not open).
bool BackendOpenWindow();

// Returns ms milliseconds after it was entered, by the monotonic clock, never earlier and as
// little later as the platform allows; meanwhile takes the events (keys into PushKeyPress, the
// close button into BackendExit(0)) and presents a changed picture. A window hands the whole pause
// to PausePresenting (pacing.h) by lending it a PacedWindow.
void BackendPause(int ms);

// Takes whatever events are waiting without blocking, and pushes their keys. The game calls it
// every frame and while it waits, so it must cost next to nothing when nothing waits.
void BackendPollEvents();

// Blocks until an event may have arrived (or a short while passed); used when the game is
// waiting for a key, so that waiting never spins a core. A changed picture still goes out while
// the game waits. A window lends WaitForKey (key_wait.h) a KeyWaitingWindow; without a window
// it sleeps a little instead.
void BackendWaitForEvent();

// Ends the program with the exit code: every ending (normal, fatal, the window closed) comes
// here. Defined once, in backends/common/program_end.cpp, not by the backends: it writes the
// recording (RecordingEnds, which may change the exit code), flushes standard output and standard
// error, and hands the code to BackendLeave.
[[noreturn]] void BackendExit(int exitCode);

// The backend's own end, once the recording is written and the streams flushed: whatever its
// platform needs (the last picture kept, a box with what was written where nobody reads the
// streams, the window closed), then it never returns: the process ends with exitCode (without
// the C library's exit handlers, which could add late errors of their own), the page stops for
// good, or the scenario is thrown back to its test.
[[noreturn]] void BackendLeave(int exitCode);

// The seed for the random generator, taken from the clock (ClockSeedNow, clock.h); a recording's
// replay puts its own in its place.
std::uint64_t BackendClockSeed();

// Standard output and standard error, as the game writes them: bytes exactly as given (the
// run-time error line ends in CR LF), and whole diagnostic lines. A backend whose platform has
// the standard streams as they are links ufo_backend_stdio (standard_output.cpp). A write that
// fails (a reader gone away) is dropped, never fatal, and the exit code stays the game's.
void BackendWriteOutput(const char* bytes, std::size_t count);
void BackendWriteDiagnostic(const char* line);

// The game's work is done but its last picture stays on show until the player dismisses it (the
// success ending). The backend says so where the player looks (the window's title, the page's
// status line); the keys that dismiss it still come through the key queue. The title is code
// page 437, as every text of the game (Utf8Text, cp437_text.h).
void BackendShowEnded(const char* title);
