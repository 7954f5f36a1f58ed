// Helpers of the shared nest result records.
#include "nestTypes.h"

#include <mutex>

// Small operations on finished nest results: drawing a placed group, deriving a sheet's flat lists
// from its groups, thinning results for handing on, and making the types known to Qt's meta-type
// system.
QPainterPath groupPath(const PlacedGroup &group)
{
    QPainterPath path;
    // Odd-even filling leaves holes empty whichever way their outlines run.
    path.setFillRule(Qt::OddEvenFill);
    path.addPolygon(group.contour);
    for (const QPolygonF &hole : group.holes)
        path.addPolygon(hole);
    return path;
}

// Must run again after groups change. Polygons include holes but names are one per group, so the
// two lists do not share indexes.
void rebuildFlatLists(SheetNestResult &sheet)
{
    sheet.flatPolygons.clear();
    sheet.flatNames.clear();
    for (const PlacedGroup &group : std::as_const(sheet.groups)) {
        sheet.flatPolygons.append(group.contour);
        sheet.flatPolygons.append(group.holes);
        sheet.flatNames.append(group.name);
    }
    sheet.placedCopies = int(sheet.groups.size());
}

QList<SheetNestResult> stripWorkerLists(const QList<SheetNestResult> &sheets)
{
    QList<SheetNestResult> stripped = sheets;
    for (SheetNestResult &sheet : stripped) {
        sheet.sourcePolygons.clear();
        sheet.sourceNames.clear();
        sheet.sourceIds.clear();
    }
    return stripped;
}

void registerNestMetaTypes()
{
    // Repeated or concurrent calls register once.
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<SheetNestResult>("SheetNestResult");
        qRegisterMetaType<QList<QPolygonF>>("QVector<QPolygonF>");
        qRegisterMetaType<QList<QString>>("QVector<QString>");
        qRegisterMetaType<QList<SheetNestResult>>("QVector<SheetNestResult>");
    });
}
