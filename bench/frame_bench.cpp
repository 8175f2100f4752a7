// The game's own work per frame, headless (the pause is virtual and costs nothing), in flight
// and in the crash; the loading of the pictures; and the heap allocations per frame.
// Usage: frame_bench [frames]
// Built twice: reading the game's files through the operating system as the game does, and
// (frame_bench_memory) from copies held in memory, which shows what the files cost.
#include "aloft.h"
#include "headless_flight.h"
#include "stats.h"
#include "tools/alloc_count.h"

#include "backends/headless/headless.h"
#include "crash/debris.h"
#include "game/flight.h"
#include "game/state.h"
#include "platform/files.h"
#include "platform/graphics.h"

#ifdef UFO_FILES_IN_MEMORY
#include "backends/files/files_memory.h"

#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Run before the timing starts and left out of the times, though the call counters see them.
constexpr int WarmUpFrames = 200;
constexpr int LoadRepeats = 10000;
constexpr int CountedFrames = 1000;

double MicrosecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Calls frame WarmUpFrames + frames times and keeps only the later times, in microseconds: for
// 5000 frames it makes 5200 calls and returns 5000 values. The space is reserved beforehand so
// that storing a time does not grow the vector in the middle of a run.
template <typename Frame> std::vector<double> TimeFrames(int frames, Frame frame) {
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(frames));
    for (int i = 0; i < WarmUpFrames + frames; ++i) {
        const Clock::time_point start = Clock::now();
        frame();
        if (i >= WarmUpFrames) times.push_back(MicrosecondsSince(start));
    }
    return times;
}

// frames must be every frame since the counters were set to zero, warm-up included: a run of 5000
// timed frames divides by 5200.
void PrintCallsPerFrame(int frames) {
    std::printf("%-44s file opens %.1f, byte reads %.0f, pixel gets %.0f, puts %.0f\n",
                "  calls per frame:", double(FileCalls.Opens) / frames, double(FileCalls.Reads) / frames,
                double(PixelCalls.Gets) / frames, double(PixelCalls.Puts) / frames);
}

#ifdef UFO_FILES_IN_MEMORY
// Every file of the ready-to-run folder, read once; the store keeps pointers to them.
void HoldFilesInMemory() {
    // Both lists are static because the store's pointers must stay valid after this function
    // returns.
    static std::vector<std::string> names;
    static std::vector<std::vector<std::uint8_t>> contents;
    DIR* folder = opendir(UFO_DIST_DIR);
    if (folder == nullptr) return;
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        // The length test keeps size() - 4 from wrapping below zero and asks for at least one
        // character before the ending: "a.bmp" passes, a bare ".bmp" does not.
        if (name.size() < 5 ||
            (name.substr(name.size() - 4) != ".bmp" && name.substr(name.size() - 4) != ".pal"))
            continue;
        std::ifstream in(std::string(UFO_DIST_DIR) + "/" + name, std::ios::binary);
        names.push_back(name);
        contents.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    closedir(folder);
    MemoryStoreClear();
    // Added only once every file is read: a growing vector moves its strings, and the characters
    // of a short name move with them, which would leave earlier pointers dangling.
    for (std::size_t i = 0; i < names.size(); ++i)
        MemoryStoreAdd(names[i].c_str(), contents[i].data(), static_cast<std::int32_t>(contents[i].size()));
}
#endif

void FlyAFrame() {
    KeepAloft();
    RunFlightFrame();
}

} // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 5000;
#ifdef UFO_FILES_IN_MEMORY
    HoldFilesInMemory();
    std::printf("-- the game's files held in memory\n");
#else
    std::printf("-- the game's files read through the operating system\n");
#endif
    // A game that ends itself arrives here as a ProgramEnded exception, so a failed start or frame
    // reaches the handler below instead of closing the bench silently.
    try {
        StartHeadlessFlight(1);
        // Set to zero after the start, so that the files opened while starting do not count
        // towards the frames.
        FileCalls = {};
        PixelCalls = {};
        const std::vector<double> flight = TimeFrames(frames, FlyAFrame);
        PrintSummary("flight frame, game work", flight, "us");
        PrintCallsPerFrame(WarmUpFrames + frames);
        // KeepAloft is part of the timed frame; alone it is a key push and a few compares.
        const std::vector<double> aloft = TimeFrames(frames, KeepAloft);
        PrintSummary("  of which the benchmark's own key push", aloft, "us");

        // Counted in a loop of its own, because TimeFrames allocates its vector of times and would
        // add to the count. The flight has already run for thousands of frames by default, so
        // first-time allocations are over.
        StartCountingAllocations();
        for (int i = 0; i < CountedFrames; ++i)
            FlyAFrame();
        const std::uint64_t flightAllocations = StopCountingAllocations();

        // The flight's count is already taken, so what the crash needs to start is in neither
        // number. The call counters begin again from zero for the crash frames.
        StartHeadlessCrash(1);
        FileCalls = {};
        PixelCalls = {};
        const std::vector<double> crash = TimeFrames(frames, RunDebrisFrame);
        PrintSummary("crash frame, game work", crash, "us");
        PrintCallsPerFrame(WarmUpFrames + frames);
        StartCountingAllocations();
        for (int i = 0; i < CountedFrames; ++i)
            RunDebrisFrame();
        const std::uint64_t crashAllocations = StopCountingAllocations();

        // Being static, it can be used by the lambda without a capture, and each load writes into
        // the same sprite.
        static Sprite picture;
        const std::vector<double> craft =
            TimeFrames(LoadRepeats, [] { LoadBitmap(MakeText("ufo.bmp"), picture); });
        PrintSummary("LoadBitmap(ufo.bmp), 36 x 48", craft, "us");
        // One timed value covers a whole reload, not a single picture.
        const std::vector<double> flames = TimeFrames(LoadRepeats, ReloadFlames);
        PrintSummary("ReloadFlames, three pictures", flames, "us");

        std::printf("%-44s %llu over %d flight frames, %llu over %d crash frames\n",
                    "heap allocations:", static_cast<unsigned long long>(flightAllocations), CountedFrames,
                    static_cast<unsigned long long>(crashAllocations), CountedFrames);
    } catch (const ProgramEnded& ended) {
        // Prints what the game had written up to its end, since the headless backend holds that
        // text rather than showing it.
        std::fprintf(stderr, "frame_bench: the game ended with %d: %s%s\n", ended.ExitCode,
                     HeadlessResult().Output.c_str(), HeadlessResult().Diagnostic.c_str());
        return 1;
    }
    return 0;
}
