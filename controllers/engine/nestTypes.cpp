// Helpers of the shared nest result records.
#include "nestTypes.h"

#include <cmath>
#include <mutex>

// Supplies small helpers for the shared nest records: fit tests and rectangles for sheets, ring
// turning, area and path building, and the hand-over of results between threads. A sheet's groups
// are the source of its flat lists, so rebuildFlatLists must run again after groups change, for
// instance after turnBack. stripWorkerLists then makes detached copies without the source lists
// for the receiving thread. registerNestMetaTypes makes the record types known to Qt by name.
bool partFitsRunSheet(double width, double height, const RunSheet &sheet, double spacing)
{
    // Spacing comes off once per axis: a 1000 x 500 sheet with spacing 10 leaves 990 x 490, which
    // a 480 x 985 part fits only when turned.
    const double w = sheet.width - spacing;
    const double h = sheet.height - spacing;
    // Written as a negated test so that a NaN size is refused along with a spacing that uses up
    // the sheet.
    if (!(w > 0.0 && h > 0.0))
        return false;
    return (width <= w && height <= h) || (height <= w && width <= h);
}

// The list must not be empty. The result refers to an element of the caller's list and lives no
// longer than that element; of equally large sheets the first wins.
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
    // Rounding to tenths first leaves no trailing zeros: 12.04 gives "12" and 12.26 gives "12.3".
    return QString::number(std::round(mm * 10.0) / 10.0);
}

QPainterPath groupPath(const PlacedGroup &group)
{
    QPainterPath path;
    // With odd-even filling a hole is cut out whatever direction its ring runs in.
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
    // Entry i of the three lists must describe the same source loop. Three empty lists pass as
    // well, so a stripped sheet counts as parallel.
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
    // The inset must stay below half the shorter side, or opposite edges cross over; nothing here
    // checks that.
    return QPolygonF({QPointF(inset, inset), QPointF(width - inset, inset),
                      QPointF(width - inset, height - inset), QPointF(inset, height - inset)});
}

// Undoes the quarter turn (x, y) to (height - y, x). With height 500, (500, 0) returns to (0, 0)
// and (0, 20) to (20, 500). It is a pure rotation, so the ring keeps its direction.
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
        // Each contour is followed by its own holes, while names go in once per group. One group
        // with a hole and one without give three polygons but two names, so the lists do not share
        // an index.
        sheet.flatPolygons.append(group.contour);
        sheet.flatPolygons.append(group.holes);
        sheet.flatNames.append(group.name);
    }
    sheet.placedCopies = int(sheet.groups.size());
}

namespace {

// Copies in storage of their own, shared with nothing the worker keeps.
QString ownText(const QString &text)
{
    // Building from the characters allocates new storage, whereas a plain QString copy would share
    // it.
    return QString(text.constData(), text.size());
}

QPolygonF ownRing(const QPolygonF &ring)
{
    return QPolygonF(QList<QPointF>(ring.constBegin(), ring.constEnd()));
}

QList<QPolygonF> ownRings(const QList<QPolygonF> &rings)
{
    QList<QPolygonF> copies;
    copies.reserve(rings.size());
    for (const QPolygonF &ring : rings)
        copies.append(ownRing(ring));
    return copies;
}

} // namespace

QList<SheetNestResult> stripWorkerLists(const QList<SheetNestResult> &sheets)
{
    // The list leaves for the GUI thread while the worker goes on changing its own: sharing
    // the storage of a single ring would tie the two together through a reference count the
    // two threads change, which ThreadSanitizer cannot see ordered (Qt's own code drops the
    // references it holds in the posted call). Everything is copied out instead.
    QList<SheetNestResult> stripped;
    stripped.reserve(sheets.size());
    for (const SheetNestResult &sheet : sheets) {
        // Plain values as they are; each text and ring then made anew.
        SheetNestResult copy = sheet;
        // The assignment above shares these lists; clearing them in the copy drops that share and
        // leaves the worker's lists intact.
        copy.sourcePolygons.clear();
        copy.sourceNames.clear();
        copy.sourceIds.clear();
        copy.name = ownText(sheet.name);
        copy.material = ownText(sheet.material);
        copy.flatPolygons = ownRings(sheet.flatPolygons);
        copy.flatNames.clear();
        for (const QString &name : sheet.flatNames)
            copy.flatNames.append(ownText(name));
        copy.groups.clear();
        copy.groups.reserve(sheet.groups.size());
        for (const PlacedGroup &group : sheet.groups) {
            // Fields are carried over one by one, so a field added to PlacedGroup must be added
            // here too. A new text or list field of the sheet itself needs its own deep copy
            // above.
            PlacedGroup own;
            own.contour = ownRing(group.contour);
            own.holes = ownRings(group.holes);
            own.name = ownText(group.name);
            own.sourceItemId = group.sourceItemId;
            copy.groups.append(std::move(own));
        }
        stripped.append(std::move(copy));
    }
    return stripped;
}

void registerNestMetaTypes()
{
    static std::once_flag once;
    // Repeated calls, also from several threads, register once. The names keep the QVector
    // spelling so that lookups by that spelling find the QList types.
    std::call_once(once, [] {
        qRegisterMetaType<SheetNestResult>("SheetNestResult");
        qRegisterMetaType<QList<QPolygonF>>("QVector<QPolygonF>");
        qRegisterMetaType<QList<QString>>("QVector<QString>");
        qRegisterMetaType<QList<SheetNestResult>>("QVector<SheetNestResult>");
    });
}
