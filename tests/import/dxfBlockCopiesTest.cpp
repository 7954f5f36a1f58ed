// Blocks placed by INSERT import as the same drawing with every INSERT exploded into plain
// entities (by ezdxf, tests/support/blockCopies.py): copies apart from everything, copies that
// touch or lie in a plate, turned, scaled, mirrored, nested, stacked and text-holding copies, and
// blocks with outlines that do not close or that cross.
#include "dxfImport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

class DxfBlockCopies : public testing::TestWithParam<const char *>
{
public:
    static void SetUpTestSuite()
    {
        s_folder = new QTemporaryDir;
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(ORBELANT_SOURCE_DIR "/tests/support/blockCopies.py"), s_folder->path()});
        if (!python.waitForFinished(120000) || python.exitCode() != 0)
            s_failure = python.readAllStandardError().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }

protected:
    static QList<ImportedPart> import(const QString &file, QString *reason)
    {
        return importDxfFile(nullptr, QDir(s_folder->path()).filePath(file), reason);
    }

    static inline QTemporaryDir *s_folder = nullptr;
    static inline std::string s_failure;
};

// Curves are flattened from where each reader starts them (a circle exploded by ezdxf starts at
// another angle than the block's circle turned), so outlines agree in what they enclose and
// where, to a ten-thousandth, not vertex for vertex.
bool near(double a, double b) { return std::abs(a - b) <= 1e-4 * std::max(1.0, std::abs(b)); }

// The area a loop encloses and its centroid: a loop mirrored or moved within its part has
// another centroid.
struct LoopFigures {
    double area = 0.0;
    QPointF centroid;
};

LoopFigures figures(const QPolygonF &loop)
{
    double twiceArea = 0.0, cx = 0.0, cy = 0.0;
    for (qsizetype i = 0; i < loop.size(); ++i) {
        const QPointF &a = loop[i], &b = loop[(i + 1) % loop.size()];
        const double cross = a.x() * b.y() - b.x() * a.y();
        twiceArea += cross;
        cx += (a.x() + b.x()) * cross;
        cy += (a.y() + b.y()) * cross;
    }
    if (twiceArea == 0.0)
        return {};
    return {std::abs(twiceArea) / 2.0, QPointF(cx / (3.0 * twiceArea), cy / (3.0 * twiceArea))};
}

bool sameOutlines(const ImportedPart &a, const ImportedPart &b)
{
    if (a.loops.size() != b.loops.size())
        return false;
    // The contour first, then the holes in any order.
    QList<bool> used(b.loops.size(), false);
    for (qsizetype k = 0; k < a.loops.size(); ++k) {
        const LoopFigures fa = figures(a.loops[k]);
        bool found = false;
        for (qsizetype m = k == 0 ? 0 : 1; m < (k == 0 ? 1 : b.loops.size()) && !found; ++m) {
            const LoopFigures fb = figures(b.loops[m]);
            found = !used[m] && near(fa.area, fb.area) && near(fa.centroid.x(), fb.centroid.x())
                    && near(fa.centroid.y(), fb.centroid.y());
            if (found)
                used[m] = true;
        }
        if (!found)
            return false;
    }
    return true;
}

// The same entries, in any order, as `same` tells two apart.
template<typename T, typename Same>
bool sameInAnyOrder(const QList<T> &a, const QList<T> &b, Same same)
{
    if (a.size() != b.size())
        return false;
    QList<bool> used(b.size(), false);
    for (const T &u : a) {
        bool found = false;
        for (qsizetype j = 0; j < b.size() && !found; ++j) {
            found = !used[j] && same(u, b[j]);
            if (found)
                used[j] = true;
        }
        if (!found)
            return false;
    }
    return true;
}

bool nearBox(const QRectF &a, const QRectF &b)
{
    return near(a.x(), b.x()) && near(a.y(), b.y()) && near(a.width(), b.width()) && near(a.height(), b.height());
}

// The same outlines that did not close, in any order.
bool sameUnclosed(const QList<UnclosedOutline> &a, const QList<UnclosedOutline> &b)
{
    return sameInAnyOrder(a, b, [](const UnclosedOutline &u, const UnclosedOutline &v) {
        return nearBox(u.box, v.box) && near(u.gap, v.gap) && u.loopsInside == v.loopsInside;
    });
}

// The same changes of the repair, where the copy put them, in any order.
bool sameRepairs(const QList<OutlineRepair> &a, const QList<OutlineRepair> &b)
{
    return sameInAnyOrder(a, b, [](const OutlineRepair &r, const OutlineRepair &s) {
        return r.kind == s.kind && r.count == s.count && nearBox(r.box, s.box);
    });
}

// Everything the library shows of a part and nests of it; the name is the file's.
bool samePart(const ImportedPart &a, const ImportedPart &b)
{
    return a.status == b.status && a.holeCount == b.holeCount && near(a.contourArea, b.contourArea)
           && near(a.holeArea, b.holeArea) && near(a.netArea, b.netArea) && near(a.contourCut, b.contourCut)
           && near(a.holeCut, b.holeCut) && near(a.bounds.width(), b.bounds.width())
           && near(a.bounds.height(), b.bounds.height()) && a.openPathsSkipped == b.openPathsSkipped
           && a.sliversSkipped == b.sliversSkipped && a.outlinesSimplified == b.outlinesSimplified
           && sameRepairs(a.repairs, b.repairs) && a.duplicatesLeftOut == b.duplicatesLeftOut
           && a.statusNote == b.statusNote && sameOutlines(a, b) && sameUnclosed(a.unclosedOutlines, b.unclosedOutlines);
}

TEST_P(DxfBlockCopies, importAsTheDrawingWithItsInsertsExploded)
{
    ASSERT_TRUE(s_failure.empty()) << s_failure;
    const QString name = QString::fromLatin1(GetParam());
    QString reason, explodedReason;
    const QList<ImportedPart> parts = import(name + QStringLiteral(".dxf"), &reason);
    const QList<ImportedPart> exploded = import(name + QStringLiteral("_exploded.dxf"), &explodedReason);
    ASSERT_FALSE(exploded.isEmpty()) << explodedReason.toStdString();
    EXPECT_EQ(reason.toStdString(), explodedReason.toStdString());
    ASSERT_EQ(parts.size(), exploded.size());

    // Part for part, in any order of parts of equal size; the largest contour comes first.
    QList<bool> matched(exploded.size(), false);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            EXPECT_LE(parts[i].contourArea, parts[i - 1].contourArea * (1.0 + 1e-9)) << "part " << i;
        }
        qsizetype found = -1;
        for (qsizetype j = 0; j < exploded.size() && found < 0; ++j) {
            if (!matched[j] && samePart(parts[i], exploded[j]))
                found = j;
        }
        ASSERT_GE(found, 0) << "part " << i << " (" << parts[i].contourArea << " mm², " << parts[i].holeCount
                            << " holes) is not in the exploded drawing";
        matched[found] = true;
    }
}

INSTANTIATE_TEST_SUITE_P(Drawings, DxfBlockCopies,
                         testing::Values("apart_array", "touching_array", "copies_in_a_plate",
                                         "turned_scaled_mirrored", "nested_blocks", "text_in_a_block",
                                         "open_outline_in_a_block", "stacked_copies", "crossing_outline",
                                         "base_point_and_neighbours", "two_blocks_alike"),
                         [](const testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

} // namespace
