// The game's work per flight frame when its files sit, in upper case, among many other files:
// every frame opens three flame pictures, and a name found only regardless of case must not cost
// a listing of the whole directory each time.
// Usage: folder_bench [other files, default 20000] [frames, default 2000]
// Built over the system's own store and (folder_bench_portable) over the portable POSIX path.
#include "aloft.h"
#include "headless_flight.h"
#include "stats.h"

#include "backends/headless/headless.h"
#include "game/flight.h"
#include "platform/files.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int WarmUpFrames = 100;
constexpr double PauseMs = 10.0;

double MicrosecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

std::string Upper(std::string name) {
    for (char& ch : name)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return name;
}

// The game's files under upper-case names, among others that sort before and after them.
fs::path MakeFolder(int others) {
    std::random_device random;
    const fs::path folder = fs::temp_directory_path() /
                            ("ufo-folder-bench-" + std::to_string(getpid()) + "-" + std::to_string(random()));
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(UFO_DIST_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".bmp") || name.ends_with(".pal"))
            fs::copy_file(entry.path(), folder / Upper(name));
    }
    for (int i = 0; i < others; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%c%06d.dat", 'a' + i % 26, i);
        std::ofstream(folder / name).put('x');
    }
    return folder;
}

} // namespace

int main(int argc, char** argv) {
    const int others = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 2000;
#ifdef UFO_PORTABLE_STORE
    std::printf("-- %d other files, the game's in upper case, over the portable POSIX path\n", others);
#else
    std::printf("-- %d other files, the game's in upper case, over the system's own store\n", others);
#endif
    const fs::path folder = MakeFolder(others);
    int status = 0;
    try {
        // The start-up reads from the ready-to-run folder; every frame after it from this one.
        StartHeadlessFlight(1);
        fs::current_path(folder);

        FileCalls = {};
        GameFile missing;
        const Clock::time_point listed = Clock::now();
        const int error = FileOpen(missing, MakeText("nothere.bmp"));
        const double listing = MicrosecondsSince(listed);
        std::printf("%-44s %9.3f ms (error %d, %llu listing)\n", "one listing of the folder:", listing / 1000,
                    error, static_cast<unsigned long long>(FileCalls.FolderScans));

        std::vector<double> times;
        times.reserve(static_cast<std::size_t>(frames));
        FileCalls = {};
        for (int i = 0; i < WarmUpFrames + frames; ++i) {
            const Clock::time_point start = Clock::now();
            KeepAloft();
            RunFlightFrame();
            if (i >= WarmUpFrames) times.push_back(MicrosecondsSince(start));
        }
        PrintSummary("flight frame, game work", times, "us");
        const Summary summary = Summarize(times);
        std::printf("%-44s %.1f (with the 10 ms pause, median frame)\n",
                    "frames per second:", 1000.0 / (PauseMs + summary.Median / 1000));
        std::printf("%-44s %.2f per frame; folder listings: %llu in %d frames\n",
                    "file opens:", double(FileCalls.Opens) / (WarmUpFrames + frames),
                    static_cast<unsigned long long>(FileCalls.FolderScans), WarmUpFrames + frames);
    } catch (const ProgramEnded& ended) {
        std::fprintf(stderr, "folder_bench: the game ended with %d: %s%s\n", ended.ExitCode,
                     HeadlessResult().Output.c_str(), HeadlessResult().Diagnostic.c_str());
        status = 1;
    }
    std::error_code ignored;
    fs::current_path(fs::temp_directory_path(), ignored);
    fs::remove_all(folder, ignored);
    return status;
}
