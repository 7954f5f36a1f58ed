// The DXF reader on damaged input: truncated and corrupted files, absurd counts, concurrent reads.
#include "addressSpaceLimit.h"
#include "dxfReader.h"
#include "dxfRecorder.h"

#include <QFile>
#include <gtest/gtest.h>
#include <random>

namespace {

// Feeds the reader cut, corrupted, oversized and foreign input and checks that it fails cleanly.
// Bytes come from a fixture or from a body wrapped by entities(), go through dxfRW, and arrive as
// records in a DxfRecorder. The tests then look at the returned flag and at what was delivered
// before the reader gave up.
QByteArray fixtureBytes(const char *name)
{
    QFile file(QStringLiteral(ORBELANT_TEST_DATA_DIR "/dxf/") + name);
    // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The body must end with a line break, since the closing "0" follows it directly.
QByteArray entities(const QByteArray &body) { return "0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n"; }

TEST(DxfReaderRobustness, truncatedFileDeliversTheCompleteRecordsBeforeTheCut)
{
    for (const char *name : {"classic_r2010_ascii.dxf", "classic_r12_binary.dxf", "modern_binary.dxf"}) {
        SCOPED_TRACE(name);
        const QByteArray whole = fixtureBytes(name);
        DxfRecorder full;
        ASSERT_TRUE(dxfRW::readData(whole, &full, true));
        for (int step = 1; step < 40; ++step) {
            const qsizetype cut = whole.size() * step / 40;
            DxfRecorder part;
            EXPECT_FALSE(dxfRW::readData(whole.left(cut), &part, true)) << cut;
            // The delivered records must be a prefix of the full read, so an entity built from
            // only half its groups would show up as a differing last line.
            ASSERT_LE(part.lines.size(), full.lines.size());
            EXPECT_EQ(part.lines, full.lines.mid(0, part.lines.size())) << cut;
        }
    }
}

TEST(DxfReaderRobustness, hugeCountsInTheFileAllocateNothing)
{
    // Two billion vertices reserved would fail against the limit instead of taking the machine.
    const AddressSpaceLimit memory;
    // Counts of two billion before three actual vertices, loops and edges.
    const QByteArray body = "0\nLWPOLYLINE\n90\n2000000000\n70\n1\n10\n0\n20\n0\n10\n5\n20\n0\n10\n5\n20\n5\n"
                            "0\nLEADER\n76\n2000000000\n10\n0\n20\n0\n10\n1\n20\n1\n"
                            "0\nSPLINE\n71\n3\n72\n2000000000\n73\n2000000000\n10\n0\n20\n0\n"
                            "0\nHATCH\n91\n2000000000\n92\n2\n72\n0\n73\n1\n93\n2000000000\n10\n0\n20\n0\n"
                            "10\n1\n20\n0\n10\n1\n20\n1\n97\n0\n"
                            "92\n1\n93\n2000000000\n72\n1\n10\n0\n20\n0\n11\n1\n21\n0\n97\n0\n75\n0\n";
    // Sizes must come from the values present: the spline announces knots and has none, and the
    // hatch announces two billion loops and has two.
    DxfRecorder rec;
    EXPECT_TRUE(dxfRW::readData(entities(body), &rec, true));
    ASSERT_EQ(rec.lwpolylines.size(), 1u);
    EXPECT_EQ(rec.lwpolylines[0].vertlist.size(), 3u);
    ASSERT_EQ(rec.splines.size(), 1u);
    EXPECT_EQ(rec.splines[0].controllist.size(), 1u);
    EXPECT_TRUE(rec.splines[0].knotslist.empty());
    ASSERT_EQ(rec.hatches.size(), 1u);
    ASSERT_EQ(rec.hatches[0].looplist.size(), 2u);
    EXPECT_EQ(rec.hatches[0].looplist[0].polyline.vertlist.size(), 3u);
    EXPECT_EQ(rec.hatches[0].looplist[1].objlist.size(), 1u);
}

TEST(DxfReaderRobustness, malformedValueStopsTheReadAfterWhatCameBefore)
{
    const QByteArray body = "0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n"
                            "0\nLINE\n10\nnot-a-number\n20\n0\n11\n1\n21\n1\n"
                            "0\nLINE\n10\n5\n20\n5\n11\n6\n21\n6\n";
    DxfRecorder rec;
    EXPECT_FALSE(dxfRW::readData(entities(body), &rec, true));
    // The third line is well formed, so its absence shows that the reader stops instead of
    // skipping the bad entity.
    EXPECT_EQ(rec.lines, QStringList{"LINE 0,0,0 1,1,0"});
}

TEST(DxfReaderRobustness, randomByteFlipsNeverCrashOrHang)
{
    // A flipped count taken at its word fails against the limit.
    const AddressSpaceLimit memory;
    const QByteArray sources[] = {fixtureBytes("classic_r2010_ascii.dxf"), fixtureBytes("classic_r12_binary.dxf"),
                                  fixtureBytes("modern_binary.dxf"), fixtureBytes("modern_ascii.dxf")};
    std::mt19937 rng(20261215);
    // A fixed number of rounds, so that every machine reads the same corrupted drawings.
    for (int round = 0; round < 1500; ++round) {
        // The copy detaches on the first write, so the source stays intact for later rounds.
        QByteArray data = sources[round % 4];
        std::uniform_int_distribution<qsizetype> where(0, data.size() - 1);
        // One to eight writes. They may hit the same byte twice or put back its old value, so this
        // is an upper limit.
        const int flips = 1 + round % 8;
        for (int i = 0; i < flips; ++i)
            data[where(rng)] = static_cast<char>(rng() & 0xff);
        DxfRecorder rec;
        // The result is ignored because a changed byte can still leave a readable drawing.
        // Returning at all is what counts.
        dxfRW::readData(data, &rec, true);
    }
}

TEST(DxfReaderRobustness, notDxfAtAll)
{
    DxfRecorder rec;
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    EXPECT_FALSE(dxfRW::readData(QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11), &rec, true));
    EXPECT_FALSE(dxfRW::readData(QByteArray("AutoCAD Binary DXF\r\n\x1a\0\0", 23), &rec, true));
    dxfRW missing("/nonexistent/drawing.dxf");
    EXPECT_FALSE(missing.read(&rec, true));
    EXPECT_TRUE(rec.lines.isEmpty());
}

}
