// The wait for a key of a window backend: the game has asked for a key that has not come. Events
// are taken, a picture that is due goes out, and the process sleeps until an event may have
// arrived, as long as KeyWaitFor (pacing.h) allows.
#pragma once

#include "backends/common/pacing.h"

// What a window lends the wait for a key, beyond what it lends the pause.
class KeyWaitingWindow : public PacedWindow {
  public:
    // There is a window to hear keys from (not yet, or never, when the display would not open).
    virtual bool HearsKeys() = 0;
    // How long the gamepads allow the wait to last, in milliseconds (their buttons wake no wait
    // for events); -1 when they set no limit.
    virtual int PadLimitMs() = 0;
    // Sleeps ms milliseconds whatever comes: there is nothing to wait on.
    virtual void SleepMs(int ms) = 0;
    // Waits at most ms milliseconds for the window's next event; UntilEventMs: until one comes.
    virtual void WaitForEventsMs(int ms) = 0;
    // A gamepad's arrival comes among the window's events, so a wait need not wake to look for one.
    virtual bool HearsPadArrivals() { return false; }

  protected:
    ~KeyWaitingWindow() = default;
};

void WaitForKey(PresentPacing& pacing, KeyWaitingWindow& window);
