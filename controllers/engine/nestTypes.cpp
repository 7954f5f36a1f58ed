// Helpers of the shared nest result records.
#include "nestTypes.h"

#include <cmath>
#include <mutex>

bool partFitsRunSheet(double width, double height, const RunSheet &sheet, double spacing)
{
    const double w = sheet.width - spacing;
    const double h = sheet.height - spacing;
    if (!(w > 0.0 && h > 0.0))
        return false;
    return (width <= w && height <= h) || (height <= w && width <= h);
}

const RunSheet &largestRunSheet(const QList<RunSheet> &sheets)
{
    const RunSheet *largest = &sheets.first();
    for (const RunSheet &sheet : sheets) {
        if (sheet.width * sheet.height > largest->width * largest->height)
            largest = &sheet;
    }
    return *largest;
}

QString millimetreText(double mm)
{
    return QString::number(std::round(mm * 10.0) / 10.0);
}

QPainterPath groupPath(const PlacedGroup &group)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addPolygon(group.contour);
    for (const QPolygonF &hole : group.holes)
        path.addPolygon(hole);
    return path;
}

double fillPolygonsArea(const QPainterPath &path)
{
    double area = 0.0;
    for (const QPolygonF &polygon : path.toFillPolygons())
        area += polygonArea(polygon);
    return area;
}

bool sourceListsParallel(const SheetNestResult &sheet)
{
    return sheet.sourcePolygons.size() == sheet.sourceIds.size()
        && sheet.sourceNames.size() == sheet.sourceIds.size();
}

QPolygonF sheetRectangle(double width, double height)
{
    return QPolygonF({QPointF(0, 0), QPointF(width, 0), QPointF(width, height),
                      QPointF(0, height)});
}

QPolygonF insetSheetRectangle(double width, double height, double inset)
{
    return QPolygonF({QPointF(inset, inset), QPointF(width - inset, inset),
                      QPointF(width - inset, height - inset), QPointF(inset, height - inset)});
}

QPolygonF turnedBack(const QPolygonF &ring, double height)
{
    QPolygonF out;
    out.reserve(ring.size());
    for (const QPointF &p : ring)
        out.append(QPointF(p.y(), height - p.x()));
    return out;
}

void turnBack(PlacedGroup &group, double height)
{
    group.contour = turnedBack(group.contour, height);
    for (QPolygonF &hole : group.holes)
        hole = turnedBack(hole, height);
}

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
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<SheetNestResult>("SheetNestResult");
        qRegisterMetaType<QList<QPolygonF>>("QVector<QPolygonF>");
        qRegisterMetaType<QList<QString>>("QVector<QString>");
        qRegisterMetaType<QList<SheetNestResult>>("QVector<SheetNestResult>");
    });
}
