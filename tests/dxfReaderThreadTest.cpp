// Two DXF readers on two threads at once.
#include "dxfReader.h"
#include "dxfRecorder.h"

#include <QFile>
#include <QtConcurrent>
#include <gtest/gtest.h>

namespace {

// Reads one binary DXF alone, then eight times through the thread pool, each with its own
// recorder, and expects the concurrent recordings to equal the lone one.
TEST(DxfReaderRobustness, concurrentReadersShareNothing)
{
    const QByteArray data = [] {
        QFile file(QStringLiteral(ORBELANT_TEST_DATA_DIR "/dxf/classic_r12_binary.dxf"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }();
    DxfRecorder single;
    ASSERT_TRUE(dxfRW::readData(data, &single, true));
    // Only the length matters: one read is mapped per element, its value ignored.
    QList<int> runs(8);
    const QList<QStringList> results = QtConcurrent::blockingMapped(runs, [&](int) {
        DxfRecorder rec;
        dxfRW::readData(data, &rec, true);
        return rec.lines;
    });
    for (const QStringList &r : results)
        EXPECT_EQ(r, single.lines);
}

}
