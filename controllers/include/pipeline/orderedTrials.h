// Trials that a stage takes one after another, in a fixed order, where taking one may change
// what the next ones see, run side by side without changing what the stage decides.
#pragma once

#include "plainThreads.h"

#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <vector>

// What taking a trial's result did.
enum class TrialTaken {
    Unchanged, // the state the trials read is as it was; the next result still holds
    Changed,   // the state changed; later results were computed from the old one
    Stop,      // the scan ends here
};

// Does what this loop does:
//     for (i = 0; i < count; ++i) { r = trial(i); if (take(i, r) == Stop) break; }
// `trial(i)` reads the state and must not change it; `take(i, r)` runs on the calling thread and
// may change it. With `threads` above 1, the trials of up to `threads` items run at once on plain
// threads from the same state, and their results are taken in order; after a result whose
// taking changed the state, the trials that follow it run again from the new state. So every
// result taken is the one the loop would have computed, provided `trial` is a function of the
// state. With one thread every trial runs on the calling thread, right before it is taken.
template <typename Result>
void takeTrialsInOrder(qsizetype count, int threads, const std::function<Result(qsizetype)> &trial,
                       const std::function<TrialTaken(qsizetype, Result &)> &take)
{
    qsizetype i = 0;
    while (i < count) {
        const qsizetype batch = threads > 1 ? std::min<qsizetype>(threads, count - i) : 1;
        std::vector<Result> results(static_cast<size_t>(batch));
        if (batch == 1 && threads <= 1) {
            results[0] = trial(i);
        } else {
            runOnPlainThreads(batch, threads,
                              [&](qsizetype k) { results[size_t(k)] = trial(i + k); });
        }
        qsizetype k = 0;
        while (k < batch) {
            const TrialTaken taken = take(i + k, results[size_t(k)]);
            ++k;
            if (taken == TrialTaken::Stop)
                return;
            if (taken == TrialTaken::Changed)
                break;
        }
        i += k;
    }
}
