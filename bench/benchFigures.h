// Small figures the view benchmarks print: the median of repeated timings and peak memory.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <vector>

namespace BenchFigures {

// The middle value of the timings (the upper one of an even count); 0 for none.
inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The process's peak resident memory so far, in megabytes.
inline double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace BenchFigures
