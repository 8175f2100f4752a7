// What the window needs of the X display beneath SDL, where there is one. Kept apart from the
// backend because the X headers' names (Display, Window, ...) clash with the game's own.
#pragma once

#include <cstdint>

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

// A storm: more changes of the window in a short while than any hand makes. Counted over spans of
// StormSpanNs: more than StormChanges in one span (or on average over a longer one, when nobody
// looked in between) is a storm; a span with fewer ends it.
constexpr std::int64_t StormSpanNs = 100'000'000;
constexpr unsigned long StormChanges = 64; // a window dragged about makes about 6 in that time
struct StormCount {
    unsigned long ChangesAtSpanStart = 0;
    std::int64_t SpanStartNs = 0;
    bool Raging = false;
};
// Looks at the count of changes seen so far at nowNs: true when this look found a storm (which
// Raging then keeps until a calm span).
bool LookForStorm(StormCount& count, unsigned long changesSeen, std::int64_t nowNs);

// Whether the window's changes come faster than any hand makes them. Presents wait while it lasts:
// each asks the server for an answer, which it gives only after the storm.
bool WindowStorm();

// Waits until the display connection has input or timeoutMs passed; a change held back counts as
// input when changesWake. False when it cannot wait on this connection (the caller then sleeps).
bool WaitForDisplay(void* connection, int timeoutMs, bool changesWake);
