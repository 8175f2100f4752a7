// A frame of the flight or of the crash takes nothing from the heap: the game keeps its state in
// fixed records, and a frame must never wait for the allocator.
#include "aloft.h"
#include "headless_flight.h"
#include "tools/alloc_count.h"

#include "crash/debris.h"
#include "game/flight.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr int Frames = 1000;

// A count of zero proves something only if the counter sees the heap at all.
void ExpectTheCounterSeesTheHeap() {
    StartCountingAllocations();
    void* volatile block = std::malloc(24);
    std::free(block);
    int* volatile object = new int(5);
    delete object;
    EXPECT_GE(StopCountingAllocations(), 2u);
}

TEST(FrameAllocations, AThousandFlightFramesTakeNothingFromTheHeap) {
    ExpectTheCounterSeesTheHeap();
    StartHeadlessFlight(3);
    StartCountingAllocations();
    for (int frame = 0; frame < Frames; ++frame) {
        KeepAloft();
        RunFlightFrame();
    }
    EXPECT_EQ(StopCountingAllocations(), 0u);
}

TEST(FrameAllocations, AThousandCrashFramesTakeNothingFromTheHeap) {
    ExpectTheCounterSeesTheHeap();
    StartHeadlessCrash(3);
    StartCountingAllocations();
    for (int frame = 0; frame < Frames; ++frame)
        RunDebrisFrame();
    EXPECT_EQ(StopCountingAllocations(), 0u);
}

} // namespace
