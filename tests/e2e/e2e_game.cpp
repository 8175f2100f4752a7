// The game as shipped, for the window tests, with one test-only setting that puts the craft where
// a test needs it when the flight starts, so that no test runs out of sky:
//   UFO_E2E_START="x y vx vy"          at (x, y) with that velocity
//   UFO_E2E_ABOVE_GROUND="x gap vx vy" gap rows above the ground under x
// Without either it is exactly the shipped game.
#include "backends/backend.h"
#include "backends/common/clock.h"
#include "backends/common/standard_streams.h"
#include "game/entry.h"
#include "game/flight.h"
#include "game/state.h"
#include "game/world.h"
#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/timing.h"
#include "sprite/sprite.h"
#include "tests/game_start.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

// UFO_E2E_FRAMES names a file that gets a line "frames nanoseconds" every 10 frames, from the
// game's own clock: the window tests measure the frame rate with it while the display is stormed.
namespace {

// Every pause of the game goes through here (PauseHook).
void LoggedPause(int ms) {
    static int log = -2;
    static long frames = 0;
    if (log == -2) {
        const char* path = std::getenv("UFO_E2E_FRAMES");
        log = path == nullptr ? -1 : open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    }
    BackendPause(ms);
    if (log >= 0 && ++frames % 10 == 0) {
        char line[64];
        const int length =
            std::snprintf(line, sizeof line, "%ld %lld\n", frames, static_cast<long long>(MonotonicNs()));
        if (write(log, line, static_cast<std::size_t>(length)) < 0) log = -1;
    }
}

bool ReadStart(const char* name, double (&values)[4]) {
    const char* text = std::getenv(name);
    if (text == nullptr) return false;
    if (std::sscanf(text, "%lf %lf %lf %lf", &values[0], &values[1], &values[2], &values[3]) != 4) {
        std::fprintf(stderr, "e2e_game: %s wants \"x y vx vy\", not \"%s\"\n", name, text);
        std::exit(3);
    }
    return true;
}

} // namespace

int main() {
    PauseHook = LoggedPause;
    OpenClosedStandardStreams();
    std::signal(SIGPIPE, SIG_IGN); // as the shipped game
    double start[4] = {};
    const bool atPlace = ReadStart("UFO_E2E_START", start);
    const bool aboveGround = !atPlace && ReadStart("UFO_E2E_ABOVE_GROUND", start);
    if (!atPlace && !aboveGround) RunGame();

    StartUp();
    PrepareFlight();
    double y = start[1];
    if (aboveGround) {
        if (!(start[0] > -ColumnWidth && start[0] < HeightCount * ColumnWidth)) {
            std::fprintf(stderr, "e2e_game: no ground under x = %g\n", start[0]);
            std::exit(3);
        }
        y = GroundUnder(start[0]) - Craft.Height - start[1];
    }
    PlaceCraft(start[0], y, start[2], start[3]);
    // The frame loop of the shipped flight.
    for (;;) {
        RunFlightFrame();
        if (Key == KeyEscape) EndProgram(0);
    }
}
