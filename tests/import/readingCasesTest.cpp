// Real drawings' traps, one small drawing each (tests/support/readingCases.py): outlines with
// hairline gaps, panels sharing cutting lines with closed outlines, lines meeting as common lines
// do (crossing, four to a point, an edge of another path, notches of open lines, a slot across a
// stray closing line), a block per edge, open cuts inside and beside parts, texts, drawings that
// name no unit or size, symbols placed by uses, a block used before its definition. Every drawing
// goes through the parts library's per-file import; its rows must be the parts an independent
// reading finds (ezdxf's paths, shapely's faces), and every outline, line or text that is not cut
// as drawn must be said on the rows.
#include "nestingControllerFixture.h"
#include "partImportController.h"
#include "partMeasures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QString statusName(int status)
{
    return status == PartLoaded ? QStringLiteral("loaded")
                                : status == PartIssues ? QStringLiteral("issues") : QStringLiteral("failed");
}

struct ReadingCase {
    QString file;
    const char *status;       // of every row
    QStringList notes;        // what every row's note says, besides what the reading's counts call for
    bool textRows = false;    // the drawing's texts are rows of their own beside the reading's parts
};

const QString kNoUnit = QStringLiteral("No unit in the drawing \u2014 read as millimetres");
const QString kNoSize = QStringLiteral("No size in the drawing \u2014 read as millimetres");

QList<ReadingCase> readingCases()
{
    const QString plateNotClosed =
        QStringLiteral("Outline not closed at 0, 0, 100 \u00D7 50 mm (ends 0.1 mm apart) \u2014 it and the 1 "
                       "outline(s) inside it were left out");
    QList<ReadingCase> cases;
    // Hairline gaps up to the joining distance close the plate around its hole; wider ones leave
    // it open, said on the row, and the hole is no part of its own.
    for (const char *gap : {"0", "0.005", "0.01", "0.02", "0.05"}) {
        for (const char *suffix : {".dxf", ".svg"})
            cases.append({QStringLiteral("plate_gap_%1%2").arg(QLatin1String(gap), QLatin1String(suffix)), "loaded", {}});
    }
    cases.append({QStringLiteral("plate_gap_0.1.dxf"), "failed", {plateNotClosed}});
    cases.append({QStringLiteral("plate_gap_0.1.svg"), "failed", {plateNotClosed}});
    cases.append({QStringLiteral("front_panel.dxf"), "loaded", {}});
    cases.append({QStringLiteral("baffle.dxf"), "loaded", {}});
    cases.append({QStringLiteral("common_line_panels.dxf"), "loaded", {}});
    cases.append({QStringLiteral("block_per_edge.dxf"), "loaded", {}});
    cases.append({QStringLiteral("hinge_panel.dxf"), "issues", {}});
    cases.append({QStringLiteral("near_closed_squares.dxf"), "issues", {}});
    cases.append({QStringLiteral("no_unit.dxf"), "loaded", {kNoUnit}});
    cases.append({QStringLiteral("two_text_lines.dxf"), "loaded", {}, true});
    cases.append({QStringLiteral("viewbox_only.svg"), "loaded", {kNoSize}});
    cases.append({QStringLiteral("symbol_use.svg"), "loaded", {}});
    cases.append({QStringLiteral("block_before_definition.dxf"), "failed",
                  {QStringLiteral("Block \"PLATE\" is inserted before it is defined")}});
    // Cut lines that meet as common lines do, as drawn and turned (some also mirrored): every face
    // they enclose is a part, whichever path an edge belongs to and however the lines meet; a slot
    // across a stray closing line is cut whole; holes poking out of one another by a hair or
    // touching along part of an edge are one opening, turned or not.
    for (const char *name : {"plus_lines", "plus_pieces", "x_diagonals", "grid_5x3", "square_open_u",
                             "triangle_on_diagonal", "three_panels", "u_notch", "corner_notch", "stray_diagonal",
                             "poking_disc", "poking_rectangle", "three_holes"}) {
        QStringList variants{QString()};
        if (QLatin1String(name) != QLatin1String("three_holes"))
            variants.append(QStringLiteral("_turned"));
        if (QLatin1String(name) == QLatin1String("u_notch") || QLatin1String(name) == QLatin1String("three_panels"))
            variants.append(QStringLiteral("_mirrored"));
        const QStringList notes = QLatin1String(name).startsWith(QLatin1String("poking"))
                                          || QLatin1String(name) == QLatin1String("three_holes")
                                      ? QStringList{QStringLiteral(" cut as one opening")}
                                      : QStringList{};
        for (const QString &variant : variants) {
            for (const char *suffix : {".dxf", ".svg"})
                cases.append({QLatin1String(name) + variant + QLatin1String(suffix), "loaded", notes});
        }
    }
    return cases;
}

// The notes the reading's counts call for on one row: the outlines of the drawing that did not
// close, the open lines inside the row's part and those outside every part, the texts cut.
QStringList countedNotes(const QJsonObject &reading, int openLinesInside)
{
    QStringList notes;
    const int unclosed = reading.value("unclosed").toInt();
    if (unclosed > 0)
        notes.append(QStringLiteral("Outline not closed at "));
    if (unclosed > 5)
        notes.append(QStringLiteral("%1 more outline(s) not closed").arg(unclosed - 5));
    if (openLinesInside > 0)
        notes.append(QStringLiteral("%1 open cut line(s) inside this part are not cut").arg(openLinesInside));
    if (const int outside = reading.value("openLinesOutside").toInt(); outside > 0)
        notes.append(QStringLiteral("%1 open cut line(s) outside the parts are not cut").arg(outside));
    if (const int texts = reading.value("texts").toInt(); texts > 0)
        notes.append(QStringLiteral("%1 text(s) cut as outlines").arg(texts));
    return notes;
}

void expectNear(double got, double want, const std::string &what)
{
    EXPECT_NEAR(got, want, 1e-3 * std::max(want, 1.0)) << what;
}

class ReadingCases : public NestingControllerTest
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = new QTemporaryDir;
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(ORBELANT_SOURCE_DIR "/tests/support/readingCases.py"), s_folder->path()});
        if (!python.waitForFinished(120000) || python.exitCode() != 0)
            s_failure = python.readAllStandardError().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }

    static QJsonObject readings()
    {
        QFile json(QDir(s_folder->path()).filePath(QStringLiteral("expected.json")));
        EXPECT_TRUE(json.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(json.readAll()).object();
    }

    static inline QTemporaryDir *s_folder = nullptr;
    static inline std::string s_failure;
};

// One drawing's rows against the independent reading `all` holds of it.
void expectRowsOfReading(const ReadingCase &c, const QString &folder, const QJsonObject &all)
{
    const QString &file = c.file;
    const FileImportResult result = importOneFile(nullptr, QDir(folder).filePath(file));
    QList<ImportedPart> rows = result.fileParts;
    ASSERT_FALSE(rows.isEmpty());
    for (const ImportedPart &row : rows)
        EXPECT_EQ(statusName(row.status), QLatin1String(c.status)) << row.statusNote.toStdString();
    if (QLatin1String(c.status) == QLatin1String("failed")) {
        ASSERT_EQ(rows.size(), 1);
        for (const QString &note : c.notes)
            EXPECT_TRUE(rows[0].statusNote.contains(note)) << rows[0].statusNote.toStdString();
        if (all.contains(file)) {
            EXPECT_TRUE(all.value(file).toObject().value("parts").toArray().isEmpty());
        }
        return;
    }
    const QJsonObject reading = all.value(file).toObject();
    ASSERT_FALSE(reading.isEmpty()) << "no reading of " << file.toStdString();
    // Rows and parts in one order: by net area, largest first, then by width (panels of one area).
    auto byArea = [](double areaA, double widthA, double areaB, double widthB) {
        const qint64 a = qRound64(areaA * 10.0), b = qRound64(areaB * 10.0);
        return a != b ? a > b : qRound64(widthA * 10.0) > qRound64(widthB * 10.0);
    };
    QJsonArray parts;
    {
        QList<QJsonObject> listed;
        for (const QJsonValue &part : reading.value("parts").toArray())
            listed.append(part.toObject());
        std::stable_sort(listed.begin(), listed.end(), [&](const QJsonObject &a, const QJsonObject &b) {
            return byArea(a.value("netArea").toDouble(), a.value("width").toDouble(), b.value("netArea").toDouble(),
                          b.value("width").toDouble());
        });
        for (const QJsonObject &part : std::as_const(listed))
            parts.append(part);
    }
    std::stable_sort(rows.begin(), rows.end(), [&](const ImportedPart &a, const ImportedPart &b) {
        return byArea(a.netArea, a.bounds.width(), b.netArea, b.bounds.width());
    });
    if (c.textRows) {
        // The letters are rows of their own, and each says the texts were cut.
        EXPECT_GT(rows.size(), parts.size());
        for (const ImportedPart &row : rows)
            EXPECT_TRUE(noteWithDrawingNote(row).contains(countedNotes(reading, 0).value(0)))
                << noteWithDrawingNote(row).toStdString();
    } else {
        ASSERT_EQ(rows.size(), parts.size());
    }
    for (qsizetype i = 0; i < std::min(rows.size(), parts.size()); ++i) {
        const ImportedPart &row = rows[i];
        const QJsonObject want = parts[i].toObject();
        const std::string part = "part " + std::to_string(i);
        EXPECT_EQ(row.holeCount, want.value("holes").toInt()) << part;
        expectNear(row.netArea, want.value("netArea").toDouble(), part + " net area");
        expectNear(row.bounds.width(), want.value("width").toDouble(), part + " width");
        expectNear(row.bounds.height(), want.value("height").toDouble(), part + " height");
        const QStringList notes = c.notes + countedNotes(reading, want.value("openLines").toInt());
        // What the part says and what its drawing says, together.
        const QString said = noteWithDrawingNote(row);
        for (const QString &note : notes)
            EXPECT_TRUE(said.contains(note)) << part << ": " << said.toStdString() << "\n  lacks: " << note.toStdString();
        if (notes.isEmpty()) {
            EXPECT_EQ(said, QString()) << part;
        }
    }
}

TEST_F(ReadingCases, rowsHoldThePartsTheDrawingHoldsAndSayWhatIsNotCut)
{
    ASSERT_TRUE(s_failure.empty()) << s_failure;
    const QJsonObject all = readings();
    for (const ReadingCase &c : readingCases()) {
        SCOPED_TRACE(c.file.toStdString());
        expectRowsOfReading(c, s_folder->path(), all);
    }
}

// The controller's own imports read a drawing with the library's reader: the same parts with
// the same holes, areas and notes, a row's issues a warning; a drawing the library refuses adds
// nothing.
TEST_F(ReadingCases, controllerImportsGiveThePartsTheLibraryGives)
{
    ASSERT_TRUE(s_failure.empty()) << s_failure;
    for (const ReadingCase &c : readingCases()) {
        SCOPED_TRACE(c.file.toStdString());
        const QString path = QDir(s_folder->path()).filePath(c.file);
        const FileImportResult library = importOneFile(nullptr, path);
        const qsizetype before = controller->partEntries().size();
        const int added = c.file.endsWith(QLatin1String(".svg")) ? controller->importSvg(path)
                                                                 : controller->importDxf(path);
        if (library.failed) {
            EXPECT_EQ(added, 0);
            continue;
        }
        ASSERT_EQ(added, library.fileParts.size());
        for (qsizetype i = 0; i < added; ++i) {
            const ImportedPart &row = library.fileParts[i];
            const NestingPartEntry &entry = controller->partEntries()[before + i];
            ImportedPart measured;
            measured.loops = entry.polygons;
            computePartMeasures(measured);
            EXPECT_EQ(measured.holeCount, row.holeCount) << "part " << i;
            expectNear(measured.netArea, row.netArea, "part " + std::to_string(i) + " net area");
            EXPECT_EQ(entry.statusNote.toStdString(), noteWithDrawingNote(row).toStdString()) << "part " << i;
            EXPECT_EQ(entry.warning, row.status == PartIssues) << "part " << i;
        }
    }
}

// Every place a row names is where the part shows it, whatever the note: a cut-out drawn over the
// lower edge of a 100 mm plate (y up in the drawing) is named from the part's top-left corner,
// y down, as the row's picture shows the notch.
TEST(ReadingPlaces, aRepairIsNamedWhereThePartShowsIt)
{
    const FileImportResult result = importOneFile(
        nullptr, QStringLiteral(ORBELANT_TEST_DATA_DIR "/outlineRules/cut_out_over_straight_edge.dxf"));
    ASSERT_EQ(result.fileParts.size(), 1);
    const QString note = result.fileParts[0].statusNote;
    EXPECT_TRUE(note.contains(QStringLiteral(" at 40, 80.1, 20 \u00D7 20 mm "))) << note.toStdString();
}

} // namespace
