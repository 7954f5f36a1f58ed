// Small pieces the view benchmarks share: their count options, waiting on the event loop, the
// median of repeated timings and peak memory.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <sys/resource.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace BenchFigures {

// The whole number after `option` on the command line, at least 1; `fallback` when absent.
inline int countOption(const QStringList &args, const QString &option, int fallback)
{
    const qsizetype at = args.indexOf(option);
    if (at < 0 || at + 1 >= args.size())
        return fallback;
    return std::max(1, args.at(at + 1).toInt());
}

// Runs the event loop until `done` holds; false once `limitMs` have passed without it.
inline bool waitUntil(const std::function<bool()> &done, qint64 limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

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
