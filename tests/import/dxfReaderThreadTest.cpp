// Eight DXF readers on eight threads at once.
#include "dxfReader.h"
#include "dxfRecorder.h"

#include <QFile>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Plain std::threads, so that the sanitizer sees every start and join (Debian's Qt thread pool
// is not instrumented and its hand-overs would look like races).
TEST(DxfReaderRobustness, concurrentReadersShareNothing)
{
    const QByteArray data = [] {
        QFile file(QStringLiteral(ORBELANT_TEST_DATA_DIR "/dxf/classic_r12_binary.dxf"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }();
    DxfRecorder single;
    ASSERT_TRUE(dxfRW::readData(data, &single, true));
    std::vector<QStringList> results(8);
    std::vector<std::thread> threads;
    for (QStringList &lines : results) {
        threads.emplace_back([&data, &lines] {
            DxfRecorder rec;
            dxfRW::readData(data, &rec, true);
            lines = rec.lines;
        });
    }
    for (std::thread &t : threads)
        t.join();
    for (const QStringList &r : results)
        EXPECT_EQ(r, single.lines);
}

}
