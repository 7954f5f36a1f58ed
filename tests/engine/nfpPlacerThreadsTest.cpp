// Several placers at once on different threads share nothing: each gives the layout a lone
// run gives, and each thread's NFP cache stays its own.
#include "../../bench/mixedParts.h"
#include "exactGeometry.h"
#include "polygonNestingNfp.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

QList<PolygonNesting::PolygonGroup> placeMixedJob()
{
    const QList<PolygonNesting::PolygonGroup> groups = MixedParts::parts(12, 3);
    QList<int> order;
    for (int i = 0; i < groups.size(); ++i)
        order.append(i);
    PolygonNesting engine(MixedParts::rectangle(0, 0, 1500, 1000), {}, {}, {}, 30, 60, 0.15, 2.0);
    engine.nfpCandidateLimit = 64;
    return engine.nfpPlacement(groups, order, nullptr);
}

} // namespace

TEST(NfpPlacerThreads, concurrentEnginesMatchALoneRun)
{
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const QList<PolygonNesting::PolygonGroup> expected = placeMixedJob();
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_TRUE(ExactCheck::layoutProblems(expected, 1500, 1000, 2.0).isEmpty());

    constexpr int kThreads = 3;
    std::vector<QList<PolygonNesting::PolygonGroup>> results(kThreads);
    std::vector<int> cacheEntries(kThreads, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            results[size_t(t)] = placeMixedJob();
            cacheEntries[size_t(t)] = NfpPlacer::nfpCacheUsage().entries;
        });
    }
    for (std::thread &w : workers)
        w.join();
    qInstallMessageHandler(previous);

    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(results[size_t(t)].size(), expected.size()) << "thread " << t;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(results[size_t(t)][i].contour, expected[i].contour) << "thread " << t << " part " << i;
            EXPECT_EQ(results[size_t(t)][i].id, expected[i].id);
        }
        // Each thread filled its own cache, as the lone run filled the main thread's.
        EXPECT_EQ(cacheEntries[size_t(t)], NfpPlacer::nfpCacheUsage().entries) << "thread " << t;
    }
}
