// Counts the heap allocations of the whole process while counting is on: every malloc, and so
// every operator new, of the game, the standard library and the system libraries.
#pragma once

#include <cstdint>

void StartCountingAllocations();
// The number of allocations since the start.
std::uint64_t StopCountingAllocations();
