// Eight engines placing at once on eight threads, sharing only the process-wide chain memo.
#include "exactGeometry.h"
#include "polygonNesting.h"
#include "semiShapes.h"

#include <gtest/gtest.h>

#include <thread>

using namespace SemiShapes;

TEST(SemiThreads, eightEnginesAtOnceMatchASingleRun)
{
    const QList<Group> parts = mixedParts(24);
    const auto place = [&parts] {
        PolygonNesting engine(rect(0, 0, 1500, 800), {}, {}, {}, 30, 60, 0.15, 3.0);
        return engine.semiDiscretePlacement(parts, identityOrder(parts.size()), nullptr);
    };
    const QList<Group> reference = place();
    ASSERT_FALSE(reference.isEmpty());
    EXPECT_EQ(ExactCheck::layoutProblems(reference, 1500, 800, 3.0), QStringList());

    std::vector<QList<Group>> results(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&, t] { results[t] = place(); });
    for (std::thread &thread : threads)
        thread.join();
    for (const QList<Group> &r : results) {
        ASSERT_EQ(r.size(), reference.size());
        for (qsizetype i = 0; i < r.size(); ++i)
            EXPECT_EQ(r[i].contour, reference[i].contour);
    }
}
