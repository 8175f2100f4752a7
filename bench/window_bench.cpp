// The real window under a display.
//   window_bench period [frames]  the wall time between the starts of consecutive flight frames,
//                                 with presenting inside the pause as the game does it, and the
//                                 pauses themselves; then the same frames with a reference pause
//                                 that presents and ends exactly 10 ms after its start (the frame's
//                                 work + 10 ms)
//   window_bench landed           the success ending waiting for its key, for measuring its CPU
//                                 use from outside; never ends by itself
//   window_bench fly              the flight, the craft kept aloft with its thrusters, for
//                                 measuring its CPU use and wake-ups from outside; never ends by
//                                 itself
// Runs from the ready-to-run folder.
#include "aloft.h"
#include "stats.h"
#include "tools/alloc_count.h"

#include "backends/common/clock.h"
#include "game/entry.h"
#include "game/flight.h"
#include "game/touchdown.h"
#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/timing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "backends/backend.h"
#ifdef _WIN32
#include "backends/win32/win32_pause.h"
#endif

namespace {

constexpr int WarmUpFrames = 100;

std::int64_t NowNs() {
    return MonotonicNs();
}

// The game's pause reaches the backend through TimedPause (PauseHook): it times the backend's own
// pause, or stands in for it with the reference.
struct PauseRecord {
    bool Reference = false;
    std::vector<double>* Lengths = nullptr; // milliseconds, when timing
};
PauseRecord Pauses;

void TimedPause(int ms) {
    const std::int64_t start = NowNs();
    if (Pauses.Reference) {
        // Exactly ms after its start, awake: what a pause should last. It presents as the game's
        // pause does (a pause of 1 ms begins with the present), so that what presenting leaves the
        // system to do falls on both loops alike.
        BackendPause(1);
        while (NowNs() - start < std::int64_t{ms} * 1'000'000)
            BackendPollEvents();
    } else {
        BackendPause(ms);
    }
    if (Pauses.Lengths != nullptr && Pauses.Lengths->size() < Pauses.Lengths->capacity())
        Pauses.Lengths->push_back(double(NowNs() - start) / 1e6);
}

// The period of the flight's frames, from the starts of frames + 1 of them after a warm-up.
std::vector<double> FramePeriods(int frames) {
    std::vector<std::int64_t> starts;
    starts.reserve(static_cast<std::size_t>(frames + 1));
    for (int i = 0; i < WarmUpFrames; ++i) {
        KeepAloft();
        RunFlightFrame();
    }
    for (int i = 0; i <= frames; ++i) {
        KeepAloft();
        starts.push_back(NowNs());
        RunFlightFrame();
    }
    std::vector<double> periods;
    for (std::size_t i = 1; i < starts.size(); ++i)
        periods.push_back(double(starts[i] - starts[i - 1]) / 1e6);
    return periods;
}

void MeasurePeriod(int frames) {
    StartUp();
    PushKeyPress(KeyPress{' ', 57});
    PrepareFlight();
    std::vector<double> pauses;
    pauses.reserve(static_cast<std::size_t>(frames + WarmUpFrames + 1));
    Pauses.Lengths = &pauses;
#ifdef _WIN32
    const PauseTally before = PausesSoFar();
#endif
    StartCountingAllocations();
    const std::vector<double> periods = FramePeriods(frames);
    const std::uint64_t allocations = StopCountingAllocations();
#ifdef _WIN32
    const PauseTally after = PausesSoFar();
    const double counted = double(after.Pauses - before.Pauses);
#endif
    Pauses.Lengths = nullptr;
    pauses.erase(pauses.begin(), pauses.begin() + std::min<std::size_t>(pauses.size(), WarmUpFrames));
    Pauses.Reference = true;
    const std::vector<double> reference = FramePeriods(frames);
    Pauses.Reference = false;
    PrintSummary("frame period in the window", periods, "ms");
    PrintSummary("pause in the window (10 ms asked)", pauses, "ms");
    PrintSummary("frame period, reference: work + exact 10 ms", reference, "ms");
    std::printf("%-44s %.2f per frame (window backend and system libraries)\n",
                "heap allocations:", double(allocations) / frames);
#ifdef _WIN32
    std::printf("%-44s %.1f clock reads, %.2f sleeps, %.3f ms awake in the rests; %s late by %.3f ms\n",
                "per pause in the window:", double(after.ClockReads - before.ClockReads) / counted,
                double(after.Sleeps - before.Sleeps) / counted,
                double(after.AwakeNs - before.AwakeNs) / 1e6 / counted,
                after.PlainSleep ? "the plain sleep" : "the timer", double(after.LateNs) / 1e6);
#endif
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    PauseHook = TimedPause;
    const char* mode = argc > 1 ? argv[1] : "period";
    if (std::strcmp(mode, "landed") == 0) {
        StartUp();
        ShowLanded();
    }
    if (std::strcmp(mode, "fly") == 0) {
        StartUp();
        PushKeyPress(KeyPress{' ', 57});
        PrepareFlight();
        for (;;) {
            KeepAloft();
            RunFlightFrame();
        }
    }
    if (std::strcmp(mode, "period") != 0) {
        std::fprintf(stderr, "usage: %s period [frames] | landed | fly\n", argv[0]);
        return 2;
    }
    MeasurePeriod(argc > 2 ? std::atoi(argv[2]) : 2000);
    EndProgram(0);
}
