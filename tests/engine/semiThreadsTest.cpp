// Eight engines placing at once on eight threads, sharing only the process-wide chain memo
// (half of them interlock, so they look up and fill the memo concurrently); the shared cache
// they keep discs and fixed spans in, asked for one key by several threads at once.
#include "exactGeometry.h"
#include "polygonNesting.h"
#include "semiShapes.h"
#include "sharedCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

using namespace SemiShapes;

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
    std::vector<QList<Group>> results(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&, t] { results[t] = place(t % 2 == 1); });
    for (std::thread &thread : threads)
        thread.join();

    for (bool interlock : {false, true}) {
        const QList<Group> reference = place(interlock);
        ASSERT_EQ(reference.size(), parts.size()) << interlock;
        EXPECT_EQ(ExactCheck::layoutProblems(reference, 1500, 800, 3.0), QStringList()) << interlock;
        for (size_t t = interlock ? 1 : 0; t < results.size(); t += 2) {
            const QList<Group> &r = results[t];
            ASSERT_EQ(r.size(), reference.size()) << t;
            for (qsizetype i = 0; i < r.size(); ++i)
                EXPECT_EQ(r[i].contour, reference[i].contour) << t << " " << i;
        }
    }
}

namespace {

using IntCache = SharedCache<int>;

// Runs `threads` askers of one key at once. Each counts itself in `asking` just before it asks,
// and `make` may wait for all of them to have done so: then, where askers made their own
// values, every asker would be inside `make` together.
std::vector<IntCache::Pointer> askTogether(IntCache &cache, int threads,
                                           const std::function<IntCache::Pointer()> &make,
                                           std::atomic<int> &asking)
{
    std::vector<IntCache::Pointer> got(static_cast<size_t>(threads));
    std::vector<std::thread> askers;
    for (int t = 0; t < threads; ++t) {
        askers.emplace_back([&, t] {
            ++asking;
            got[size_t(t)] = cache.findOrMake("key", make, [](int) { return 8; });
        });
    }
    for (std::thread &asker : askers)
        asker.join();
    return got;
}

// Waits (at most ten seconds, so that a fault fails instead of hanging) until `count` askers
// have asked.
void waitForAskers(const std::atomic<int> &asking, int count)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (asking.load() < count && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
}

} // namespace

TEST(SemiThreads, sharedCacheMakesAKeyOnceForThreadsThatAskTogether)
{
    IntCache cache(16, 1024);
    std::atomic<int> asking{0};
    std::atomic<int> makes{0};
    const auto got = askTogether(cache, 6, [&]() -> IntCache::Pointer {
        ++makes;
        waitForAskers(asking, 6);
        return std::make_shared<const int>(42);
    }, asking);
    EXPECT_EQ(makes.load(), 1);
    for (const IntCache::Pointer &value : got) {
        ASSERT_TRUE(value);
        EXPECT_EQ(value, got.front());
    }
    EXPECT_EQ(cache.find("key"), got.front());
}

// A make that hands nothing back (its caller was stopped) or throws stores nothing and leaves
// the key to whoever asks next, whether waiting already or asking later.
TEST(SemiThreads, sharedCacheKeyOfAFailedMakeGoesToTheNextAsker)
{
    IntCache cache(16, 1024);
    std::atomic<int> asking{0};
    std::atomic<int> makes{0};
    const auto got = askTogether(cache, 4, [&]() -> IntCache::Pointer {
        if (++makes == 1) {
            waitForAskers(asking, 4);
            return nullptr;
        }
        return std::make_shared<const int>(7);
    }, asking);
    EXPECT_EQ(makes.load(), 2);
    int nulls = 0;
    for (const IntCache::Pointer &value : got) {
        if (!value)
            ++nulls;
        else
            EXPECT_EQ(*value, 7);
    }
    EXPECT_EQ(nulls, 1);

    IntCache thrown(16, 1024);
    const auto fail = []() -> IntCache::Pointer { throw std::runtime_error("no memory"); };
    EXPECT_THROW(thrown.findOrMake("key", fail, [](int) { return 8; }), std::runtime_error);
    const IntCache::Pointer after = thrown.findOrMake(
        "key", [] { return std::make_shared<const int>(9); }, [](int) { return 8; });
    ASSERT_TRUE(after);
    EXPECT_EQ(*after, 9);
    EXPECT_EQ(thrown.entries(), 1);
}
