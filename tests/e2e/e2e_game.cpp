// The game as shipped, for the window tests, with one test-only setting that puts the craft where
// a test needs it when the flight starts, so that no test runs out of sky:
//   UFO_E2E_START="x y vx vy"          at (x, y) with that velocity
//   UFO_E2E_ABOVE_GROUND="x gap vx vy" gap rows above the ground under x
// Without either it is exactly the shipped game.
#include "game/entry.h"
#include "game/flight.h"
#include "game/state.h"
#include "platform/keyboard.h"
#include "platform/program.h"
#include "backends/common/standard_streams.h"
#include "sprite/sprite.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double ColumnWidth = 80;
constexpr double GroundBase = 479;

bool ReadStart(const char* name, double (&values)[4]) {
    const char* text = std::getenv(name);
    if (text == nullptr) return false;
    if (std::sscanf(text, "%lf %lf %lf %lf", &values[0], &values[1], &values[2], &values[3]) != 4) {
        std::fprintf(stderr, "e2e_game: %s wants \"x y vx vy\", not \"%s\"\n", name, text);
        std::exit(3);
    }
    return true;
}

void PlaceCraft(double x, double y, double vx, double vy) {
    RestoreBackground(static_cast<std::int16_t>(CraftX), static_cast<std::int16_t>(CraftY), Craft);
    CraftX = x;
    CraftY = y;
    CraftVX = vx;
    CraftVY = vy;
    SaveBackground(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), Craft);
    DrawSprite(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), Craft);
}

} // namespace

int main() {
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
        const int column = static_cast<int>(start[0] / ColumnWidth);
        if (column < 0 || column >= HeightCount) {
            std::fprintf(stderr, "e2e_game: no ground under x = %g\n", start[0]);
            std::exit(3);
        }
        y = GroundBase - Heights[column] - Craft.Height - start[1];
    }
    PlaceCraft(start[0], y, start[2], start[3]);
    // The frame loop of the shipped flight.
    for (;;) {
        RunFlightFrame();
        if (Key == KeyEscape) EndProgram(0);
    }
}
