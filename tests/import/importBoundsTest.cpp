// Small drawings that once hung the import, grew past its memory, misled with their reason or
// lost a value without a word: each imports with its rows or is refused with a reason that says
// what it found. Work is bounded by the CPU time of the importing thread, memory by a limit on
// the address space.
#include "dxfImport.h"
#include "partImportController.h"
#include "addressSpaceLimit.h"
#include "testClocks.h"
#include "importLimitDrawings.h"
#include "svgImport.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace ImportLimitDrawings;

struct BoundsCase {
    const char *name;
    const char *file; // the suffix picks the reader
    std::function<QByteArray()> make;
    qsizetype rows;     // parts imported; 0 for a refused drawing
    int holes;          // holes of all parts together
    const char *reason; // the refusal, empty for a drawing that imports
};

// Each of these takes well under a second once its work is bounded; each took from a few to
// hundreds of seconds, or gigabytes, before.
constexpr double kCpuSecondsAllowed = 10.0;
constexpr std::size_t kAddressSpaceAllowed = std::size_t(1) << 30;

const BoundsCase kCases[] = {
    // An insert count cached before the block it depends on was defined.
    {"block_defined_after_its_insert", "drawing.dxf", [] { return lateBlockDefinition(1000, 300); }, 0, 0,
     "Drawing too large to import (INSERT of block \"A\": 90000000000 outlines; at most 200000)"},
    // Uses that draw their targets again and again: a target's attributes read once, stacked
    // copies kept once, nested ones grouped without comparing every pair.
    {"use_target_with_long_transform_list", "drawing.svg", [] { return svgUseGrid(16, 500); }, 65536, 0, ""},
    {"use_chain_stacked_copies", "drawing.svg",
     [] { return svgDoublingUses("<rect id=\"u0\" width=\"10\" height=\"10\"/>", 17, [](int) { return QByteArray(); }); },
     1, 0, ""},
    {"use_chain_concentric_copies", "drawing.svg", [] { return svgConcentricUses(17, 1000, 4e-6); }, 1, 0, ""},
    // Outlines that share a corner, compared pair by pair in the clean-up.
    {"outlines_from_one_corner", "drawing.dxf", [] { return fanFromOrigin(4500); }, 4500, 0, ""},
    // A traced outline written as one spline: each span's ends from its own control points.
    {"spline_of_100000_control_points", "drawing.dxf", [] { return tracedSpline(100000); }, 1, 0, ""},
    // Elements counted as they are read.
    {"million_rects", "drawing.svg", [] { return svgManyRects(1000000); }, 0, 0,
     "Drawing too large to import (document: 1000001 elements; at most 1000000)"},
    // Values that were dropped or left shapes unmoved.
    {"nan_in_path_data", "drawing.svg",
     [] { return svgDocument("<rect width=\"100\" height=\"100\"/><path d=\"M10 10 L20 10 L20 NaN L10 20 Z\"/>"); },
     0, 0, "File is damaged or incomplete (path d: \"NaN\" is not a number)"},
    {"ellipse_ratio_1e300", "drawing.dxf", [] { return ellipse(1e300, 0, 6.283185307179586); }, 0, 0,
     "Bad value in the drawing (ELLIPSE on line 5, group 40: ratio 1e+300; from 0 to 1)"},
    {"ellipse_parameter_1e300", "drawing.dxf", [] { return ellipse(0.5, -1e300, 1e300); }, 0, 0,
     "Bad value in the drawing (ELLIPSE on line 5, group 41: parameter -1e+300; at most 1000000 either way)"},
    {"text_height_1e300", "drawing.dxf", [] { return text(1e300, "AB"); }, 0, 0,
     "Bad value in the drawing (TEXT on line 5, group 40: height 1e+300; above 0 and at most 100000)"},
    {"transform_underflows", "drawing.svg",
     [] {
         return svgDocument("<rect width=\"100\" height=\"100\"/><g transform=\"scale(1e-100)\">"
                            "<rect transform=\"scale(1e-100)\" width=\"10\" height=\"10\"/></g>");
     },
     0, 0, "Bad value in the drawing (rect transform: \"scale(1e-100)\" leaves nothing to draw)"},
    {"transform_list_unclosed", "drawing.svg",
     [] { return svgDocument("<rect width=\"100\" height=\"100\"/><rect transform=\"translate(10,\" width=\"5\" height=\"5\"/>"); },
     0, 0, "File is damaged or incomplete (rect transform: \"translate(10,\" is not a transform list)"},
    {"matrix_of_five_numbers", "drawing.svg",
     [] { return svgDocument("<rect width=\"100\" height=\"100\"/><rect transform=\"matrix(1 0 0 1 5)\" width=\"5\" height=\"5\"/>"); },
     0, 0, "File is damaged or incomplete (rect transform: \"matrix(1 0 0 1 5)\" is not a transform list)"},
    // Refusals that named something else than what they found.
    {"use_chain_33_deep", "drawing.svg", [] { return svgUseChain(33); }, 0, 0,
     "Drawing too large to import (use: 33 nested levels; at most 32)"},
    {"use_chain_32_deep", "drawing.svg", [] { return svgUseChain(32); }, 1, 0, ""},
    {"inserts_17_deep", "drawing.dxf", [] { return insertChain(16); }, 0, 0,
     "Drawing too large to import (INSERT of block \"L16\": 17 nested levels; at most 16)"},
    {"inserts_16_deep", "drawing.dxf", [] { return insertChain(15); }, 1, 0, ""},
    {"mtext_codes_are_not_letters", "drawing.dxf", [] { return mtext("\\pi-3,l2;AB"); }, 2, 3, ""},
    {"mtext_codes_do_not_count", "drawing.dxf", [] { return mtext(QByteArray("\\pi-3,l2;").repeated(1200) + "AB"); },
     2, 3, ""},
    // Parts whose boxes share their x range, compared side by side along x with every part of the
    // column.
    {"parts_in_one_column", "drawing.dxf", [] { return squareColumn(100000); }, 100000, 0, ""},
    // Outlines that all cross one another, and one that crosses itself at thousands of shared
    // points: each group united in a few Clipper calls, a shape that uses draw repaired once, and
    // the repair refused past its work rather than run for minutes.
    {"discs_over_one_another_900", "drawing.dxf", [] { return mutuallyCrossingDiscs(30); }, 1, 0, ""},
    {"discs_over_one_another_2025", "drawing.dxf", [] { return mutuallyCrossingDiscs(45); }, 1, 0, ""},
    {"discs_over_one_another_10000", "drawing.dxf", [] { return mutuallyCrossingDiscs(100); }, 0, 0,
     "Drawing too large to import (outlines over one another, 259 \u00D7 259 mm: 10000 outlines of 5130000 points meet "
     "too often to resolve)"},
    // The lattices' rows and parts are what shapely reads from the same outline under the non-zero
    // rule: squares that meet only at corners are parts of their own.
    {"lattice_crossing_itself", "drawing.dxf", [] { return latticePolyline(65); }, 2048, 0, ""},
    {"lattice_crossing_itself_in_1024_uses", "drawing.svg", [] { return svgDoubledLattice(20, 10); }, 93184, 36864, ""},
    // One outline over a few points crossing itself thousands of times at them: its repair is
    // weighed before Clipper is asked and refused at once; it once held the import for minutes.
    {"outline_crossing_itself_at_shared_points_3000", "drawing.dxf", [] { return modCrossingPolyline(3000); }, 0, 0,
     "Drawing too large to import (outline crossing itself, 6 \u00D7 4 mm: 3000 points cross too often to resolve)"},
    {"outline_crossing_itself_at_shared_points_7999", "drawing.dxf", [] { return modCrossingPolyline(7999); }, 0, 0,
     "Drawing too large to import (outline crossing itself, 6 \u00D7 4 mm: 7999 points cross too often to resolve)"},
    // Many small groups, each cheap to repair, within a budget that grows with the drawing: they
    // were refused by one drawing-wide count.
    {"crossing_circle_pairs_10000", "drawing.dxf", [] { return crossingCirclePairs(10000); }, 10000, 0, ""},
    {"figure_eights_10000", "drawing.dxf", [] { return figureEights(10000); }, 20000, 0, ""},
    // Holes of one plate that all cross one another: one group, refused by what it would take.
    {"holes_over_one_another_10000", "drawing.dxf", [] { return mutuallyCrossingHoles(10000); }, 0, 0,
     "Drawing too large to import (outlines over one another, 49.9 \u00D7 49.9 mm: 10000 outlines of 2570000 points "
     "meet too often to resolve)"},
    // Uses that would draw a million open lines are refused before they are drawn.
    {"uses_drawing_a_million_open_lines", "drawing.svg", [] { return svgDoubledOpenLines(62, 14); }, 0, 0,
     "Drawing too large to import (use: 1015808 open subpaths; at most 1000000)"},
    // Right at the limits on inserted outlines and path elements.
    {"insert_array_at_the_outline_limit", "drawing.dxf", [] { return array(square(0, 0, 8), 447, 447, 10, 10); },
     447 * 447, 0, ""},
    {"insert_array_at_the_element_limit", "drawing.dxf", [] { return array(roundPolygon(400, 4), 99, 100, 10, 10); },
     99 * 100, 0, ""},
};

bool writeDrawing(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

class ImportBounds : public testing::TestWithParam<BoundsCase> {};

TEST_P(ImportBounds, importsOrRefusesWithinBounds)
{
    const BoundsCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(c.file));
    ASSERT_TRUE(writeDrawing(path, c.make()));

    QString reason;
    QList<ImportedPart> parts;
    double seconds = 0.0;
    {
        const auto memory = AddressSpaceLimit::above(kAddressSpaceAllowed);
        const CpuStopwatch cpu;
        parts = path.endsWith(QLatin1StringView(".svg")) ? importSvgFile(nullptr, path, &reason)
                                                          : importDxfFile(nullptr, path, &reason);
        seconds = cpu.elapsedSeconds();
    }
    int holes = 0;
    for (const ImportedPart &part : parts)
        holes += part.holeCount;
    EXPECT_EQ(reason.toStdString(), c.reason);
    EXPECT_EQ(parts.size(), c.rows);
    EXPECT_EQ(holes, c.holes);
    EXPECT_LT(seconds, kCpuSecondsAllowed * kCpuBudgetScale);
}

// The copies of one block that stand apart from everything else are read once: every copy's part
// holds the one outline the block gave, not an outline of its own.
TEST(ImportBoundsCopies, copiesOfOneBlockShareTheOutlineOfTheBlock)
{
    struct Case {
        const char *name;
        QByteArray drawing;
        qsizetype rows;
        qsizetype outlines; // told apart by the memory they are kept in
    };
    const Case cases[] = {
        {"array at the outline limit", array(square(0, 0, 8), 447, 447, 10, 10), 447 * 447, 1},
        {"array at the element limit", array(roundPolygon(400, 4), 99, 100, 10, 10), 99 * 100, 1},
        // Turned copies are read once per turn.
        {"two turns", drawing(insert("CELL", 0, 0, 50, 50, 10, 10) + "50\n90\n" + insert("CELL", 1000, 0, 50, 50, 10, 10),
                              block("CELL", square(0, 0, 8))),
         5000, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("drawing.dxf"));
        ASSERT_TRUE(writeDrawing(path, c.drawing));
        QString reason;
        const QList<ImportedPart> parts = importDxfFile(nullptr, path, &reason);
        ASSERT_EQ(parts.size(), c.rows) << reason.toStdString();
        QSet<const QPolygonF *> outlines;
        for (const ImportedPart &part : parts)
            outlines.insert(part.loops.constData());
        EXPECT_EQ(outlines.size(), c.outlines);
    }
}

// Every part of a drawing tells of the drawing's outlines that did not close; of thousands, it
// names a few and counts the others, so that neither the rows nor their notes grow with the
// square of the drawing.
TEST(ImportBoundsNotes, aPartNamesAFewOfTheOutlinesThatDidNotCloseAndCountsTheRest)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("frames.dxf"));
    ASSERT_TRUE(writeDrawing(path, openFramesBesideSquares(3000)));
    FileImportResult result;
    double seconds = 0.0;
    {
        const auto memory = AddressSpaceLimit::above(kAddressSpaceAllowed);
        const CpuStopwatch cpu;
        result = importOneFile(nullptr, path);
        seconds = cpu.elapsedSeconds();
    }
    ASSERT_EQ(result.fileParts.size(), 3000) << result.reason.toStdString();
    // Said of the drawing, once, and the same for every row.
    for (const ImportedPart &part : std::as_const(result.fileParts)) {
        ASSERT_EQ(part.fileNote, result.fileParts.first().fileNote);
        ASSERT_EQ(part.statusNote, QString());
    }
    const QString note = result.fileParts.first().fileNote;
    // The drawing names no unit; then five of the frames, as the first of them reads, placed from
    // the drawing's top-left corner, y down.
    EXPECT_TRUE(note.startsWith(QStringLiteral("No unit in the drawing \u2014 read as millimetres \u00B7 Outline not closed "
                                               "at ")))
        << note.left(300).toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral(", 0, 40 \u00D7 40 mm (ends 1 mm apart) \u2014 it and the 1 outline(s) "
                                             "inside it were left out \u00B7 ")))
        << note.left(300).toStdString();
    EXPECT_TRUE(note.endsWith(QStringLiteral(" \u00B7 2995 more outline(s) not closed were left out with the outlines "
                                             "inside them")))
        << note.right(300).toStdString();
    EXPECT_EQ(note.count(QStringLiteral("Outline not closed at")), 5);
    EXPECT_LT(seconds, kCpuSecondsAllowed * kCpuBudgetScale);
}

INSTANTIATE_TEST_SUITE_P(Drawings, ImportBounds, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<BoundsCase> &info) { return std::string(info.param.name); });

} // namespace
