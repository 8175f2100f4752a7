// The game started headless from the ready-to-run folder, up to its first flight frame or the
// first frame of a crash. The pause costs nothing there: only the game's own work is timed.
#pragma once

#include <cstdint>

// The current directory becomes the build's ready-to-run folder.
void StartHeadlessFlight(std::uint64_t seed);
// A flight of a few frames, then the craft burst where it flew.
void StartHeadlessCrash(std::uint64_t seed);
