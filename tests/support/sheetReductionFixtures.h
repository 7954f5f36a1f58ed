// Hand-built multi-sheet layouts for the post-optimisation passes, and an independent check that
// a layout holds every copy exactly once, inside its sheet and with the spacing kept.
#pragma once

#include "exactGeometry.h"
#include "nestTypes.h"

#include <QRectF>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace SheetFixtures {

inline QPolygonF box(double x, double y, double w, double h)
{
    return QPolygonF({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)});
}

// One part copy: a w x h plate with optional rectangular holes (relative to its corner), lying
// with its corner at `at` on the sheet.
struct Copy {
    int id = 0;
    QPointF at;
    double w = 0.0;
    double h = 0.0;
    QList<QRectF> holes;
    QString name = QStringLiteral("Part");
};

// A worker sheet: the copies placed where they say, with their source outlines at the origin.
inline SheetNestResult sheetOf(const QString &name, double width, double height,
                               const QList<Copy> &copies)
{
    SheetNestResult sheet;
    sheet.name = name;
    sheet.width = width;
    sheet.height = height;
    for (const Copy &c : copies) {
        PlacedGroup g;
        g.name = c.name;
        g.sourceItemId = c.id;
        g.contour = box(c.at.x(), c.at.y(), c.w, c.h);
        sheet.sourcePolygons.append(box(0, 0, c.w, c.h));
        sheet.sourceNames.append(c.name);
        sheet.sourceIds.append(c.id);
        for (const QRectF &hole : c.holes) {
            g.holes.append(box(c.at.x() + hole.x(), c.at.y() + hole.y(), hole.width(),
                               hole.height()));
            sheet.sourcePolygons.append(box(hole.x(), hole.y(), hole.width(), hole.height()));
            sheet.sourceNames.append(c.name);
            sheet.sourceIds.append(c.id);
        }
        sheet.groups.append(g);
    }
    rebuildFlatLists(sheet);
    return sheet;
}

// Squares of `side` with the given ids in rows from the top-left corner, half the spacing in
// from the edges and the spacing apart.
inline QList<Copy> squareRows(const QList<int> &ids, double side, double spacing, double width)
{
    QList<Copy> copies;
    double x = spacing / 2;
    double y = spacing / 2;
    for (int id : ids) {
        if (x + side > width - spacing / 2 + 1e-9) {
            x = spacing / 2;
            y += side + spacing;
        }
        copies.append({id, QPointF(x, y), side, side, {}, QStringLiteral("Square")});
        x += side + spacing;
    }
    return copies;
}

inline QList<int> idRange(int first, int count)
{
    QList<int> ids;
    for (int i = 0; i < count; ++i)
        ids.append(first + i);
    return ids;
}

inline QSet<int> idSet(int first, int count)
{
    const QList<int> ids = idRange(first, count);
    return QSet<int>(ids.cbegin(), ids.cend());
}

// Every id of `expected` on exactly one sheet, as one group whose id is among that sheet's
// source ids and no other; drawing lists rebuilt; every sheet passes the exact layout check.
inline void expectEveryCopyOnce(const QList<SheetNestResult> &sheets, const QSet<int> &expected,
                                double spacing)
{
    QSet<int> seen;
    for (const SheetNestResult &sheet : sheets) {
        QSet<int> groupIds;
        QList<ExactCheck::Group> parts;
        int outlines = 0;
        for (const PlacedGroup &g : sheet.groups) {
            EXPECT_GE(g.sourceItemId, 0) << qPrintable(sheet.name);
            EXPECT_FALSE(seen.contains(g.sourceItemId)) << "copy " << g.sourceItemId << " twice";
            seen.insert(g.sourceItemId);
            groupIds.insert(g.sourceItemId);
            parts.append({g.contour, g.holes, g.name, {}, g.sourceItemId});
            outlines += 1 + int(g.holes.size());
        }
        EXPECT_EQ(groupIds, QSet<int>(sheet.sourceIds.cbegin(), sheet.sourceIds.cend()))
            << qPrintable(sheet.name);
        EXPECT_EQ(sheet.sourcePolygons.size(), sheet.sourceIds.size());
        EXPECT_EQ(sheet.sourceNames.size(), sheet.sourceIds.size());
        EXPECT_EQ(sheet.placedCopies, sheet.groups.size());
        EXPECT_EQ(sheet.flatPolygons.size(), outlines);
        EXPECT_EQ(ExactCheck::layoutProblems(parts, sheet.width, sheet.height, spacing),
                  QStringList())
            << qPrintable(sheet.name);
    }
    EXPECT_EQ(seen, expected);
}

inline QSet<int> idsOf(const QList<SheetNestResult> &sheets)
{
    QSet<int> ids;
    for (const SheetNestResult &sheet : sheets) {
        for (const PlacedGroup &g : sheet.groups)
            ids.insert(g.sourceItemId);
    }
    return ids;
}

} // namespace SheetFixtures
