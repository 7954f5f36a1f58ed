// Eight engines placing at once on eight threads, sharing only the process-wide chain memo
// (half of them interlock, so they look up and fill the memo concurrently).
#include "exactGeometry.h"
#include "polygonNesting.h"
#include "semiShapes.h"

#include <gtest/gtest.h>

#include <thread>

using namespace SemiShapes;

// Lays out one part list on eight threads, joins them, then computes a reference layout per
// interlock setting on the main thread and requires the threads' contours to equal it.
TEST(SemiThreads, eightEnginesAtOnceMatchASingleRun)
{
    QList<Group> parts = mixedParts(24);
    for (int i = 0; i < 6; ++i)
        parts.append(group(comb(3, 12, 20, 80, 20), 100 + i));
    const auto place = [&parts](bool interlock) {
        PolygonNesting engine(rect(0, 0, 1500, 800), {}, {}, {}, 30, 60, 0.15, 3.0);
        engine.interlock = interlock;
        return engine.semiDiscretePlacement(parts, identityOrder(parts.size()), nullptr);
    };
    // Sized before the threads start, so no slot moves while a thread writes its layout there.
    std::vector<QList<Group>> results(8);
    std::vector<std::thread> threads;
    // t is captured by value because the loop goes on changing it while earlier threads run.
    for (size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&, t] { results[t] = place(t % 2 == 1); });
    for (std::thread &thread : threads)
        thread.join();

    for (bool interlock : {false, true}) {
        const QList<Group> reference = place(interlock);
        ASSERT_EQ(reference.size(), parts.size()) << interlock;
        EXPECT_EQ(ExactCheck::layoutProblems(reference, 1500, 800, 3.0), QStringList()) << interlock;
        // Odd slots ran with interlock, so the true pass compares 1, 3, 5 and 7, the false pass 0,
        // 2, 4 and 6.
        for (size_t t = interlock ? 1 : 0; t < results.size(); t += 2) {
            const QList<Group> &r = results[t];
            ASSERT_EQ(r.size(), reference.size()) << t;
            for (qsizetype i = 0; i < r.size(); ++i)
                EXPECT_EQ(r[i].contour, reference[i].contour) << t << " " << i;
        }
    }
}
