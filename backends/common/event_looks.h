// When a window looks at its events again, where every look is a call into another process (the
// Windows message queue under Wine is kept by Wine's server, and each look is a sleep until the
// server answers). A look moments after the last one, with no wait between them, can find only
// what came in those moments; the game reads its keys once a frame, right after its pause, whose
// sleep makes the next look due. Times are nanoseconds of one monotonic clock. Plain arithmetic.
#pragma once

#include <cstdint>

struct EventLooks {
    bool WaitedSince = true;     // the window waited since its last look, or never looked
    std::int64_t LastLookNs = 0; // when the last look was made
};

// Even with no wait between them, looks come at least this often: a loop that never waits still
// hears its window, within a fraction of a frame.
constexpr std::int64_t LookAgainAfterNs = 2'000'000;

// Whether a look now at nowNs may find something the next one would not take as well.
bool LookDue(const EventLooks& looks, std::int64_t nowNs);

// Takes note of a look made at nowNs.
void NoteLook(EventLooks& looks, std::int64_t nowNs);

// Takes note of a wait (a sleep, a wait for events): whatever came meanwhile waits for a look.
void NoteWait(EventLooks& looks);
