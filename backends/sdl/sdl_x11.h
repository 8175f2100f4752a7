// What the window needs of the X display beneath SDL, where there is one. Kept apart from the
// backend because the X headers' names (Display, Window, ...) clash with the game's own.
#pragma once

struct SDL_Window;

// Before SDL starts video: from then on an X error reported once the game has ended is noted on
// standard error instead of ending the program with 1.
void GuardDisplayErrors();

// The game has decided how it ends; nothing the display says may change the exit code now.
void EndingBegins();

// The display connection of the window, or nullptr when it is not on X. From then on the window's
// changes are held for ReleaseWindowChanges.
void* DisplayConnectionOf(SDL_Window* window);

// The moves, resizes and exposures of the window, and the pointer's crossings of its edge, are held
// back as they arrive, the latest of each kind kept; this hands those to SDL, ahead of whatever else
// waits. SDL asks the server twice about every single resize, so a storm of them would keep it
// busy (and deaf to keys) for as long as it took to catch up, and Xlib's queue would grow
// meanwhile. Other events, the keys among them, keep their order.
// During a storm (WindowStorm) they stay held.
void ReleaseWindowChanges(void* connection);

// The window's key events are kept aside as they arrive; this hands at most `most` of them to SDL,
// in order. False when none were waiting.
bool ReleaseKeys(void* connection, int most);
bool KeysWaiting();

// Reads what the display has sent so far (a flood of keys, a storm of changes), within a few
// milliseconds; only the keys typed last and the latest changes are kept of it.
void CatchUp(void* connection);

// Whether the window's changes come faster than any hand makes them. Presents wait while it lasts:
// each asks the server for an answer, which it gives only after the storm.
bool WindowStorm();

// Waits until the display connection has input or timeoutMs passed; a change held back counts as
// input when changesWake. False when it cannot wait on this connection (the caller then sleeps).
bool WaitForDisplay(void* connection, int timeoutMs, bool changesWake);
