// Small drawings that ask the import for a great deal of work: each imports whole or is refused
// with a reason that says what and how much, within a bounded amount of CPU work and memory.
#include "addressSpaceLimit.h"
#include "testClocks.h"
#include "dxfImport.h"
#include "importCancel.h"
#include "partImportController.h"
#include "importLimitDrawings.h"
#include "svgImport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <ctime>
#include <memory>

#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace ImportLimitDrawings;

struct LimitCase {
    const char *name;
    std::function<QByteArray()> make;
    qsizetype rows;     // parts imported; 0 for a refused drawing
    int holes;          // holes of all parts together
    const char *reason; // the refusal, empty for a drawing that imports
    double cpuSeconds;  // the most CPU time the import may take
};

// CPU time allowed to one import, some ten times what it takes on a quiet machine: far more
// than a drawing takes once its work is bounded, far less than any took before. The import runs
// on the test's thread, whose CPU clock the machine's load does not stretch.
constexpr double kMilliseconds = 1.0; // refused on its counts, or little to draw
constexpr double kTenths = 5.0;        // takes a few tenths of a second
constexpr double kSeconds = 25.0;      // takes a second or two

const LimitCase kCases[] = {
    {"array_10000_copies", [] { return array(square(0, 0, 8) + circle(4, 4, 2), 100, 100, 10, 10); }, 10000, 10000, "", kTenths},
    {"array_1e10_copies", [] { return array(square(0, 0, 8), 100000, 100000, 10, 10); }, 0, 0,
     "Drawing too large to import (INSERT of block \"CELL\": 10000000000 outlines; at most 200000)", kMilliseconds},
    {"fan_out_10_levels", [] { return fanOut(10); }, 0, 0,
     "Drawing too large to import (INSERT of block \"L10\": 3486784401 outlines; at most 200000)", kMilliseconds},
    {"block_400_vertices_450x450", [] { return array(roundPolygon(400, 4), 450, 450, 10, 10); }, 0, 0,
     "Drawing too large to import (INSERT of block \"CELL\": 202500 outlines; at most 200000)", kMilliseconds},
    {"block_2000_vertices_450x450", [] { return array(roundPolygon(2000, 4), 450, 450, 10, 10); }, 0, 0,
     "Drawing too large to import (INSERT of block \"CELL\": 202500 outlines; at most 200000)", kMilliseconds},
    {"block_2000_vertices_100x100", [] { return array(roundPolygon(2000, 4), 100, 100, 10, 10); }, 0, 0,
     "Drawing too large to import (INSERT of block \"CELL\": 20010000 path elements; at most 4000000)", kMilliseconds},
    {"rows_1e20_apart", [] { return array(square(0, 0, 8), 2000, 3, 10, 1e20); }, 0, 0,
     "Coordinate out of range (INSERT of block \"CELL\": 1e+20 mm; at most 1e+09 mm)", kMilliseconds},
    {"hatch_300_turning_arcs", [] { return turningHatch(300, 1000); }, 1, 0, "", kMilliseconds},
    {"hatch_1000_turning_arcs", [] { return turningHatch(1000, 1000); }, 1, 0, "", kMilliseconds},
    {"text_5000_glyphs", [] { return longText(5000); }, 5000, 5000, "", kTenths},
    {"text_100000_glyphs", [] { return longText(100000); }, 0, 0,
     "Drawing too large to import (TEXT: 100000 letters; at most 10000)", kMilliseconds},
    // Circles 1 mm apart are rings of 1 mm, not one outline drawn again and again.
    {"concentric_5000_circles", [] { return concentricCircles(5000); }, 2500, 2500, "", kSeconds},
    {"plate_28900_holes", [] { return perforatedPlate(170, 170); }, 1, 28900, "", kTenths},
    {"plate_100000_holes", [] { return perforatedPlate(400, 250); }, 1, 100000, "", kSeconds},
    {"spline_degree_1000", [] { return highDegreeSpline(1000); }, 0, 0,
     "Bad value in the drawing (SPLINE: degree 1000; at most 25)", kMilliseconds},
    {"polyline_claiming_2e9_vertices", [] { return squareClaimingVertices(50, 2000000000); }, 1, 0, "", kMilliseconds},
    {"plate_160000_holes", [] { return perforatedPlate(400, 400); }, 0, 0,
     "Drawing too large to import (outlines: at least 20000031 points; at most 20000000)", kSeconds},
    {"polyline_20000_wide_arcs", [] { return wideArcPolyline(20000); }, 0, 0,
     "Drawing too large to import (outlines: at least 20281857 points; at most 20000000)", kSeconds},
};

bool writeDrawing(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A bound of the import that went missing fails the case by an allocation past the limit,
// instead of growing to the machine's memory.
class ImportLimit : public testing::TestWithParam<LimitCase>
{
protected:
    AddressSpaceLimit m_memory;
};

TEST_P(ImportLimit, importsOrRefusesWithinItsBounds)
{
    const LimitCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drawing.dxf"));
    ASSERT_TRUE(writeDrawing(path, c.make()));

    const CpuStopwatch cpu;
    QString reason;
    const QList<ImportedPart> parts = importDxfFile(nullptr, path, &reason);
    const double cpuSeconds = cpu.elapsedSeconds();

    int holes = 0;
    for (const ImportedPart &part : parts)
        holes += part.holeCount;
    EXPECT_EQ(reason.toStdString(), c.reason);
    EXPECT_EQ(parts.size(), c.rows);
    EXPECT_EQ(holes, c.holes);
    EXPECT_LT(cpuSeconds, c.cpuSeconds * kCpuBudgetScale);
}

INSTANTIATE_TEST_SUITE_P(Drawings, ImportLimit, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LimitCase> &info) { return std::string(info.param.name); });

// Squares of 8 mm on a 10 mm pitch, in one row.
QByteArray svgSquares(int count)
{
    QByteArray out = "<svg xmlns=\"http://www.w3.org/2000/svg\">\n";
    for (int i = 0; i < count; ++i)
        out += "<rect x=\"" + QByteArray::number(10 * i) + "\" y=\"0\" width=\"8\" height=\"8\"/>\n";
    return out + "</svg>\n";
}

TEST(ImportLimitCancel, aRaisedCancelFlagStopsTheImportInsideTheFile)
{
    const AddressSpaceLimit memory;
    using Reader = QList<ImportedPart> (*)(PartImportController *, const QString &, QString *);
    const struct {
        const char *file;
        QByteArray content;
        Reader read;
        qsizetype parts;
    } cases[] = {
        {"drawing.dxf", array(square(0, 0, 8), 100, 100, 10, 10), importDxfFile, 10000},
        {"drawing.svg", svgSquares(5000), importSvgFile, 5000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        ASSERT_TRUE(writeDrawing(path, c.content));

        std::atomic<bool> cancel{true};
        ImportCancel::setFlag(&cancel);
        QString reason;
        EXPECT_TRUE(c.read(nullptr, path, &reason).isEmpty());
        EXPECT_EQ(reason.toStdString(), "Import cancelled");
        EXPECT_TRUE(ImportCancel::takeStopped());

        // The flag belongs to the import of this thread only while it is raised.
        cancel = false;
        reason.clear();
        EXPECT_EQ(c.read(nullptr, path, &reason).size(), c.parts) << reason.toStdString();
        EXPECT_FALSE(ImportCancel::takeStopped());
        ImportCancel::setFlag(nullptr);
    }
}

TEST(ImportLimitCancel, closingTheImporterStopsTheFileInProgress)
{
    const AddressSpaceLimit memory;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rings.dxf"));
    ASSERT_TRUE(writeDrawing(path, concentricCircles(5000)));
    // Read to its end, this drawing takes about a second or more.
    QElapsedTimer whole;
    whole.start();
    QString reason;
    ASSERT_EQ(importDxfFile(nullptr, path, &reason).size(), 2500) << reason.toStdString();
    const qint64 wholeMs = whole.elapsed();

    auto importer = std::make_unique<PartImportController>();
    ASSERT_EQ(importer->importFiles(QStringList{path}), 1);
    QThread::msleep(qMin<qint64>(wholeMs / 5, 1000));
    QElapsedTimer closing;
    closing.start();
    importer.reset();
    EXPECT_LT(closing.elapsed(), wholeMs / 2);
}

TEST(ImportLimitSvg, pathPastThePointLimitIsRefusedAsInTheDxfReader)
{
    const AddressSpaceLimit memory;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drawing.svg"));
    ASSERT_TRUE(writeDrawing(path, wideCurvePath(40000)));

    QString reason;
    EXPECT_TRUE(importSvgFile(nullptr, path, &reason).isEmpty());
    EXPECT_EQ(reason.toStdString(), "Drawing too large to import (outlines: at least 20281857 points; at most 20000000)");
}

// A transform list is read item by item: 40,000 translations take under a tenth of a second
// of CPU.
TEST(ImportLimitSvg, longTransformListImportsInLinearWork)
{
    const AddressSpaceLimit memory;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drawing.svg"));
    ASSERT_TRUE(writeDrawing(path, longTransformList(40000)));

    const CpuStopwatch cpu;
    QString reason;
    const QList<ImportedPart> parts = importSvgFile(nullptr, path, &reason);
    EXPECT_LT(cpu.elapsedMs(), 2000 * kCpuBudgetScale);
    ASSERT_EQ(parts.size(), 1) << reason.toStdString();
    EXPECT_NEAR(parts[0].bounds.width(), 100.0, 1e-6);
}

} // namespace
