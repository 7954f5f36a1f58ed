// Drawings written the way CAD programs write them (tests/data/import/makeCases.py): each must keep
// every part, hole and area that its shapes' dimensions give.
#include "dxfImport.h"

#include "importedPartFigures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Reads and parses cases.json anew on each call. If the file cannot be opened, the EXPECT records
// a failure but the function goes on and returns an empty object, so a lookup by drawing name then
// yields an empty array.
QJsonObject cases()
{
    QFile json(QStringLiteral(ORBELANT_TEST_DATA_DIR "/import/cases.json"));
    EXPECT_TRUE(json.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(json.readAll()).object();
}

class DxfImportCase : public testing::TestWithParam<const char *> {};

TEST_P(DxfImportCase, keepsEveryPartHoleAndArea)
{
    const QString file = QString::fromLatin1(GetParam());
    const QJsonArray want = cases().value(file).toArray();
    // Stops on a drawing without an entry, which would otherwise be compared with an empty list.
    ASSERT_FALSE(want.isEmpty()) << "no expected values for " << GetParam();
    QString reason;
    const QList<ImportedPart> parts =
        importDxfFile(nullptr, QStringLiteral(ORBELANT_TEST_DATA_DIR "/import/") + file, &reason);
    // A count mismatch ends the test here and prints the importer's reason, so the pairing below
    // works on lists of equal length.
    ASSERT_EQ(parts.size(), want.size()) << reason.toStdString();
    const PairedParts paired = pairedByNetArea(parts, want);
    for (qsizetype i = 0; i < paired.parts.size(); ++i) {
        const ImportedPart &p = paired.parts[i];
        const QJsonObject &w = paired.wanted[i];
        // The index counts positions in the paired lists, which need not be the importer's own
        // order.
        const std::string where = std::string(GetParam()) + " part " + std::to_string(i);
        EXPECT_EQ(p.holeCount, w.value("holes").toInt()) << where;
        expectWithin(p.netArea, w.value("netArea").toDouble(), where + " net area");
        expectWithin(p.contourCut, w.value("contourCut").toDouble(), where + " contour cut");
        expectWithin(p.holeCut, w.value("holeCut").toDouble(), where + " hole cut");
    }
}

// A new drawing needs its name here to be imported by the test above, as well as an entry in
// cases.json.
INSTANTIATE_TEST_SUITE_P(Drawings, DxfImportCase,
                         testing::Values("periodic_spline.dxf", "fit_spline.dxf", "chain_gap.dxf",
                                         "dimensioned_plate.dxf", "duplicate_outline.dxf", "hatched_plate.dxf",
                                         "ring_island.dxf"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             std::string name = info.param;
                             // GoogleTest accepts only letters and digits in such names:
                             // "ring_island.dxf" becomes "ringisland".
                             name = name.substr(0, name.find('.'));
                             name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
                             return name;
                         });

TEST(DxfImportCase, everyDrawingHasACase)
{
    const QStringList files = QDir(QStringLiteral(ORBELANT_TEST_DATA_DIR "/import"))
                                  .entryList({QStringLiteral("*.dxf")}, QDir::Files);
    // Equal counts together with an entry for each file also rule out entries that have no
    // drawing.
    EXPECT_EQ(files.size(), cases().size());
    for (const QString &f : files)
        EXPECT_TRUE(cases().contains(f)) << f.toStdString();
}

} // namespace
