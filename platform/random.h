// The game's random generator: the same sequence for a seed with every compiler.
#pragma once

#include <cstdint>

void RandomSeed(std::uint64_t seed);

// Seeds from the clock; the game does this once, at start.
void Randomize();

// A uniform integer from 0 to range - 1 (0 when range < 1), free of modulo bias.
std::int32_t Random(std::int32_t range);
