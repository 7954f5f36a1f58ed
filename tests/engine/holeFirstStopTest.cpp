// A stop request from another thread ends the hole-first pass promptly.
#include "testClocks.h"
#include "holeFirstFixtures.h"
#include "polygonNesting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace HoleFirstFixtures;

namespace {

// Raised by the pass's first trace line, which it writes once it has tried a tab at every
// position of one turn: from then on it is at work in the opening.
std::atomic<bool> passAtWork{false};

void watchTrace(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message.startsWith(QStringLiteral("Hole-first \"tab ")))
        passAtWork = true;
}

} // namespace

// A stop request while the pass works on openings with a long budget ends it at once.
TEST(HoleFirstStop, stopRequestEndsThePassPromptly)
{
    qputenv("QUILLON_HOLE_LEGACY", "1");
    qputenv("QUILLON_HOLE_BUDGET_MS", "600000");
    qputenv("QUILLON_HOLE_TRACE", "1");
    // An L-shaped hole whose 15 mm arms take none of the 20 mm tabs, while its 1000 mm box
    // takes them all: in legacy mode every tab is tried at some 40 000 positions per turn, some
    // seconds in all, unless the stop is seen.
    Group ell = plate("ell", 1, 0, 0, 1100, 1100);
    ell.holes = {QPolygonF({QPointF(50, 50), QPointF(1050, 50), QPointF(1050, 65), QPointF(65, 65),
                            QPointF(65, 1050), QPointF(50, 1050)})};
    const QList<Group> placed = {ell};
    QList<Group> fillers;
    for (int i = 0; i < 200; ++i)
        fillers.append(plate(QStringLiteral("tab %1").arg(i), 100 + i, 30.0 * i, 0, 20, 20));
    auto engine = engineFor(fillers, 1200, 1200, 5);
    std::atomic<bool> stop{false};
    engine->externalCancel = &stop;
    // The pass runs on this thread; its CPU clock, unlike the wall clock, does not run on while
    // the machine's load keeps the thread waiting.
    const CpuClock passClock = CpuClock::thisThread();
    std::atomic<double> stoppedAtMs{-1.0};
    passAtWork = false;
    const QtMessageHandler previous = qInstallMessageHandler(watchTrace);
    std::thread stopper([&] {
        while (!passAtWork)
            std::this_thread::yield();
        stoppedAtMs = passClock.nowMs();
        stop = true;
    });
    engine->fillFreeSpaceSemi(placed);
    const double returnedAtMs = passClock.nowMs();
    // A pass that ended without being at work would leave the stopper waiting.
    passAtWork = true;
    stopper.join();
    qInstallMessageHandler(previous);
    // The stop came while the pass was at work (it takes seconds otherwise), and the pass
    // returned after little more work.
    EXPECT_GE(stoppedAtMs.load(), 0.0);
    EXPECT_GE(returnedAtMs, stoppedAtMs.load());
    EXPECT_LT(returnedAtMs - stoppedAtMs.load(), 500.0 * kCpuBudgetScale);
    qunsetenv("QUILLON_HOLE_LEGACY");
    qunsetenv("QUILLON_HOLE_BUDGET_MS");
    qunsetenv("QUILLON_HOLE_TRACE");
}
