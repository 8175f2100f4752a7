// When a pause ends and when the picture is handed to the display: the rules every backend keeps,
// over whatever clock it reads. All times are nanoseconds of one monotonic clock.
//
// The rules:
// - A pause ends its n milliseconds after its own start (PauseEndNs): a frame lasts 10 ms plus
//   the frame's work, as on the original machine, and is never fitted to a fixed schedule.
// - A picture goes out when it changed (or the window lost it), at most once a display refresh
//   (RefreshPassed).
// - Inside a pause, a present is made only when it can end before the pause does (PresentFits),
//   so that presenting never makes a frame late; the pause begins with a present that is due
//   whatever it costs, so that a picture held back by one pause goes out at the next.
// - What a present costs is the slowest recent one, slowly forgotten (NotePresent).
// - A wait for events lasts at most a quarter second, less when a held-back picture falls due
//   before (EventWaitMs).
//
// The windows (SDL, Windows) present whenever a refresh has passed and run the whole pause
// through PausePresenting. The page presents from the browser's display frames, which come while
// the game sleeps, so that every refresh after a new picture shows it; it takes only the pause's
// end and the wait for events from here.
#pragma once

#include <cstdint>

struct PresentPacing {
    std::int64_t RefreshNs = 1'000'000'000 / 60; // the display's refresh period
    std::int64_t LastPresentNs = 0;              // when the last present ended
    std::int64_t PresentCostNs = 0;              // the slowest recent present, slowly forgotten
    // A pause may wake for a present that falls due inside it. A window whose timer wakes late
    // and whose picture shows when handed over, not at a refresh, presents only as its pauses
    // begin: a wake for a present would cost it a second sleep and an early wake spent awake.
    bool WakeForPresents = true;
};

constexpr std::int64_t NsPerMs = 1'000'000;

// The end of a pause of ms milliseconds begun at startNs.
constexpr std::int64_t PauseEndNs(std::int64_t startNs, int ms) {
    return startNs + std::int64_t{ms} * NsPerMs;
}

// A display refresh has passed since the last present: another may go out.
bool RefreshPassed(const PresentPacing& pacing, std::int64_t nowNs);

// A present begun at startNs ends before deadlineNs.
bool PresentFits(const PresentPacing& pacing, std::int64_t startNs, std::int64_t deadlineNs);

// Takes note of a present that ran from startNs to endNs.
void NotePresent(PresentPacing& pacing, std::int64_t startNs, std::int64_t endNs);

// When a pause that holds a changed picture (pictureWaiting) should wake next: at the refresh that
// lets the picture out, when a present then still fits before the deadline and the window wakes
// for presents; else at the deadline.
std::int64_t PauseWakeNs(const PresentPacing& pacing, bool pictureWaiting, std::int64_t nowNs,
                         std::int64_t deadlineNs);

// How long a wait for events (the game waiting for a key) may last, in milliseconds: a quarter
// second, or until just past the refresh that lets a waiting picture out; at least 1.
int EventWaitMs(const PresentPacing& pacing, bool pictureWaiting, std::int64_t nowNs);

// The game waits for a key: for events at most Ms milliseconds, or, where there is no window to
// hear them from (the game answering its arguments, a display that would not open), a plain sleep
// that keeps the wait from spinning a core.
struct KeyWait {
    bool Sleep;
    int Ms;
};
constexpr int NoWindowSleepMs = 100;

// Ms of a wait that lasts until an event comes.
constexpr int UntilEventMs = -1;

// The wait for a key: as long as EventWaitMs allows, shortened to padLimitMs (at least 1) for the
// gamepads, whose buttons wake no wait for events; padLimitMs is -1 when they set no limit. A
// window that is told among its events when a gamepad arrives (padArrivalHeard) has nothing to
// wake for while no picture waits and no pad sets a limit: it waits until an event comes.
KeyWait KeyWaitFor(const PresentPacing& pacing, bool window, bool pictureWaiting, std::int64_t nowNs,
                   int padLimitMs, bool padArrivalHeard = false);

// What a window backend lends the shared pause. No allocation, nothing but calls.
class PacedWindow {
  public:
    // The monotonic clock.
    virtual std::int64_t NowNs() = 0;
    // Takes the events waiting; first is true at the pause's first look.
    virtual void TakeEvents(bool first) = 0;
    // The picture changed or the window lost it, and there is a window to show it in.
    virtual bool PictureWaiting() = 0;
    // Shows the picture.
    virtual void Present() = 0;
    // Sleeps until wakeNs (not later; earlier when an event arrives), seen from nowNs.
    virtual void WaitUntil(std::int64_t nowNs, std::int64_t wakeNs) = 0;

  protected:
    ~PacedWindow() = default;
};

// Presents when the picture waits and a refresh has passed; true when it did.
bool PresentIfDue(PresentPacing& pacing, PacedWindow& window);

// Returns ms milliseconds after it was entered, taking events and presenting meanwhile.
void PausePresenting(PresentPacing& pacing, PacedWindow& window, int ms);

// Presents and takes note of what it cost.
void PresentTimed(PresentPacing& pacing, PacedWindow& window);
