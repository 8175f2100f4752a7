#include "backends/common/pacing.h"

#include <algorithm>

bool RefreshPassed(const PresentPacing& pacing, std::int64_t nowNs) {
    return nowNs - pacing.LastPresentNs >= pacing.RefreshNs;
}

bool PresentFits(const PresentPacing& pacing, std::int64_t startNs, std::int64_t deadlineNs) {
    return deadlineNs - startNs > pacing.PresentCostNs;
}

void NotePresent(PresentPacing& pacing, std::int64_t startNs, std::int64_t endNs) {
    pacing.LastPresentNs = endNs;
    // One slow present counts at once; it is forgotten by a thirty-second a present, so that a
    // single hiccup does not hold presents back for long.
    pacing.PresentCostNs = std::max(endNs - startNs, pacing.PresentCostNs - pacing.PresentCostNs / 32);
}

std::int64_t PauseWakeNs(const PresentPacing& pacing, bool pictureWaiting, std::int64_t nowNs,
                         std::int64_t deadlineNs) {
    const std::int64_t dueNs = pacing.LastPresentNs + pacing.RefreshNs;
    if (pacing.WakeForPresents && pictureWaiting && dueNs > nowNs && PresentFits(pacing, dueNs, deadlineNs))
        return dueNs;
    return deadlineNs;
}

int EventWaitMs(const PresentPacing& pacing, bool pictureWaiting, std::int64_t nowNs) {
    constexpr int LongestWaitMs = 250;
    if (!pictureWaiting) return LongestWaitMs;
    const std::int64_t untilPresentNs = pacing.LastPresentNs + pacing.RefreshNs - nowNs;
    return static_cast<int>(std::clamp<std::int64_t>(untilPresentNs / NsPerMs + 1, 1, LongestWaitMs));
}

KeyWait KeyWaitFor(const PresentPacing& pacing, bool window, bool pictureWaiting, std::int64_t nowNs,
                   int padLimitMs, bool padArrivalHeard) {
    if (!window) return {true, NoWindowSleepMs};
    if (padArrivalHeard && !pictureWaiting && padLimitMs < 0) return {false, UntilEventMs};
    int ms = EventWaitMs(pacing, pictureWaiting, nowNs);
    if (padLimitMs >= 0) ms = std::max(1, std::min(ms, padLimitMs));
    return {false, ms};
}

void PresentTimed(PresentPacing& pacing, PacedWindow& window) {
    const std::int64_t startNs = window.NowNs();
    window.Present();
    NotePresent(pacing, startNs, window.NowNs());
}

bool PresentIfDue(PresentPacing& pacing, PacedWindow& window) {
    if (!window.PictureWaiting() || !RefreshPassed(pacing, window.NowNs())) return false;
    PresentTimed(pacing, window);
    return true;
}

void PausePresenting(PresentPacing& pacing, PacedWindow& window, int ms) {
    const std::int64_t deadlineNs = PauseEndNs(window.NowNs(), ms);
    // Presenting inside the pause keeps the frame as long as it was on a real VGA screen. A pause
    // begins with a present when one is due; one that falls due later is made only if it can end
    // before the deadline, else the next pause begins with it.
    for (bool first = true;; first = false) {
        window.TakeEvents(first);
        if (first || PresentFits(pacing, window.NowNs(), deadlineNs)) PresentIfDue(pacing, window);
        const std::int64_t nowNs = window.NowNs();
        if (nowNs >= deadlineNs) return;
        window.WaitUntil(nowNs, PauseWakeNs(pacing, window.PictureWaiting(), nowNs, deadlineNs));
    }
}
