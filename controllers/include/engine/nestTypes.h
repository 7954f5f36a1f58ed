// Records of a nest run's result, shared by the run pipeline, the nesting controller, the job
// store and the reports: the stock sheet a run receives, one placed copy, one nested sheet.
#pragma once

#include "polygonNestingGeometry.h"

#include <QList>
#include <QMetaType>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>

// One stock sheet type offered to a run. Sizes are the usable area in mm (edge margins already
// taken off); quantity is at least 1; autoQuantity allows as many sheets as the job needs.
struct RunSheet {
    QString name;
    double width = 0.0;
    double height = 0.0;
    int quantity = 1;
    bool autoQuantity = false;
};

// True when a part whose outline box is `width` x `height` mm can stand on `sheet`, upright or
// turned by a quarter (the turns a run places parts in), with the run's `spacing` kept: every part
// is grown by half the spacing all round, so it needs its box plus the spacing. A NaN size fits
// nowhere.
bool partFitsRunSheet(double width, double height, const RunSheet &sheet, double spacing);

// The sheet of largest area (the first of equals), which the messages about parts that fit on
// no sheet measure against. `sheets` must not be empty.
const RunSheet &largestRunSheet(const QList<RunSheet> &sheets);

// Millimetres to a tenth, without a trailing ".0", as the run's messages write sizes.
QString millimetreText(double mm);

// One placed copy of a part, in sheet millimetres (origin at the usable area's top-left
// corner, y down). sourceItemId is the copy id, -1 when the group has none.
struct PlacedGroup {
    QPolygonF contour;
    QList<QPolygonF> holes;
    QString name;
    int sourceItemId = -1;
};

// One nested sheet. A default record is all zero. The three source lists are the worker's
// own: the input outlines of the copies assigned to the sheet, as received (contour and holes
// as separate entries, one id per outline); they never leave the worker (`stripWorkerLists`).
struct SheetNestResult {
    QString name;
    double width = 0.0;
    double height = 0.0;
    QString material;
    double thickness = 0.0;
    double edgeMargin = 0.0;
    double marginLeft = 0.0;
    double marginTop = 0.0;
    double marginRight = 0.0;
    double marginBottom = 0.0;
    QList<QPolygonF> flatPolygons;
    QList<QString> flatNames;
    QList<PlacedGroup> groups;
    int placedCopies = 0;
    QList<QPolygonF> sourcePolygons;
    QList<QString> sourceNames;
    QList<int> sourceIds;
};

Q_DECLARE_METATYPE(SheetNestResult)

// Unsigned shoelace area of a closed ring in mm²; 0 for fewer than three points.
using NestGeometry::polygonArea;

// A path of the group's contour and then each hole, with the odd-even fill rule, so that holes
// are empty. Empty path for a group without points.
QPainterPath groupPath(const PlacedGroup &group);

// Sum of the areas (mm²) of the path's fill polygons: how much an intersection of group paths
// covers.
double fillPolygonsArea(const QPainterPath &path);

// True when the sheet's three source lists (outlines, names, ids) have equal lengths.
bool sourceListsParallel(const SheetNestResult &sheet);

// The sheet's usable rectangle (0, 0) .. (width, height) as an engine container.
QPolygonF sheetRectangle(double width, double height);

// The rectangle (inset, inset) .. (width - inset, height - inset), in the corner order of
// `sheetRectangle`: a sheet container that keeps `inset` mm off every edge.
QPolygonF insetSheetRectangle(double width, double height, double inset);

// A ring placed in the quarter-turned container (`height` x `width`) back on the `width` x
// `height` sheet, point by point (x, y) -> (y, height - x); a rotation, so the winding is kept.
QPolygonF turnedBack(const QPolygonF &ring, double height);

// `turnedBack` on the group's contour and each hole.
void turnBack(PlacedGroup &group, double height);

// Refills the drawing lists from the groups (per group: its contour, then its holes; one name
// per group) and sets placedCopies to the number of groups.
void rebuildFlatLists(SheetNestResult &sheet);

// A copy of the list with the worker-only source lists emptied on every sheet: the form in which
// a list leaves the worker. The copy shares no storage with `sheets`.
QList<SheetNestResult> stripWorkerLists(const QList<SheetNestResult> &sheets);

// Registers "SheetNestResult" and the list aliases "QVector<QPolygonF>", "QVector<QString>" and
// "QVector<SheetNestResult>" so that queued signals can carry them. Idempotent; any thread.
void registerNestMetaTypes();
