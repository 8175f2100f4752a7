#include "backends/common/clock.h"

#include <chrono>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>

std::int64_t MonotonicNs() {
    // Asked each time, a read of a value the system fixes at boot: a function's static would be
    // guarded by the C++ run-time's locks, which bring its thread library into ufo.exe.
    LARGE_INTEGER value{};
    QueryPerformanceFrequency(&value);
    const std::int64_t frequency = value.QuadPart > 0 ? std::int64_t{value.QuadPart} : std::int64_t{1};
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return CounterNs(counter.QuadPart, frequency);
}

// The system's own wall clock (100 ns ticks): the C++ library's would link its clock and the
// thread library under it into ufo.exe, which grows by 90 KB for this one call.
static std::uint64_t WallTicks() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return std::uint64_t{now.dwHighDateTime} << 32 | now.dwLowDateTime;
}
#else
#include <ctime>

std::int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * NsPerSecond + now.tv_nsec;
}

static std::uint64_t WallTicks() {
    return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}
#endif

std::uint64_t ClockSeedNow() {
    return ClockSeed(WallTicks(), MonotonicNs());
}
