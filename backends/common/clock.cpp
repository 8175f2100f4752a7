#include "backends/common/clock.h"

#include <chrono>

#ifdef _WIN32
#include <windows.h>

std::int64_t MonotonicNs() {
    // The counter's frequency is fixed at boot.
    static const std::int64_t frequency = [] {
        LARGE_INTEGER value{};
        QueryPerformanceFrequency(&value);
        return value.QuadPart > 0 ? std::int64_t{value.QuadPart} : std::int64_t{1};
    }();
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return CounterNs(counter.QuadPart, frequency);
}
#else
#include <ctime>

std::int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * NsPerSecond + now.tv_nsec;
}
#endif

std::uint64_t ClockSeedNow() {
    return ClockSeed(static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()),
                     MonotonicNs());
}
