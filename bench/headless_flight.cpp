/*
 * Enters the build's folder, resets the game, starts the headless backend with the seed and then
 * the game on it, and prepares the flight. The crash start flies 20 frames on top of that before
 * it sets up the debris.
 */
#include "headless_flight.h"

#include "aloft.h"
#include "backends/headless/headless.h"
#include "game/entry.h"
#include "game/flight.h"
#include "game/state.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "tests/game_start.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

void StartHeadlessFlight(std::uint64_t seed) {
    if (chdir(UFO_DIST_DIR) != 0) {
        std::perror(UFO_DIST_DIR);
        std::exit(2);
    }
    ResetEverything();
    HeadlessConfig config;
    config.Seed = seed;
    // The largest int, so that a long run does not use up its pauses.
    config.MaxPauses = INT_MAX;
    HeadlessStart(std::move(config));
    StartUp();
    PushKeyPress(KeyPress{' ', 57});
    PrepareFlight();
}

void StartHeadlessCrash(std::uint64_t seed) {
    StartHeadlessFlight(seed);
    for (int frame = 0; frame < 20; ++frame) {
        KeepAloft();
        RunFlightFrame();
    }
    SetUpDebris();
}
