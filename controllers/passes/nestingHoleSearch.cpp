// The in-hole services of the hole-affinity pass: the box fit score, the trial positions along
// one axis, the first-fit search for a place inside one hole, and the seated-in-hole test.
#include "nestingHoleAffinity.h"

#include "nestingRefinement.h"
#include "nestingSheetMoves.h"
#include "polygonNestingGeometry.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// A value this close to one already in the list adds nothing to the search.
constexpr double kCoordinateMerge = 0.05;
// How far a placed contour may reach past the sheet edge in the search's own test; the exact
// validator that confirms every position allows far less.
constexpr double kSheetEdgeSlack = 0.01;

void appendDistinct(QList<double> &values, double value)
{
    const bool near = std::any_of(values.cbegin(), values.cend(), [value](double listed) {
        return std::abs(listed - value) <= kCoordinateMerge;
    });
    if (!near)
        values.append(value);
}

// Quarter turns as exact cosine and sine, so that a turned square stays a square to the bit.
struct QuarterTurn {
    double cos;
    double sin;
};
constexpr QuarterTurn kTurns[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};

QPolygonF turned(const QPolygonF &ring, QPointF centre, QuarterTurn turn)
{
    QPolygonF out;
    out.reserve(ring.size());
    for (const QPointF &p : ring) {
        const double dx = p.x() - centre.x();
        const double dy = p.y() - centre.y();
        out.append(QPointF(centre.x() + dx * turn.cos - dy * turn.sin,
                           centre.y() + dx * turn.sin + dy * turn.cos));
    }
    return out;
}

void translate(PlacedGroup &group, QPointF by)
{
    group.contour.translate(by);
    for (QPolygonF &hole : group.holes)
        hole.translate(by);
}

// The group turned about the centre of its contour's box, moved so that box starts at (0, 0).
PlacedGroup turnedToOrigin(const PlacedGroup &group, QuarterTurn turn)
{
    PlacedGroup copy = group;
    const QPointF centre = group.contour.boundingRect().center();
    copy.contour = turned(group.contour, centre, turn);
    for (QPolygonF &hole : copy.holes)
        hole = turned(hole, centre, turn);
    translate(copy, -copy.contour.boundingRect().topLeft());
    return copy;
}

// The contour grown by `c` on every side, filled solid. The part's own holes are left out: a
// solid probe only ever refuses more (a place where an obstacle would sit inside one of the
// part's own holes), never less. The offset is Clipper's, with round corners: uniting a
// painter-path stroke with a detailed outline took a tenth of a second and more per turn, and
// a search runs four turns for every part and hole it tries. No clearance means the bare
// contour.
QPainterPath grownOutline(const PlacedGroup &group, double c)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (c <= 0.0) {
        path.addPolygon(group.contour);
        path.closeSubpath();
        return path;
    }
    for (const QPolygonF &loop : NestGeometry::roundGrownLoops(group.contour, c)) {
        path.addPolygon(loop);
        path.closeSubpath();
    }
    return path;
}

struct Obstacle {
    QPainterPath path;
    QRectF box;
    PolygonNesting::PolygonGroup group;
};

// The groups of the sheet whose box meets `reach`, but those of copy `excludedId` (>= 0). A
// place inside a hole can only come near groups that reach into the hole's box grown by the
// spacing; building the paths of every group of a sheet of thousands, per search, cost seconds.
QList<Obstacle> obstaclesOf(const SheetNestResult &sheet, int excludedId, const QRectF &reach)
{
    QList<Obstacle> obstacles;
    for (const PlacedGroup &g : sheet.groups) {
        if (excludedId >= 0 && g.sourceItemId == excludedId)
            continue;
        const QRectF box = g.contour.boundingRect();
        if (!box.intersects(reach))
            continue;
        obstacles.append({groupPath(g), box, obstacleOf(g, true)});
    }
    return obstacles;
}

bool insideSheet(const QRectF &r, const SheetNestResult &sheet)
{
    return r.x() >= -kSheetEdgeSlack && r.y() >= -kSheetEdgeSlack
        && r.x() + r.width() <= sheet.width + kSheetEdgeSlack
        && r.y() + r.height() <= sheet.height + kSheetEdgeSlack;
}

bool missesObstacles(const QPainterPath &moved, const QList<Obstacle> &obstacles)
{
    const QRectF box = moved.boundingRect();
    return std::none_of(obstacles.cbegin(), obstacles.cend(), [&](const Obstacle &o) {
        return box.intersects(o.box) && moved.intersects(o.path);
    });
}

// The grown probe with its round joins flattened to segments, and the clearance itself kept
// 0.01 mm short of the spacing, can accept a place closer than the final layout check allows.
// The exact validator settles it at the full spacing; only groups whose box comes within the
// spacing of the part's box can object.
bool keepsSpacing(const PlacedGroup &placed, const QList<Obstacle> &obstacles,
                  const SheetNestResult &sheet, const HoleSearchContext &context)
{
    const QRectF reach = placed.contour.boundingRect().adjusted(-context.spacing, -context.spacing,
                                                                context.spacing, context.spacing);
    QList<PolygonNesting::PolygonGroup> near;
    for (const Obstacle &o : obstacles) {
        if (o.box.intersects(reach))
            near.append(o.group);
    }
    return NestingRefinement::validateSheetPlacements(obstacleOf(placed, true), near, QSizeF(sheet.width, sheet.height),
                                                      context.spacing, context.expired);
}

bool expired(const HoleSearchContext &context)
{
    return context.expired && context.expired();
}

} // namespace

void holeFitScore(double c, const QRectF &hb, double w, double h, double &best)
{
    double width = w + 2.0 * c;
    if (width > hb.width() + 1e-6)
        return;
    double height = h + 2.0 * c;
    if (height > hb.height() + 1e-6)
        return;
    if (hb.height() > 1.0)
        height /= hb.height();
    if (hb.width() > 1.0)
        width /= hb.width();
    best = std::max(best, std::max(width, height));
}

QList<double> holeCoordinates(double a, double b, double s)
{
    QList<double> values;
    if (b < a - 1e-6)
        return values;
    values.append(a);
    appendDistinct(values, b);
    appendDistinct(values, (a + b) / 2.0);
    const double span = b - a;
    const double step = span <= 0.0 ? 5.0 : std::max(2.0, std::min(span / 6.0, std::max(s / 2.0, 5.0)));
    for (qint64 k = 0;; ++k) {
        const double x = a + double(k) * step;
        if (x > b + 1e-6)
            break;
        appendDistinct(values, std::min(x, b));
    }
    return values;
}

bool placeInHole(const PlacedGroup &group, const QPolygonF &hole, int hostSheet, int excludedId,
                 const HoleSearchContext &context, PlacedGroup &placed)
{
    if (hostSheet < 0 || hostSheet >= context.sheets.size())
        return false;
    const SheetNestResult &sheet = context.sheets[hostSheet];
    const double c = context.clearance;
    QPainterPath holePath;
    holePath.addPolygon(hole);
    const QRectF hb = hole.boundingRect();
    if (hb.width() <= 2.0 * c || hb.height() <= 2.0 * c)
        return false;
    const double reach = std::max(context.spacing, c) + kSheetEdgeSlack;
    const QList<Obstacle> obstacles =
        obstaclesOf(sheet, excludedId, hb.adjusted(-reach, -reach, reach, reach));
    for (const QuarterTurn &turn : kTurns) {
        const PlacedGroup copy = turnedToOrigin(group, turn);
        const QRectF size = copy.contour.boundingRect();
        const QList<double> xs = holeCoordinates(hb.x() + c, hb.x() + hb.width() - c - size.width(),
                                                 size.width());
        const QList<double> ys = holeCoordinates(hb.y() + c, hb.y() + hb.height() - c - size.height(),
                                                 size.height());
        if (xs.isEmpty() || ys.isEmpty())
            continue;
        const QPainterPath probe = grownOutline(copy, c);
        for (double y : ys) {
            for (double x : xs) {
                if (expired(context))
                    return false;
                const QPainterPath moved = probe.translated(x, y);
                if (!holePath.contains(moved))
                    continue;
                PlacedGroup candidate = copy;
                translate(candidate, QPointF(x, y));
                if (!insideSheet(candidate.contour.boundingRect(), sheet))
                    continue;
                // Both tests must pass; the exact one goes first, since it is far quicker than
                // the outline intersection and refuses nearly every place that one refuses.
                if (!keepsSpacing(candidate, obstacles, sheet, context))
                    continue;
                if (!missesObstacles(moved, obstacles))
                    continue;
                placed = std::move(candidate);
                return true;
            }
        }
    }
    return false;
}

namespace {

SeatedFlags seatedFlagsOf(const SheetNestResult &sheet)
{
    const qsizetype count = sheet.groups.size();
    // Boxes measured once: a sheet of a few thousand ringed parts asks every part against every
    // hole, and measuring the rings again each time took seconds.
    QList<QRectF> rects;
    QList<QList<QRectF>> holeRects;
    rects.reserve(count);
    holeRects.reserve(count);
    for (const PlacedGroup &g : sheet.groups) {
        rects.append(g.contour.boundingRect());
        QList<QRectF> boxes;
        for (const QPolygonF &hole : g.holes)
            boxes.append(hole.boundingRect());
        holeRects.append(boxes);
    }
    SeatedFlags seated{QByteArray(count, '\0'), count};
    for (qsizetype i = 0; i < count; ++i) {
        QPainterPath path;
        bool built = false;
        for (qsizetype j = 0; j < count && !seated.flags[i]; ++j) {
            if (j == i)
                continue;
            for (qsizetype h = 0; h < holeRects[j].size(); ++h) {
                if (!holeRects[j][h].contains(rects[i]))
                    continue;
                const QPolygonF &hole = sheet.groups[j].holes[h];
                if (!built) {
                    path = groupPath(sheet.groups[i]);
                    built = true;
                }
                QPainterPath holePath;
                holePath.addPolygon(hole);
                if (holePath.contains(path)) {
                    seated.flags[i] = 1;
                    break;
                }
            }
        }
    }
    return seated;
}

} // namespace

bool isSeatedInHole(const QList<SheetNestResult> &sheets, int sheetIndex, int groupIndex,
                    SeatedCache &cache)
{
    if (sheetIndex < 0 || sheetIndex >= sheets.size() || groupIndex < 0)
        return false;
    const SheetNestResult &sheet = sheets[sheetIndex];
    if (groupIndex >= sheet.groups.size())
        return false;
    auto entry = cache.find(sheetIndex);
    if (entry == cache.end() || entry->groupCount != sheet.groups.size())
        entry = cache.insert(sheetIndex, seatedFlagsOf(sheet));
    return entry->flags.at(groupIndex) != 0;
}
