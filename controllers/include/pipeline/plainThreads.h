// A batch of independent jobs run on a few plain threads started for the batch.
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

// Calls `job(i)` once for every i in [0, count), on at most `threads` threads (at least one)
// started for the call, which take the indices in ascending order; returns when every call has
// returned. Even one thread is not the caller's. Plain threads rather than a QThreadPool: a
// pool thread that finishes hands itself back to the pool under Qt's own lock, which
// ThreadSanitizer cannot see, so two trials of a pool local to the call end in a race report
// on Qt's bookkeeping in every sanitizer run; the start and join of a plain thread it sees.
// `job` must not throw. Any thread may call it.
inline void runOnPlainThreads(qsizetype count, int threads, const std::function<void(qsizetype)> &job)
{
    if (count <= 0)
        return;
    std::atomic<qsizetype> next{0};
    const auto drain = [&] {
        for (qsizetype i = next++; i < count; i = next++)
            job(i);
    };
    const qsizetype started = std::clamp<qsizetype>(threads, 1, count);
    std::vector<std::thread> pool;
    pool.reserve(size_t(started));
    for (qsizetype t = 0; t < started; ++t)
        pool.emplace_back(drain);
    for (std::thread &thread : pool)
        thread.join();
}
