// What the window needs of the X display beneath SDL, where there is one. Kept apart from the
// backend because the X headers' names (Display, Window, ...) clash with the game's own.
#pragma once

struct SDL_Window;

// Before SDL starts video: from then on an X error reported once the game has ended is noted on
// standard error instead of ending the program with 1.
void GuardDisplayErrors();

// The game has decided how it ends; nothing the display says may change the exit code now.
void EndingBegins();

// The display connection of the window, or nullptr when it is not on X.
void* DisplayConnectionOf(SDL_Window* window);

// Waits until the display connection has input or timeoutMs passed; false when it cannot wait on
// this connection (then the caller sleeps instead).
bool WaitForDisplay(void* connection, int timeoutMs);
