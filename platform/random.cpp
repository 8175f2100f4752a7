#include "random.h"

#include "day_game.h"
#include "recording.h"

namespace {

// A permuted congruential generator (32-bit output, 64-bit state): small, fast and fully
// specified, so a seed gives the same game everywhere.
struct Generator {
    std::uint64_t State;
    std::uint64_t Increment;
};
Generator Rng = {0x853C49E6748FEA9Bull, 0xDA3E39CB94B95BDBull};

std::uint32_t Next32() {
    const std::uint64_t old = Rng.State;
    Rng.State = old * 6364136223846793005ull + Rng.Increment;
    const auto xorShifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rotation = static_cast<std::uint32_t>(old >> 59u);
    return (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
}

} // namespace

void RandomSeed(std::uint64_t seed) {
    Rng.State = 0;
    Rng.Increment = (0xDA3E39CB94B95BDBull << 1u) | 1u;
    Next32();
    Rng.State += seed;
    Next32();
}

void Randomize() {
    RandomSeed(RecordingSeed(GameSeed()));
}

std::int32_t Random(std::int32_t range) {
    if (range < 1) return 0;
    const auto bound = static_cast<std::uint32_t>(range);
    // Values below the threshold would make the low results more likely; draw again.
    const std::uint32_t threshold = (0u - bound) % bound;
    for (;;) {
        const std::uint32_t value = Next32();
        if (value >= threshold) return static_cast<std::int32_t>(value % bound);
    }
}
