// Opening the display: a time limit on it, and what to tell the player when it fails.
#pragma once

#include <cstdint>

// The GL drivers reserve hundreds of megabytes of address space as they start (a thread and its
// stack for every core, code made on the fly) and crash where a limit refuses them, instead of
// failing; under a limit below this only SDL's own renderer is tried.
constexpr std::uint64_t GlAddressSpaceNeeds = std::uint64_t{4} << 30;

// Whether the accelerated renderer may be tried under the process's address-space limit
// (limited false: none).
constexpr bool AcceleratedFits(bool limited, std::uint64_t limitBytes) {
    return !limited || limitBytes >= GlAddressSpaceNeeds;
}

#include <string>

// How long the display may take to answer before the game gives up on it.
constexpr int DisplayAnswerLimitMs = 5000;

// Watches the video start from now on: when it has not ended within limitMs, the connections it
// opened meanwhile are cut, so that the library blocked on a server that never answers returns
// with a failure. Once the start is over, DisplayStartCutOff stops the watch and says whether
// it had to cut them.
void WatchDisplayStart(int limitMs);
bool DisplayStartCutOff();

// Why no display could be had, in a few words for the line "no window can be opened: ...", for the
// display system asked for (SDL_VIDEODRIVER) or else the one named: none named, the one named
// refused, is not there or did not answer (looked at again within limitMs), too few file
// descriptors left, or else what the library said (fallback).
std::string DescribeDisplayFailure(bool cutOff, int limitMs, const char* fallback);
