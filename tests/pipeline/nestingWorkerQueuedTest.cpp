// The worker on a thread of its own: its result reaches a receiver on another thread through a
// queued connection, which needs the registered result types.
#include "nestingWorker.h"

#include <QObject>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

namespace {

QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)});
}

// Receives the worker's `finished` on the thread it lives on and re-emits it for a spy there.
class FinishedRelay : public QObject
{
    Q_OBJECT
public:
    void take(const QList<SheetNestResult> &sheets, int requested, int placed)
    {
        this->sheets = sheets;
        this->requested = requested;
        this->placed = placed;
        emit received();
    }
    QList<SheetNestResult> sheets;
    int requested = -1;
    int placed = -1;
signals:
    void received();
};

} // namespace

TEST(NestingWorkerQueued, finishedReachesTheReceiverThroughAQueuedConnection)
{
    QList<QPolygonF> polygons{rect(0, 0, 100, 100), rect(30, 30, 40, 40), rect(0, 0, 30, 30)};
    auto *worker = new NestingWorker(polygons, {"Plate", "Plate", "Tab"}, {5, 5, 7},
                                     {{QStringLiteral("S"), 1000, 500, 1, true}}, 5.0);
    QThread thread;
    worker->moveToThread(&thread);
    FinishedRelay relay;
    QObject::connect(&thread, &QThread::started, worker, &NestingWorker::run);
    QObject::connect(worker, &NestingWorker::finished, &relay, &FinishedRelay::take);
    // Quit from the worker thread itself: a queued quit could still be pending in this thread's
    // queue while the test blocks in wait().
    QObject::connect(worker, &NestingWorker::finished, &thread, &QThread::quit,
                     Qt::DirectConnection);
    QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);

    QSignalSpy received(&relay, &FinishedRelay::received);
    thread.start();
    ASSERT_TRUE(received.wait(10000));
    EXPECT_TRUE(thread.wait(10000));
    EXPECT_EQ(received.count(), 1);
    // The nested sheets arrive intact in the receiver's thread, without the worker's lists.
    int groups = 0;
    for (const SheetNestResult &sheet : std::as_const(relay.sheets)) {
        groups += int(sheet.groups.size());
        EXPECT_TRUE(sheet.sourceIds.isEmpty());
    }
    EXPECT_EQ(groups, 2);
    EXPECT_EQ(relay.requested, 2);
    EXPECT_EQ(relay.placed, 2);
}

#include "nestingWorkerQueuedTest.moc"
