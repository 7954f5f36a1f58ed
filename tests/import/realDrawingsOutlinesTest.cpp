// Outlines the way real drawings draw them (tests/data/outlines/makeOutlines.py): burn curls,
// shapes drawn over each other, shared cutting lines, outlines that do not close, windows and
// frames; and one small drawing per rule of the outline repair (tests/data/outlineRules/
// makeOutlineRules.py): holes that cross, loops over a part's edge, parts drawn over each other,
// outlines drawn twice. Each must import to the parts, sizes, holes and net areas that shapely
// reads from the shapes of the drawing, every part one outline and its holes; whole drawings
// must then nest with every part placed.
#include "nestingRefinement.h"
#include "partImportController.h"
#include "regressionMode.h"
#include "importedPartFigures.h"
#include "regressionProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QString kOutlines = QStringLiteral(ORBELANT_TEST_DATA_DIR "/outlines/");
const QString kRules = QStringLiteral(ORBELANT_TEST_DATA_DIR "/outlineRules/");

QJsonObject readJson(const QString &path)
{
    QFile json(path);
    EXPECT_TRUE(json.open(QIODevice::ReadOnly)) << path.toStdString();
    return QJsonDocument::fromJson(json.readAll()).object();
}

// The parts against shapely's polygons, both largest net area first.
void expectParts(const QList<ImportedPart> &parts, const QJsonArray &want,
                 const std::string &where)
{
    ASSERT_EQ(parts.size(), want.size()) << where;
    const PairedParts paired = pairedByNetArea(parts, want);
    for (qsizetype i = 0; i < paired.parts.size(); ++i) {
        const ImportedPart &p = paired.parts[i];
        const QJsonObject &w = paired.wanted[i];
        const std::string part = where + " part " + std::to_string(i);
        EXPECT_EQ(p.holeCount, w.value("holes").toInt()) << part;
        expectWithin(p.netArea, w.value("netArea").toDouble(), part + " net area");
        expectWithin(p.bounds.width(), w.value("width").toDouble(), part + " width");
        expectWithin(p.bounds.height(), w.value("height").toDouble(), part + " height");
        // What the row shows is what the nest gets: the outline and its holes, nothing else.
        EXPECT_EQ(p.loops.size(), 1 + p.holeCount) << part;
        // Every outline is one the layout check takes: a part it refused would be placed and
        // then taken out again.
        for (qsizetype k = 0; k < p.loops.size(); ++k) {
            EXPECT_TRUE(NestingRefinement::validatePlacementList({{p.loops[k], {}, QStringLiteral("loop"), {}, 0}},
                                                                QSizeF(1e5, 1e5), 0.0, {}))
                << part << " loop " << k;
        }
    }
}

QString statusName(int status)
{
    return status == PartLoaded ? QStringLiteral("loaded")
                                : status == PartIssues ? QStringLiteral("issues") : QStringLiteral("failed");
}

// The file of `folder` against its entry in the folder's cases.json.
void expectCase(const QString &folder, const char *name)
{
    const QString file = QString::fromLatin1(name);
    const QJsonObject want = readJson(folder + QStringLiteral("cases.json")).value(file).toObject();
    ASSERT_FALSE(want.isEmpty()) << "no expected values for " << name;
    const FileImportResult result = importOneFile(nullptr, folder + file);
    const QString status = want.value("status").toString();
    const QString note = want.value("note").toString();
    if (status == QLatin1String("failed")) {
        EXPECT_TRUE(result.failed);
        EXPECT_TRUE(result.reason.contains(note)) << result.reason.toStdString();
        return;
    }
    ASSERT_FALSE(result.failed) << result.reason.toStdString();
    expectParts(result.fileParts, want.value("parts").toArray(), name);
    for (const ImportedPart &part : result.fileParts) {
        if (!status.isEmpty()) {
            EXPECT_EQ(statusName(part.status), status) << part.statusNote.toStdString();
        }
        // The note may be the part's own or its drawing's.
        EXPECT_TRUE(noteWithDrawingNote(part).contains(note)) << noteWithDrawingNote(part).toStdString();
    }
}

// The file's name without its suffix, or with it where two files differ only by it.
std::string caseName(const testing::TestParamInfo<const char *> &info)
{
    std::string name = info.param;
    name = name.substr(0, name.find('.'));
    name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
    return name;
}

std::string fileCaseName(const testing::TestParamInfo<const char *> &info)
{
    std::string name = info.param;
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == '_' || c == '.'; }), name.end());
    return name;
}

void expectEveryDrawingHasACase(const QString &folder)
{
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.dxf"), QStringLiteral("*.svg")}, QDir::Files);
    const QJsonObject cases = readJson(folder + QStringLiteral("cases.json"));
    EXPECT_EQ(files.size(), cases.size());
    for (const QString &f : files)
        EXPECT_TRUE(cases.contains(f)) << f.toStdString();
}

class OutlineCase : public testing::TestWithParam<const char *> {};

TEST_P(OutlineCase, importsThePartsTheDrawingHolds)
{
    expectCase(kOutlines, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Drawings, OutlineCase,
                         testing::Values("curl_plate.dxf", "crossing_discs.dxf", "bow_tie.dxf",
                                         "touching_letters.svg", "shared_edge_panels.dxf", "open_panel.dxf",
                                         "open_panel_alone.dxf", "bezel.dxf", "disc_square_hole.dxf",
                                         "inscribed_square.dxf", "thin_frame.dxf", "duplicate_copy.dxf"),
                         caseName);

TEST(OutlineCase, everyDrawingHasACase)
{
    expectEveryDrawingHasACase(kOutlines);
}

// One row per rule of the repair: what a meeting of two outlines makes is decided by the area
// they share, however their crossing falls on their vertices.
class OutlineRule : public testing::TestWithParam<const char *> {};

TEST_P(OutlineRule, importsThePartsTheRuleMakes)
{
    expectCase(kRules, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Rules, OutlineRule,
    testing::Values(
        // Holes that cross or touch are one opening.
        "holes_two_circles.dxf", "holes_two_circles.svg", "holes_one_path.svg", "slot_rectangle_and_circles.dxf",
        "keyhole.dxf", "slot_crossed_by_circle.dxf", "touching_square_holes.dxf", "many_crossing_hole_pairs.dxf",
        // Outlines joined keep the holes inside them, also one lying mostly over the other outline.
        "hole_in_overlap.dxf", "hole_over_the_plate_beside.dxf",
        // More than half inside: a notch; at most half: a lug, or one part.
        "cut_out_over_straight_edge.dxf", "cut_out_over_round_rim.dxf", "disc_on_edge.dxf", "disc_on_corner.dxf",
        "rectangle_across_a_mouth.dxf",
        "rectangles_on_one_baseline.dxf", "block_copies_closer_than_their_width.dxf",
        "parts_overlapping_0.5mm.dxf", "parts_overlapping_0.05mm.dxf",
        // Overlapping by less than a kerf: they touch, apart, each row saying where.
        "parts_overlapping_0.2mm.dxf",
        // Regions that touch at a point or along an edge share no area: separate parts.
        "squares_touching_at_corners.dxf", "outlines_touching_apart.dxf",
        // One outline drawn twice is cut once; a letter traced out and back keeps its counter.
        "stroke_to_path_ring.svg", "spline_out_and_back.dxf", "spline_traced_twice.dxf",
        // A window near the rim is a hole, not a frame inscribed in the part.
        "window_near_the_rim.dxf"),
    fileCaseName);

TEST(OutlineRule, everyDrawingHasACase)
{
    expectEveryDrawingHasACase(kRules);
}

// A curled outline is repaired, and says so; a clean one is not. Places are named as the part is
// shown: from the top-left corner of the drawing, y down.
TEST(OutlineCase, aRepairedPartSaysSo)
{
    const FileImportResult curled = importOneFile(nullptr, kOutlines + QStringLiteral("curl_plate.dxf"));
    ASSERT_EQ(curled.fileParts.size(), 1);
    EXPECT_EQ(curled.fileParts[0].status, PartLoaded);
    EXPECT_EQ(curled.fileParts[0].statusNote,
              QStringLiteral("Outline crossing itself at 0, 0, 100 \u00D7 100 mm cut as the region it encloses"));
    const FileImportResult discs = importOneFile(nullptr, kOutlines + QStringLiteral("crossing_discs.dxf"));
    ASSERT_EQ(discs.fileParts.size(), 1);
    EXPECT_EQ(discs.fileParts[0].status, PartIssues);
    EXPECT_EQ(discs.fileParts[0].statusNote,
              QStringLiteral("2 outlines that overlapped at 0, 0, 100 \u00D7 60 mm joined into one part"));
    const FileImportResult clean = importOneFile(nullptr, kOutlines + QStringLiteral("bezel.dxf"));
    ASSERT_EQ(clean.fileParts.size(), 1);
    EXPECT_EQ(clean.fileParts[0].statusNote, QString());
}

// One drawing nested by the program's regression mode: every part of it placed once, and the
// run's layout check never had to take a part out again (what used to cost minutes).
void expectNests(const QString &source, const QJsonArray &want)
{
    ASSERT_FALSE(want.isEmpty());
    const QString file = QFileInfo(source).fileName();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString folder = home.filePath(QStringLiteral("drawings"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(source, folder + QLatin1Char('/') + file));

    const FileImportResult imported = importOneFile(nullptr, folder + QLatin1Char('/') + file);
    ASSERT_FALSE(imported.failed) << imported.reason.toStdString();
    expectParts(imported.fileParts, want, file.toStdString());

    const ProgramRun run = runProgram(home, {QStringLiteral("--regression-dxf"), folder});
    ASSERT_EQ(run.exitCode, RegressionSheetsPlaced) << run.errorLines.join('\n').toStdString();
    EXPECT_TRUE(run.errorLines.filter(QStringLiteral("Known-good layout")).isEmpty())
        << run.errorLines.join('\n').toStdString();
    EXPECT_TRUE(run.errorLines.filter(QStringLiteral("layout invariant failed")).isEmpty())
        << run.errorLines.join('\n').toStdString();
    EXPECT_TRUE(run.errorLines.filter(QStringLiteral("was dropped")).isEmpty())
        << run.errorLines.join('\n').toStdString();
    int placed = 0;
    const QJsonObject summary = QJsonDocument::fromJson(run.out).object();
    for (const QJsonValue &sheet : summary.value(QStringLiteral("sheets")).toArray())
        placed += sheet.toObject().value(QStringLiteral("parts")).toInt();
    EXPECT_EQ(placed, want.size());
}

void expectWholeDrawingNests(const QString &file)
{
    expectNests(kOutlines + QStringLiteral("nest/") + file,
                readJson(kOutlines + QStringLiteral("nest/parts.json")).value(file).toArray());
}

TEST(OutlineNest, boxGeneratorPanelsWithBurnCurlsAllPlace)
{
    expectWholeDrawingNests(QStringLiteral("box_panels.dxf"));
}

TEST(OutlineNest, gearsDrawnAsOverlappingDiscsAllPlace)
{
    expectWholeDrawingNests(QStringLiteral("gears.dxf"));
}

// Outlines the nest once dropped though the import kept them: a cut line converted to its two
// edges, letters written as splines traced out and back.
TEST(OutlineNest, outlinesDrawnTwiceAndLettersTracedOutAndBackPlace)
{
    const QJsonObject cases = readJson(kRules + QStringLiteral("cases.json"));
    for (const char *file : {"stroke_to_path_ring.svg", "spline_out_and_back.dxf", "spline_traced_twice.dxf"}) {
        SCOPED_TRACE(file);
        expectNests(kRules + QString::fromLatin1(file), cases.value(QString::fromLatin1(file)).toObject().value("parts").toArray());
    }
}

} // namespace
