// Drawing files to library rows: quantities from names, failed rows, the threaded import with
// its progress, cancel and discard, and the sample drawings against their computed values.
#include "detailedOutlines.h"
#include "dxfDrawings.h"
#include "partImportController.h"
#include "partLoops.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <QJSEngine>
#include <QJSValue>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace DetailedOutlines;
using namespace DxfDrawings;

namespace {

QString writeDrawing(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    EXPECT_TRUE(write(path, content));
    return path;
}

QByteArray plate() { return millimetres() + drawing(rectangle(0, 0, 40, 20) + circle(10, 10, 3)); }

// Waits for importFinished, then lets the finished import thread's deferred deletion run, so
// that no event the thread posted is still queued when the test ends.
bool waitForFinished(QSignalSpy &finished, int count = 1)
{
    while (finished.count() < count) {
        if (!finished.wait(10000))
            return false;
    }
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

// Writes an SVG drawing of ever more circles into a pipe from a thread of its own, until the
// reader closes the pipe or 64 MiB have gone in (the drawing is then ended and the pipe
// closed). Opening waits at most 20 s for the reader.
class PipeFeed
{
public:
    explicit PipeFeed(const QString &path) : m_thread([this, path] { run(path); }) {}
    ~PipeFeed() { m_thread.join(); }

    qint64 written() const { return m_written.load(); }
    // The feed wrote all it had: the reader kept reading to the end.
    bool ended() const { return m_ended.load(); }

private:
    static constexpr qint64 kLimit = 64 * 1024 * 1024;

    void run(const QString &path)
    {
        QElapsedTimer waited;
        waited.start();
        int fd = -1;
        // Without a reader a non-blocking open fails at once, so a reader that never comes
        // cannot hold the test.
        while (fd < 0 && waited.elapsed() < 20000) {
            fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd < 0)
                QThread::msleep(5);
        }
        if (fd < 0)
            return;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        if (!send(fd, "<svg xmlns=\"http://www.w3.org/2000/svg\">\n"))
            return void(::close(fd));
        for (int i = 0; m_written.load() < kLimit; ++i) {
            QByteArray chunk;
            for (int k = 0; k < 1000; ++k)
                chunk += "<circle cx=\"" + QByteArray::number(10 * (i * 1000 + k)) + "\" cy=\"5\" r=\"2\"/>\n";
            if (!send(fd, chunk))
                return void(::close(fd));
        }
        send(fd, "</svg>\n");
        m_ended = true;
        ::close(fd);
    }

    // False once the reader has closed its end.
    bool send(int fd, const QByteArray &data)
    {
        const ssize_t n = ::write(fd, data.constData(), size_t(data.size()));
        if (n > 0)
            m_written += n;
        return n == data.size();
    }

    std::atomic<qint64> m_written{0};
    std::atomic<bool> m_ended{false};
    std::thread m_thread;
};

} // namespace

TEST(PartImportFiles, quantityFromTheFileName)
{
    struct Case {
        const char *baseName;
        int qty;
    } cases[] = {{"12x bracket", 12}, {"3 - plate", 3}, {" 5_plate", 5}, {"7X tab", 7}, {"0_plate", 1},
                 {"100000_plate", 1}, {"99999_plate", 99999}, {"bracket", 1}, {"12 bracket", 1},
                 {"x12_bracket", 1}, {"99999999999_plate", 1}};
    for (const Case &c : cases)
        EXPECT_EQ(quantityFromBaseName(QString::fromUtf8(c.baseName)), c.qty) << c.baseName;
}

// A leading number the name cannot give as a quantity once became 1 without a word.
TEST(PartImportFiles, aQuantityTheFileNameCannotHaveIsNoted)
{
    struct Case {
        const char *fileName;
        int qty;
        QString note;
    } cases[] = {
        {"100000_plate.dxf", 1, QStringLiteral("Quantity set to 1 (file name: 100000; 1 to 99999)")},
        {"0_plate.dxf", 1, QStringLiteral("Quantity set to 1 (file name: 0; 1 to 99999)")},
        // The name may ask for 99999; a row holds 9999 and counts the rest as cut.
        {"99999_plate.dxf", 9999, {}},
        {"1_plate.dxf", 1, {}},
        {"plate.dxf", 1, {}},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        PartImportController pc;
        pc.importFile(writeDrawing(dir, QString::fromLatin1(c.fileName), plate()));
        ASSERT_EQ(pc.count(), 1) << c.fileName;
        EXPECT_EQ(pc.records()[0].qty, c.qty) << c.fileName;
        EXPECT_EQ(pc.records()[0].status, PartLoaded) << c.fileName;
        // The file name sets the quantity of every row of the file: said with the drawing.
        EXPECT_EQ(pc.records()[0].fileNote, c.note) << c.fileName;
        EXPECT_EQ(pc.records()[0].statusNote, QString()) << c.fileName;
    }
}

// A row added after a machine quantity was set takes it, as the rows already there did: its
// file's quantity times the machine quantity, to what a row holds, the rest kept as asked and
// told; back at machine quantity 1 the row holds its file's quantity again.
TEST(PartImportFiles, rowsAddedAfterAMachineQuantityTakeIt)
{
    struct Case {
        int machine;
        const char *fileName;
        int qty;
        int asked;
        int fileQty;
        QString notice;
    } cases[] = {
        {3, "plate.dxf", 3, 0, 1, {}},
        {3, "12x plate.dxf", 36, 0, 12, {}},
        {3, "5000_plate.dxf", 9999, 15000, 5000,
         QStringLiteral("Quantity set to 9999 for 1 part at machine quantity 3 (asked: 15000; a part holds 1 to 9999)")},
        {1, "5000_plate.dxf", 5000, 0, 5000, {}},
    };
    QTemporaryDir dir;
    const QString first = writeDrawing(dir, QStringLiteral("first.dxf"), plate());
    for (const Case &c : cases) {
        PartImportController pc;
        pc.importFile(first);
        pc.setMachineQuantity(c.machine);
        QSignalSpy notices(&pc, &PartImportController::noticeReported);
        pc.importFile(writeDrawing(dir, QString::fromLatin1(c.fileName), plate()));
        ASSERT_EQ(pc.count(), 2) << c.fileName;
        EXPECT_EQ(pc.records()[1].qty, c.qty) << c.fileName;
        EXPECT_EQ(pc.records()[1].qtyAsked, c.asked) << c.fileName;
        EXPECT_EQ(pc.quantityCut(), std::max(c.asked - c.qty, 0)) << c.fileName;
        ASSERT_EQ(notices.count(), c.notice.isEmpty() ? 0 : 1) << c.fileName;
        if (!c.notice.isEmpty()) {
            EXPECT_EQ(notices[0][0].toString(), c.notice);
        }
        pc.setMachineQuantity(1);
        EXPECT_EQ(pc.records()[1].qty, c.fileQty) << c.fileName;
        EXPECT_EQ(pc.records()[0].qty, 1) << c.fileName;
    }

    // The files of one batch are told together.
    PartImportController pc;
    pc.setMachineQuantity(3);
    QSignalSpy finished(&pc, &PartImportController::importFinished);
    QSignalSpy notices(&pc, &PartImportController::noticeReported);
    ASSERT_EQ(pc.importFiles(QVariantList{writeDrawing(dir, QStringLiteral("4000_a.dxf"), plate()),
                                          writeDrawing(dir, QStringLiteral("5000_b.dxf"), plate()),
                                          writeDrawing(dir, QStringLiteral("2_c.dxf"), plate())}),
              3);
    ASSERT_TRUE(waitForFinished(finished));
    ASSERT_EQ(pc.count(), 3);
    EXPECT_EQ(pc.records()[0].qty, 9999);
    EXPECT_EQ(pc.records()[0].qtyAsked, 12000);
    EXPECT_EQ(pc.records()[2].qty, 6);
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices[0][0].toString(),
              QStringLiteral("Quantity set to 9999 for 2 parts at machine quantity 3 (asked: up to 15000; a part "
                             "holds 1 to 9999)"));
}

TEST(PartImportFiles, importFileFillsTheRowsOfOneDrawing)
{
    QTemporaryDir dir;
    const QString path = writeDrawing(dir, QStringLiteral("3 - plate.v2.DXF"), plate());
    PartImportController c;
    QSignalSpy rows(&c, &PartImportController::partsChanged);
    EXPECT_EQ(c.importFile(QUrl::fromLocalFile(path).toString()), 1);
    ASSERT_EQ(c.count(), 1);
    const ImportedPart &part = c.records()[0];
    EXPECT_EQ(part.name, QStringLiteral("3 - plate"));
    EXPECT_EQ(part.fileName, QStringLiteral("3 - plate.v2.DXF"));
    EXPECT_EQ(part.filePath, path);
    EXPECT_EQ(part.qty, 3);
    EXPECT_EQ(part.holeCount, 1);
    EXPECT_EQ(part.partId.size(), 32);
    EXPECT_TRUE(c.selectedFlags()[0]);
    EXPECT_EQ(rows.count(), 1);
    // The same file again gives new rows with new ids.
    const QString firstId = part.partId;
    c.importFile(path);
    ASSERT_EQ(c.count(), 2);
    EXPECT_NE(c.records()[1].partId, firstId);
}

TEST(PartImportFiles, unreadableFilesBecomeOneFailedRowEach)
{
    QTemporaryDir dir;
    struct Case {
        QString entry;
        QString fileName;
        QString reason;
    } cases[] = {
        {writeDrawing(dir, QStringLiteral("notes.txt"), "text"), QStringLiteral("notes.txt"),
         QStringLiteral("Unsupported file type (.txt)")},
        {writeDrawing(dir, QStringLiteral("README"), "text"), QStringLiteral("README"),
         QStringLiteral("Unsupported file type (.)")},
        {dir.filePath(QStringLiteral("missing.dxf")), QStringLiteral("missing.dxf"),
         QStringLiteral("File could not be opened")},
        {QStringLiteral("FILE://") + dir.filePath(QStringLiteral("notes.txt")), QStringLiteral("notes.txt"),
         QStringLiteral("File could not be opened")},
        {writeDrawing(dir, QStringLiteral("open.dxf"), drawing(line(0, 0, 10, 0))), QStringLiteral("open.dxf"),
         QStringLiteral("No closed contours found")},
    };
    for (const Case &k : cases) {
        PartImportController c;
        QSignalSpy failed(&c, &PartImportController::importFailed);
        EXPECT_EQ(c.importFile(k.entry), 1) << k.entry.toStdString();
        ASSERT_EQ(c.count(), 1);
        const ImportedPart &row = c.records()[0];
        EXPECT_EQ(row.status, PartFailed);
        EXPECT_EQ(row.name, k.fileName);
        EXPECT_EQ(row.statusNote, k.reason);
        EXPECT_TRUE(row.loops.isEmpty());
        EXPECT_FALSE(c.selectedFlags()[0]);
        ASSERT_EQ(failed.count(), 1);
        EXPECT_EQ(failed[0][0].toString(), k.fileName);
        EXPECT_EQ(failed[0][1].toString(), k.reason);
    }
}

TEST(PartImportFiles, skippedOutlinesAreNotedOnTheirPart)
{
    // Two open corners and a 0.04 mm sliver inside the plate's box, all charged to it.
    const QByteArray openCorners = line(5, 5, 15, 5) + line(15, 5, 15, 8) + circle(30, 10, 2)
                                   + line(5, 15, 15, 15) + line(15, 15, 15, 12);
    const QByteArray sliver = rectangle(20, 3, 10, 0.04);
    struct Case {
        const char *name;
        QByteArray header;
        QByteArray extra;
        int status;
        QString note;
        QString fileNote = {};
    } cases[] = {
        {"open paths and a sliver", millimetres(), openCorners + sliver, PartIssues,
         QStringLiteral("2 open cut line(s) inside this part are not cut \u00B7 1 sliver(s) removed")},
        {"a sliver only", millimetres(), sliver, PartIssues, QStringLiteral("1 sliver(s) removed")},
        {"nothing skipped", millimetres(), {}, PartLoaded, QString()},
        // The reader's note of the drawing stays the drawing's, apart from the part's own.
        {"a sliver in a drawing that names no unit", {}, sliver, PartIssues, QStringLiteral("1 sliver(s) removed"),
         QStringLiteral("No unit in the drawing \u2014 read as millimetres")},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString path =
            writeDrawing(dir, QStringLiteral("p.dxf"), c.header + drawing(rectangle(0, 0, 40, 20) + c.extra));
        PartImportController pc;
        pc.importFile(path);
        ASSERT_EQ(pc.count(), 1) << c.name;
        EXPECT_EQ(pc.records()[0].status, c.status) << c.name;
        EXPECT_EQ(pc.records()[0].statusNote, c.note) << c.name;
        EXPECT_EQ(pc.records()[0].fileNote, c.fileNote) << c.name;
    }
}

// A shape drawn three times in one place by uses is one part, cut once, that says so.
TEST(PartImportFiles, stackedCopiesAreNotedOnTheirPart)
{
    QTemporaryDir dir;
    const QString path = writeDrawing(dir, QStringLiteral("p.svg"),
                                      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                                      "width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">"
                                      "<rect id=\"r\" width=\"40\" height=\"20\"/><use xlink:href=\"#r\"/>"
                                      "<use xlink:href=\"#r\"/></svg>");
    PartImportController pc;
    pc.importFile(path);
    ASSERT_EQ(pc.count(), 1);
    EXPECT_EQ(pc.records()[0].status, PartLoaded);
    EXPECT_EQ(pc.records()[0].statusNote, QStringLiteral("2 duplicate outline(s) in the same place left out"));
}

// What the drawing as a whole says (no unit, open lines outside every part) is said once for
// its file, apart from its rows, and each row says only what is its own, placed in the part's
// own frame: a 60 x 40 panel drawn at x 200 as four LINEs with a 0.3 mm gap at its lower left
// corner names that corner at 0, 39.7 (y down from the panel's top), not at 200-odd.
TEST(PartImportFiles, aDrawingsNotesAreSaidOnceAndEachPartSaysItsOwnInItsFrame)
{
    QTemporaryDir dir;
    const QByteArray panel = line(200, 0, 260, 0) + line(260, 0, 260, 40) + line(260, 40, 200, 40)
                             + line(200, 40, 200, 0.3);
    const QString path = writeDrawing(dir, QStringLiteral("two.dxf"),
                                      drawing(rectangle(0, 0, 100, 50) + panel + line(0, 300, 50, 300)));
    PartImportController pc;
    QSignalSpy notices(&pc, &PartImportController::noticeReported);
    pc.importFile(path);
    ASSERT_EQ(pc.count(), 2);
    const QString drawingNote = QStringLiteral("No unit in the drawing \u2014 read as millimetres \u00B7 "
                                               "1 open cut line(s) outside the parts are not cut");
    const ImportedPart &plate = pc.records()[0], &closed = pc.records()[1];
    ASSERT_EQ(closed.bounds.size(), QSizeF(60, 40));
    for (const ImportedPart &part : pc.records())
        EXPECT_EQ(part.fileNote, drawingNote);
    EXPECT_EQ(plate.statusNote, QString());
    EXPECT_EQ(closed.statusNote, QStringLiteral("Outline closed across a gap of 0.3 mm at 0, 39.7, 0 \u00D7 0.3 mm"));
    // Once for the file, however many rows it has.
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices.first().first().toString(), QStringLiteral("Notes on two.dxf: ") + drawingNote + u'.');
    EXPECT_EQ(pc.parts().first().toMap().value(QStringLiteral("fileNote")).toString(), drawingNote);
}

// Every closing and join is said as what it is: a slot drawn twice 0.01 mm apart is one slot,
// cut once, whose second tracing is said as such, not as open cut lines.
TEST(PartImportFiles, anOutlineDrawnTwiceIsSaidAsDrawnTwice)
{
    QTemporaryDir dir;
    const auto slot = [](double dx) {
        return line(25 + dx, 20, 65 + dx, 20) + arc(65 + dx, 25, 5, -90, 90) + line(65 + dx, 30, 25 + dx, 30)
               + arc(25 + dx, 25, 5, 90, 270);
    };
    const struct {
        const char *name;
        QByteArray twice;
        QString note;
    } cases[] = {
        {"both tracings closed", slot(0) + slot(0.01),
         QStringLiteral("Outline drawn twice at 20, 20, 50.01 \u00D7 10 mm \u2014 cut once, the second tracing left out")},
        {"one side traced again", slot(0) + line(25.01, 30, 65.01, 30),
         QStringLiteral("Outline drawn twice at 25.01, 20, 40 \u00D7 0 mm \u2014 cut once, the second tracing left out")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path =
            writeDrawing(dir, QStringLiteral("slot.dxf"), millimetres() + drawing(rectangle(0, 0, 100, 50) + c.twice));
        PartImportController pc;
        pc.importFile(path);
        ASSERT_EQ(pc.count(), 1);
        const ImportedPart &part = pc.records()[0];
        EXPECT_EQ(part.holeCount, 1);
        EXPECT_EQ(part.openPathsSkipped, 0);
        EXPECT_EQ(part.status, PartLoaded);
        EXPECT_EQ(part.statusNote, c.note);
    }
}

namespace {

QByteArray corpusDrawing(const char *name)
{
    QFile file(QStringLiteral(ORBELANT_TEST_DATA_DIR "/parts/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The bytes of `data` up to and including the first `marker` found after `after`.
QByteArray upToAndWith(const QByteArray &data, const QByteArray &marker, qsizetype after = 0)
{
    const qsizetype at = data.indexOf(marker, after);
    EXPECT_GE(at, 0) << marker.constData();
    return data.left(at + marker.size());
}

} // namespace

// Drawings of the corpus cut off or spoiled the ways a failed copy, a full disk or a broken
// download leaves them. Each once imported what came before the damage as a complete part (the
// flange without its holes, the hexagon without its bore), or was refused as having no geometry
// without a word on why.
TEST(PartImportFiles, damagedDrawingsBecomeFailedRowsThatSayWhy)
{
    const QString dxfReason = QStringLiteral("File is damaged or incomplete");
    const QString xmlReason = QStringLiteral("File is damaged or incomplete (XML error on line %1: %2)");
    // Outer rim, bore and four bolt holes, as six CIRCLEs.
    const QByteArray flange = corpusDrawing("flange_dn50.dxf");
    const qsizetype flangeEntities = flange.indexOf("ENTITIES");
    const qsizetype secondCircle = flange.indexOf("CIRCLE", flange.indexOf("CIRCLE", flangeEntities) + 1);
    QByteArray flangeSpoiled = flange;
    flangeSpoiled.replace(flange.lastIndexOf("\n9.0\n"), 5, "\nnine\n");
    // A hexagon LWPOLYLINE, then the bore CIRCLE, then the OBJECTS section.
    const QByteArray hex = corpusDrawing("hex_plate_binary.dxf");
    const QByteArray hexCircle = QByteArray("CIRCLE\0", 7);
    const QByteArray sign = corpusDrawing("sign_plate.svg");
    const QByteArray gusset = corpusDrawing("2x gusset.svg");
    QByteArray bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n<!ENTITY e0 \"lolololololo\">\n";
    for (int i = 1; i <= 12; ++i) {
        bomb += "<!ENTITY e" + QByteArray::number(i) + " \"";
        for (int k = 0; k < 10; ++k)
            bomb += "&e" + QByteArray::number(i - 1) + ";";
        bomb += "\">\n";
    }
    bomb += "]>\n<svg><rect width=\"10\" height=\"10\"/><text>&e12;</text></svg>";

    struct Case {
        const char *name;
        const char *fileName;
        QByteArray content;
        QString reason;
    } cases[] = {
        {"ascii cut after the rim", "flange.dxf", upToAndWith(flange, "CIRCLE\n", secondCircle), dxfReason},
        {"ascii cut inside a number", "flange.dxf",
         upToAndWith(flange, "44.1941", flange.indexOf("CIRCLE", secondCircle + 1)), dxfReason},
        {"ascii without its end marker", "flange.dxf",
         upToAndWith(flange, "ENDSEC\n", flangeEntities), dxfReason},
        // The reason names the entity holding the value, where it starts, and the value.
        {"ascii with a damaged value", "flange.dxf", flangeSpoiled,
         dxfReason + QStringLiteral(" (CIRCLE on line 1081, group 40: \"nine\" is not a number)")},
        {"binary cut inside the bore", "hex.dxf", upToAndWith(hex, hexCircle, hex.indexOf("ENTITIES")), dxfReason},
        {"binary cut inside the objects", "hex.dxf", hex.left(hex.indexOf("MATERIAL", hex.indexOf("ENTITIES"))), dxfReason},
        {"binary without its last byte", "hex.dxf", hex.chopped(1), dxfReason},
        {"svg cut after the plate", "sign.svg", upToAndWith(sign, "/>"),
         xmlReason.arg(4).arg(QStringLiteral("Premature end of document"))},
        {"svg cut inside path data", "gusset.svg", upToAndWith(gusset, "L 100 20"),
         xmlReason.arg(4).arg(QStringLiteral("Premature end of document"))},
        {"svg with a stray end tag", "tags.svg",
         "<svg>\n<rect width=\"10\" height=\"10\"/>\n</g>\n<rect x=\"20\" width=\"5\" height=\"5\"/>\n</svg>",
         xmlReason.arg(3).arg(QStringLiteral("Opening and ending tag mismatch"))},
        {"svg whose DTD the reader refuses", "dtd.svg",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n<![IGNORE[ <!ELEMENT x ANY> ]]>\n]>\n"
         "<svg><rect width=\"10\" height=\"10\"/></svg>",
         xmlReason.arg(3).arg(QStringLiteral("Unexpected '['"))},
        {"svg entity bomb", "bomb.svg", bomb,
         xmlReason.arg(17).arg(QStringLiteral("Entity expands to more characters than the entity expansion limit"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = writeDrawing(dir, QString::fromLatin1(c.fileName), c.content);
        PartImportController pc;
        QSignalSpy failed(&pc, &PartImportController::importFailed);
        EXPECT_EQ(pc.importFile(path), 1);
        ASSERT_EQ(pc.count(), 1);
        const ImportedPart &row = pc.records()[0];
        EXPECT_EQ(row.status, PartFailed);
        EXPECT_EQ(row.statusNote, c.reason);
        EXPECT_TRUE(row.loops.isEmpty());
        EXPECT_FALSE(pc.selectedFlags()[0]);
        ASSERT_EQ(failed.count(), 1);
        EXPECT_EQ(failed[0][1].toString(), c.reason);
    }
}

// An outline with more points than the engine can prepare in time (a drawing of 57 MB held one
// of 2.1 million) is simplified within the tolerance when that brings it under the limit, and
// the file is refused with the reason when it does not; it once went to the engine as drawn.
TEST(PartImportFiles, outlinesTooDetailedToNestAreSimplifiedOrRefused)
{
    const qsizetype limit = kMaxOutlineVertices;
    // A 300 mm plate whose bore of 200 mm is drawn with twice the points the engine takes, and
    // a small tab beside it.
    const QList<QPointF> fineBore = ringVertices(2 * limit, 100, {150, 150});
    const QList<QPointF> boreAtTheLimit = ringVertices(limit, 100, {150, 150});
    const QList<QPointF> sawEdge = ringVertices(limit + 100, 1000, {1000, 1000}, 0.5);
    const QString refused = QStringLiteral("Outline too detailed to nest (%1 points after simplifying within "
                                           "0.05 mm; at most %2)")
                                .arg(limit + 100)
                                .arg(limit);
    const QString simplified = QStringLiteral("1 outline(s) simplified within 0.05 mm");
    struct Case {
        const char *name;
        const char *fileName;
        QByteArray content;
        QString reason;        // empty: the plate and the tab are imported
        QString plateNote;
        qsizetype boreVertices; // as drawn
    } cases[] = {
        {"dxf bore simplified", "plate.dxf",
         millimetres() + drawing(rectangle(0, 0, 300, 300) + dxfOutline(fineBore) + rectangle(400, 0, 20, 20)), {},
         simplified, 2 * limit},
        {"svg bore simplified", "plate.svg",
         svgDrawing(svgRect(0, 0, 300, 300) + svgOutline(fineBore) + svgRect(400, 0, 20, 20)), {}, simplified,
         2 * limit},
        {"bore at the limit kept as drawn", "plate.dxf",
         millimetres() + drawing(rectangle(0, 0, 300, 300) + dxfOutline(boreAtTheLimit) + rectangle(400, 0, 20, 20)),
         {}, {}, limit},
        {"dxf saw edge refused", "saw.dxf", drawing(rectangle(400, 0, 20, 20) + dxfOutline(sawEdge)), refused, {}, 0},
        {"svg saw edge refused", "saw.svg", svgDrawing(svgRect(400, 0, 20, 20) + svgOutline(sawEdge)), refused, {},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        PartImportController pc;
        pc.importFile(writeDrawing(dir, QString::fromLatin1(c.fileName), c.content));
        if (!c.reason.isEmpty()) {
            ASSERT_EQ(pc.count(), 1);
            EXPECT_EQ(pc.records()[0].status, PartFailed);
            EXPECT_EQ(pc.records()[0].statusNote, c.reason);
            continue;
        }
        ASSERT_EQ(pc.count(), 2);
        const ImportedPart &plate = pc.records()[0];
        const ImportedPart &tab = pc.records()[1];
        EXPECT_EQ(plate.status, PartLoaded);
        EXPECT_EQ(plate.statusNote, c.plateNote);
        EXPECT_EQ(tab.statusNote, QString());
        ASSERT_EQ(plate.loops.size(), 2);
        EXPECT_EQ(plate.bounds, QRectF(0, 0, 300, 300));
        const QPolygonF &bore = plate.loops[1];
        EXPECT_LE(bore.size() - 1, limit);
        if (c.plateNote.isEmpty()) {
            EXPECT_EQ(bore.size() - 1, c.boreVertices);
        }
        const QList<QPointF> drawn = ringVertices(c.boreVertices, 100, {150, 150});
        double worst = 0.0;
        for (qsizetype i = 0; i < drawn.size(); i += 7)
            worst = std::max(worst, distanceToOutline(drawn[i], bore));
        EXPECT_LE(worst, kSimplifyToleranceMm + 1e-9);
        // Moving the outline by at most the tolerance changes the area by at most that times its length.
        EXPECT_NEAR(plate.netArea, 90000 - std::numbers::pi * 10000, 2 * std::numbers::pi * 100 * kSimplifyToleranceMm);
    }
}

TEST(PartImportFiles, nothingToImportStartsNothing)
{
    PartImportController c;
    QSignalSpy progress(&c, &PartImportController::importProgressChanged);
    for (const QVariant &v : {QVariant(), QVariant(QVariantList{}), QVariant(QString()),
                              QVariant(QVariantList{QString(), QString()})})
        EXPECT_EQ(c.importFiles(v), 0);
    EXPECT_EQ(progress.count(), 0);
    EXPECT_FALSE(c.importing());
}

TEST(PartImportFiles, javascriptValuesListTheirFiles)
{
    QTemporaryDir dir;
    const QString path = writeDrawing(dir, QStringLiteral("a.dxf"), plate());
    QJSEngine engine;
    engine.globalObject().setProperty(QStringLiteral("path"), path);
    PartImportController c;
    EXPECT_EQ(c.importFiles(QVariant::fromValue(engine.evaluate(QStringLiteral("undefined")))), 0);
    EXPECT_EQ(c.importFiles(QVariant::fromValue(engine.evaluate(QStringLiteral("null")))), 0);
    EXPECT_EQ(c.importFiles(QVariant::fromValue(engine.evaluate(QStringLiteral("[]")))), 0);
    QSignalSpy finished(&c, &PartImportController::importFinished);
    // Repeats are imported again; empty entries are dropped.
    ASSERT_EQ(c.importFiles(QVariant::fromValue(engine.evaluate(QStringLiteral("[path, '', 'file://' + path]")))), 2);
    ASSERT_TRUE(waitForFinished(finished));
    ASSERT_EQ(c.count(), 2);
    EXPECT_NE(c.records()[0].partId, c.records()[1].partId);
}

TEST(PartImportFiles, threadedImportMergesAllFilesAtTheEnd)
{
    QTemporaryDir dir;
    const QString good = writeDrawing(dir, QStringLiteral("2_plate.dxf"), plate());
    const QString missing = dir.filePath(QStringLiteral("gone.dxf"));
    const QString other = writeDrawing(dir, QStringLiteral("sheet.pdf"), "%PDF");
    PartImportController c;
    c.setImportStock(QStringLiteral("  S235 "), 3);
    QSignalSpy finished(&c, &PartImportController::importFinished);
    QSignalSpy failed(&c, &PartImportController::importFailed);
    QSignalSpy progress(&c, &PartImportController::importProgressChanged);
    const QVariantList urls{QUrl::fromLocalFile(good), missing, QUrl::fromLocalFile(other)};
    ASSERT_EQ(c.importFiles(urls), 3);
    EXPECT_TRUE(c.importing());
    EXPECT_EQ(c.importTotal(), 3);
    EXPECT_EQ(c.importCurrentFile(), QStringLiteral("2_plate.dxf"));
    // A second batch while one runs is refused, not queued.
    EXPECT_EQ(c.importFiles(QVariantList{good}), 0);
    EXPECT_EQ(c.count(), 0);
    ASSERT_TRUE(waitForFinished(finished));
    EXPECT_EQ(finished[0][0].toInt(), 3);
    EXPECT_EQ(finished[0][1].toInt(), 2);
    ASSERT_EQ(failed.count(), 2);
    EXPECT_EQ(failed[0][0].toString(), QStringLiteral("gone.dxf"));
    EXPECT_EQ(failed[1][1].toString(), QStringLiteral("Unsupported file type (.pdf)"));
    EXPECT_FALSE(c.importing());
    EXPECT_EQ(c.importDone(), 3);
    EXPECT_TRUE(c.importCurrentFile().isEmpty());
    ASSERT_EQ(c.count(), 3);
    EXPECT_EQ(c.records()[0].qty, 2);
    for (const ImportedPart &row : c.records()) {
        EXPECT_EQ(row.material, QStringLiteral("S235"));
        EXPECT_EQ(row.thickness, 3.0);
    }
    EXPECT_EQ(c.selectedFlags(), (QList<bool>{true, false, false}));
    // Progress after each file, then the merge.
    EXPECT_GE(progress.count(), 5);
}

// Cancel reaches the reader inside the file it is reading: that file gives no row (a drawing
// read in part is not a part), the file before it is kept and the one after it is not read.
TEST(PartImportFiles, cancelStopsTheFileInProgressAndKeepsTheFilesBefore)
{
    QTemporaryDir dir;
    const QString first = writeDrawing(dir, QStringLiteral("a.dxf"), plate());
    // The second file is a pipe: the import thread blocks reading it until the test writes,
    // so the cancel lands while that file is in progress.
    const QString second = dir.filePath(QStringLiteral("b.dxf"));
    ASSERT_EQ(mkfifo(QFile::encodeName(second).constData(), 0600), 0);
    const QString third = writeDrawing(dir, QStringLiteral("c.dxf"), plate());
    PartImportController c;
    QSignalSpy finished(&c, &PartImportController::importFinished);
    QSignalSpy notices(&c, &PartImportController::noticeReported);
    ASSERT_EQ(c.importFiles(QVariantList{first, second, third}), 3);
    const int writer = ::open(QFile::encodeName(second).constData(), O_WRONLY); // waits for the reader
    ASSERT_GE(writer, 0);
    c.cancelImport();
    const QByteArray content = plate();
    EXPECT_EQ(::write(writer, content.constData(), size_t(content.size())), content.size());
    ::close(writer);
    ASSERT_TRUE(waitForFinished(finished));
    EXPECT_EQ(finished[0][0].toInt(), 1);
    EXPECT_EQ(finished[0][1].toInt(), 0);
    ASSERT_EQ(c.count(), 1);
    EXPECT_EQ(c.records()[0].fileName, QStringLiteral("a.dxf"));
    EXPECT_EQ(c.importDone(), 1);
    EXPECT_FALSE(c.importing());
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices[0][0].toString(),
              QStringLiteral("Import cancelled while reading b.dxf \u2014 2 file(s) not imported."));
}

// A drawing that keeps coming through a pipe never ends by itself: only a reader that asks
// for the cancel inside the file stops it.
TEST(PartImportFiles, cancelStopsADrawingThatIsStillArriving)
{
    std::signal(SIGPIPE, SIG_IGN);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("feed.svg"));
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    PartImportController c;
    QSignalSpy finished(&c, &PartImportController::importFinished);
    QSignalSpy notices(&c, &PartImportController::noticeReported);
    ASSERT_EQ(c.importFiles(QStringList{path}), 1);
    PipeFeed feed(path);
    // Far more than a pipe holds has gone in, so the reader is well inside the drawing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return feed.written() >= 1024 * 1024 || feed.ended(); }, 20000));
    ASSERT_FALSE(feed.ended());
    const qint64 writtenAtCancel = feed.written();
    c.cancelImport();
    ASSERT_TRUE(waitForFinished(finished));
    // The reader gave up the pipe within a few of its buffers of the cancel, however long the
    // machine's load kept it from running: the feed never got to its end.
    EXPECT_FALSE(feed.ended());
    EXPECT_LT(feed.written() - writtenAtCancel, 4 * 1024 * 1024);
    EXPECT_EQ(finished[0][0].toInt(), 0);
    EXPECT_EQ(finished[0][1].toInt(), 0);
    EXPECT_EQ(c.count(), 0);
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices[0][0].toString(),
              QStringLiteral("Import cancelled while reading feed.svg \u2014 1 file(s) not imported."));
}

TEST(PartImportFiles, clearDuringAnImportDiscardsItsRows)
{
    QTemporaryDir dir;
    const QString path = writeDrawing(dir, QStringLiteral("a.dxf"), plate());
    PartImportController c;
    QSignalSpy finished(&c, &PartImportController::importFinished);
    QSignalSpy rows(&c, &PartImportController::partsChanged);
    ASSERT_EQ(c.importFiles(QStringList{path, path}), 2);
    c.clear();
    ASSERT_TRUE(waitForFinished(finished));
    EXPECT_EQ(finished[0][0].toInt(), 0);
    EXPECT_EQ(finished[0][1].toInt(), 0);
    EXPECT_EQ(c.count(), 0);
    EXPECT_EQ(rows.count(), 0);
    EXPECT_FALSE(c.importing());
    // The library takes a new import afterwards.
    ASSERT_EQ(c.importFiles(QVariant(path)), 1);
    ASSERT_TRUE(waitForFinished(finished, 2));
    EXPECT_EQ(c.count(), 1);
}

TEST(PartImportFiles, destroyingTheControllerDuringAnImportWaitsForTheThread)
{
    QTemporaryDir dir;
    const QString path = writeDrawing(dir, QStringLiteral("a.dxf"), plate());
    auto *c = new PartImportController;
    ASSERT_EQ(c->importFiles(QStringList{path, path, path}), 3);
    delete c;
    // The posted progress and merge find no controller; processing them must not crash.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The sample drawings (see tests/data/parts/makeParts.py) import to the part counts, hole counts
// and net areas computed from their dimensions when they were written.
TEST(PartImportFiles, sampleDrawingsMatchTheirComputedValues)
{
    const QDir folder(QStringLiteral(ORBELANT_TEST_DATA_DIR "/parts"));
    QFile json(folder.filePath(QStringLiteral("expected.json")));
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    const QJsonObject expected = QJsonDocument::fromJson(json.readAll()).object();
    ASSERT_GE(expected.size(), 15);
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const QString file = it.key();
        const QJsonObject want = it.value().toObject();
        const FileImportResult got = importOneFile(nullptr, folder.filePath(file));
        ASSERT_FALSE(got.failed) << file.toStdString() << ": " << got.reason.toStdString();
        QList<ImportedPart> parts = got.fileParts;
        const QJsonArray wantParts = want.value(QStringLiteral("parts")).toArray();
        ASSERT_EQ(parts.size(), wantParts.size()) << file.toStdString();
        auto area = [](const QJsonObject &o) {
            return o.value(QStringLiteral("netArea")).isNull() ? o.value(QStringLiteral("contourArea")).toDouble()
                                                                : o.value(QStringLiteral("netArea")).toDouble();
        };
        QList<QJsonObject> wanted;
        for (const QJsonValue &v : wantParts)
            wanted.append(v.toObject());
        std::sort(wanted.begin(), wanted.end(), [&](const QJsonObject &a, const QJsonObject &b) { return area(a) < area(b); });
        std::sort(parts.begin(), parts.end(), [](const ImportedPart &a, const ImportedPart &b) {
            return a.contourArea < b.contourArea;
        });
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const QJsonObject &w = wanted[i];
            const ImportedPart &p = parts[i];
            const std::string where = file.toStdString() + " part " + std::to_string(i);
            EXPECT_EQ(p.holeCount, w.value(QStringLiteral("holes")).toInt()) << where;
            EXPECT_EQ(p.status, PartLoaded) << where << " " << p.statusNote.toStdString();
            EXPECT_EQ(p.qty, want.value(QStringLiteral("qty")).toInt()) << where;
            if (w.value(QStringLiteral("netArea")).isNull()) {
                const double contour = w.value(QStringLiteral("contourArea")).toDouble();
                EXPECT_NEAR(p.contourArea, contour, 1e-3 * contour) << where;
                EXPECT_LT(p.netArea, p.contourArea) << where;
            } else {
                const double net = w.value(QStringLiteral("netArea")).toDouble();
                EXPECT_NEAR(p.netArea, net, 1e-3 * net) << where;
            }
        }
    }
}
