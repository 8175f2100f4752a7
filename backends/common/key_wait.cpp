#include "backends/common/key_wait.h"

void WaitForKey(PresentPacing& pacing, KeyWaitingWindow& window) {
    window.TakeEvents(true);
    // A picture drawn just before the game asked for the key (the landing's texts) goes out now
    // rather than a whole wait later.
    PresentIfDue(pacing, window);
    const bool hearsKeys = window.HearsKeys();
    const bool pictureWaiting = window.PictureWaiting();
    const std::int64_t nowNs = window.NowNs();
    const KeyWait wait =
        KeyWaitFor(pacing, hearsKeys, pictureWaiting, nowNs, window.PadLimitMs(), window.HearsPadArrivals());
    if (wait.Sleep)
        window.SleepMs(wait.Ms);
    else
        window.WaitForEventsMs(wait.Ms);
}
