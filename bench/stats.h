// Figures from a series of timings.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <vector>

struct Summary {
    double Median;
    double P99;
    double Max;
};

// Takes a copy, because sorting would otherwise disturb the caller's order of timings.
inline Summary Summarize(std::vector<double> values) {
    if (values.empty()) return {0, 0, 0};
    std::sort(values.begin(), values.end());
    // The index is the share of the count, rounded down and held to the last value: of 10 sorted
    // values the median is index 5, the upper of the middle two, and P99 is index 9.
    auto at = [&values](double share) {
        return values[std::min(values.size() - 1,
                               static_cast<std::size_t>(share * static_cast<double>(values.size())))];
    };
    return {at(0.5), at(0.99), values.back()};
}

inline void PrintSummary(const char* what, const std::vector<double>& values, const char* unit) {
    const Summary summary = Summarize(values);
    std::printf("%-44s median %9.3f %s   p99 %9.3f %s   max %9.3f %s   (%zu samples)\n", what, summary.Median,
                unit, summary.P99, unit, summary.Max, unit, values.size());
}
