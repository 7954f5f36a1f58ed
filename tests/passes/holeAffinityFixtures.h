// Hand-built layouts for the hole-affinity tests: frames with a square hole, square tabs and
// plates, on worker sheets whose source lists hold each group's outlines as the worker keeps them.
#pragma once

#include "nestTypes.h"
#include "polygonNesting.h"

#include "sheetEngineFakes.h"

#include <QList>
#include <QPolygonF>
#include <QRectF>

// A square frame of `side` at (x, y) with a centred square hole of `hole`.
inline PlacedGroup frameAt(double x, double y, int id, double side = 300, double hole = 200)
{
    const double rim = (side - hole) / 2.0;
    return {rectRing(x, y, side, side), {rectRing(x + rim, y + rim, hole, hole)}, "Frame", id};
}

inline PlacedGroup tabAt(double x, double y, int id, double side = 90)
{
    return {rectRing(x, y, side, side), {}, "Tab", id};
}

inline PlacedGroup plateAt(double x, double y, int id, double w, double h)
{
    return {rectRing(x, y, w, h), {}, "Plate", id};
}

// Sheet 1: ten 300 x 300 frames with 200 x 200 holes in two rows; sheet 2: ten 90 x 90 tabs.
// Ids 0-9 are the frames, 10-19 the tabs.
inline QList<SheetNestResult> framesAndTabs()
{
    QList<PlacedGroup> frames;
    QList<PlacedGroup> tabs;
    for (int i = 0; i < 10; ++i) {
        frames.append(frameAt(310.0 * (i % 5), 310.0 * (i / 5), i));
        tabs.append(tabAt(100.0 * i, 0, 10 + i));
    }
    return {workerSheet("Sheet", 1600, 700, frames), workerSheet("Sheet (#2)", 1600, 700, tabs)};
}

inline QList<PolygonNesting::PolygonGroup> engineGroupsOf(const SheetNestResult &sheet)
{
    QList<PolygonNesting::PolygonGroup> groups;
    for (const PlacedGroup &g : sheet.groups)
        groups.append({g.contour, g.holes, g.name, {}, g.sourceItemId});
    return groups;
}

// Field by field, the drawing and source lists included.
inline bool sameSheets(const QList<SheetNestResult> &a, const QList<SheetNestResult> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype s = 0; s < a.size(); ++s) {
        const SheetNestResult &x = a[s];
        const SheetNestResult &y = b[s];
        if (x.name != y.name || x.width != y.width || x.height != y.height
            || x.groups.size() != y.groups.size() || x.flatPolygons != y.flatPolygons
            || x.flatNames != y.flatNames || x.placedCopies != y.placedCopies
            || x.sourcePolygons != y.sourcePolygons || x.sourceNames != y.sourceNames
            || x.sourceIds != y.sourceIds)
            return false;
        for (qsizetype g = 0; g < x.groups.size(); ++g) {
            const PlacedGroup &p = x.groups[g];
            const PlacedGroup &q = y.groups[g];
            if (p.contour != q.contour || p.holes != q.holes || p.name != q.name
                || p.sourceItemId != q.sourceItemId)
                return false;
        }
    }
    return true;
}
