// The real window under a display.
//   window_bench period [frames]  the wall time between the starts of consecutive flight frames,
//                                 with presenting inside the pause as the game does it
//   window_bench landed           the success ending waiting for its key, for measuring its CPU
//                                 use from outside; never ends by itself
// Runs from the ready-to-run folder.
#include "alloc_count.h"
#include "aloft.h"
#include "stats.h"

#include "game/entry.h"
#include "game/flight.h"
#include "game/touchdown.h"
#include "platform/keyboard.h"
#include "platform/program.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr int WarmUpFrames = 100;

std::int64_t NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

void MeasurePeriod(int frames) {
    StartUp();
    PushKeyPress(KeyPress{' ', 57});
    PrepareFlight();
    std::vector<std::int64_t> starts;
    starts.reserve(static_cast<std::size_t>(frames + 1));
    for (int i = 0; i < WarmUpFrames; ++i) {
        KeepAloft();
        RunFlightFrame();
    }
    StartCountingAllocations();
    for (int i = 0; i <= frames; ++i) {
        KeepAloft();
        starts.push_back(NowNs());
        RunFlightFrame();
    }
    const std::uint64_t allocations = StopCountingAllocations();
    std::vector<double> periods;
    for (std::size_t i = 1; i < starts.size(); ++i)
        periods.push_back(double(starts[i] - starts[i - 1]) / 1e6);
    PrintSummary("frame period in the window", periods, "ms");
    std::printf("%-44s %.2f per frame (window backend and system libraries)\n",
                "heap allocations:", double(allocations) / frames);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "period";
    if (std::strcmp(mode, "landed") == 0) {
        StartUp();
        ShowLanded();
    }
    if (std::strcmp(mode, "period") != 0) {
        std::fprintf(stderr, "usage: %s period [frames] | landed\n", argv[0]);
        return 2;
    }
    MeasurePeriod(argc > 2 ? std::atoi(argv[2]) : 2000);
    EndProgram(0);
}
