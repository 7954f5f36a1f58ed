// The congruence check of a layout: every placed copy is fitted to its input outlines by the
// turn and shift that map the one point list onto the other best (least squares over the
// points, no reflection), and the fit must put every point, of the contour and of each placed
// hole, on its counterpart. An input loop without a placed counterpart is not a fault here: the
// engine drops loops it cannot use as holes, and a lost copy is the identity checks' matter.
#include "nestingCongruence.h"

#include "polygonNestingGeometry.h"

#include <QDebug>
#include <QHash>

#include <cmath>
#include <optional>

namespace {

QList<QPointF> openRing(const QPolygonF &ring)
{
    const QPolygonF open = NestGeometry::withoutClosingPoint(ring);
    return QList<QPointF>(open.cbegin(), open.cend());
}

double distance(const QPointF &a, const QPointF &b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// p -> R p + t with R a rotation (cos c, sin s).
struct Motion {
    double c = 1.0;
    double s = 0.0;
    QPointF t;

    QPointF turn(const QPointF &p) const
    {
        return {c * p.x() - s * p.y(), s * p.x() + c * p.y()};
    }
    QPointF map(const QPointF &p) const { return turn(p) + t; }
};

// The point of `ring` that the i-th source point corresponds to when the correspondence starts
// at `start` and walks the ring in direction `step` (+1 or -1).
const QPointF &pointAt(const QList<QPointF> &ring, qsizetype start, int step, qsizetype i)
{
    const qsizetype n = ring.size();
    return ring[((start + step * i) % n + n) % n];
}

// The motion fitting `source` onto `placed` under one correspondence, when it puts every
// point within `tolerance` of its counterpart. Both rings have the same, non-zero size.
std::optional<Motion> fitMotion(const QList<QPointF> &source, const QList<QPointF> &placed,
                                qsizetype start, int step, double tolerance)
{
    const qsizetype n = source.size();
    // Cheap refusal first: the first edges must have the same lengths.
    for (qsizetype i = 0; i + 1 < n && i < 3; ++i) {
        const double a = distance(source[i], source[i + 1]);
        const double b = distance(pointAt(placed, start, step, i),
                                  pointAt(placed, start, step, i + 1));
        if (std::abs(a - b) > 2.0 * tolerance)
            return std::nullopt;
    }
    QPointF sourceMean;
    QPointF placedMean;
    for (qsizetype i = 0; i < n; ++i) {
        sourceMean += source[i];
        placedMean += pointAt(placed, start, step, i);
    }
    sourceMean /= double(n);
    placedMean /= double(n);
    double dot = 0.0;
    double cross = 0.0;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = source[i] - sourceMean;
        const QPointF b = pointAt(placed, start, step, i) - placedMean;
        dot += a.x() * b.x() + a.y() * b.y();
        cross += a.x() * b.y() - a.y() * b.x();
    }
    Motion motion;
    const double norm = std::hypot(dot, cross);
    if (norm > 0.0) {
        motion.c = dot / norm;
        motion.s = cross / norm;
    }
    motion.t = placedMean - motion.turn(sourceMean);
    for (qsizetype i = 0; i < n; ++i) {
        if (distance(motion.map(source[i]), pointAt(placed, start, step, i)) > tolerance)
            return std::nullopt;
    }
    return motion;
}

// True when `placed` holds the points of `mapped` in the same cyclic order (either way round).
bool sameRing(const QList<QPointF> &mapped, const QList<QPointF> &placed, double tolerance)
{
    const qsizetype n = mapped.size();
    if (n != placed.size())
        return false;
    if (n == 0)
        return true;
    for (qsizetype start = 0; start < n; ++start) {
        if (distance(placed[start], mapped[0]) > tolerance)
            continue;
        for (int step : {1, -1}) {
            bool all = true;
            for (qsizetype i = 1; i < n && all; ++i)
                all = distance(pointAt(placed, start, step, i), mapped[i]) <= tolerance;
            if (all)
                return true;
        }
    }
    return false;
}

bool holesMatch(const Motion &motion, const QList<QList<QPointF>> &sourceHoles,
                const QList<QList<QPointF>> &placedHoles, double tolerance)
{
    if (placedHoles.size() > sourceHoles.size())
        return false;
    QList<QList<QPointF>> mapped;
    for (const QList<QPointF> &hole : sourceHoles) {
        QList<QPointF> image;
        for (const QPointF &p : hole)
            image.append(motion.map(p));
        mapped.append(image);
    }
    QList<bool> used(mapped.size(), false);
    for (const QList<QPointF> &hole : placedHoles) {
        bool found = false;
        for (qsizetype k = 0; k < mapped.size() && !found; ++k) {
            if (!used[k] && sameRing(mapped[k], hole, tolerance)) {
                used[k] = true;
                found = true;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

} // namespace

QHash<int, QList<QPolygonF>> loopsById(const QList<QPolygonF> &polygons, const QList<int> &ids)
{
    QHash<int, QList<QPolygonF>> loops;
    for (qsizetype i = 0; i < ids.size() && i < polygons.size(); ++i)
        loops[ids[i]].append(polygons[i]);
    return loops;
}

QString congruenceFault(const QList<QPolygonF> &sourceLoops, const PlacedGroup &placed,
                        double tolerance)
{
    if (sourceLoops.isEmpty())
        return {};
    qsizetype contourIndex = 0;
    for (qsizetype i = 1; i < sourceLoops.size(); ++i) {
        if (NestGeometry::polygonArea(sourceLoops[i])
            > NestGeometry::polygonArea(sourceLoops[contourIndex]))
            contourIndex = i;
    }
    const QPolygonF &sourceContour = sourceLoops[contourIndex];
    QList<QList<QPointF>> sourceHoles;
    for (qsizetype i = 0; i < sourceLoops.size(); ++i) {
        if (i != contourIndex)
            sourceHoles.append(openRing(sourceLoops[i]));
    }
    QList<QList<QPointF>> placedHoles;
    for (const QPolygonF &hole : placed.holes)
        placedHoles.append(openRing(hole));

    const QList<QPointF> source = openRing(sourceContour);
    const QList<QPointF> contour = openRing(placed.contour);
    const QString outlineFault = QStringLiteral("mirrored or reshaped outline");
    if (source.size() != contour.size())
        return outlineFault;
    if (source.isEmpty())
        return holesMatch(Motion(), sourceHoles, placedHoles, tolerance)
            ? QString()
            : QStringLiteral("holes out of place");
    bool outlineFits = false;
    for (qsizetype start = 0; start < contour.size(); ++start) {
        for (int step : {1, -1}) {
            const std::optional<Motion> motion = fitMotion(source, contour, start, step, tolerance);
            if (!motion)
                continue;
            if (holesMatch(*motion, sourceHoles, placedHoles, tolerance))
                return {};
            outlineFits = true;
        }
    }
    return outlineFits ? QStringLiteral("holes out of place") : outlineFault;
}

IncongruentCopy firstIncongruentCopy(const QList<SheetNestResult> &sheets, double tolerance)
{
    for (qsizetype s = 0; s < sheets.size(); ++s) {
        const SheetNestResult &sheet = sheets[s];
        const QHash<int, QList<QPolygonF>> loops = loopsById(sheet.sourcePolygons, sheet.sourceIds);
        for (const PlacedGroup &group : sheet.groups) {
            const QString reason =
                congruenceFault(loops.value(group.sourceItemId), group, tolerance);
            if (!reason.isEmpty())
                return {int(s), group.sourceItemId, group.name, reason};
        }
    }
    return {};
}

bool finalCopiesAreTheirParts(const QList<SheetNestResult> &sheets)
{
    const IncongruentCopy bad = firstIncongruentCopy(sheets);
    if (bad.sheet < 0)
        return true;
    qWarning().noquote()
        << QStringLiteral("Final layout invariant failed — sheet %1 \"%2\": copy %3 \"%4\" is "
                          "not its part turned and moved (%5) — reverting to known-good")
               .arg(QString::number(bad.sheet + 1), sheets[bad.sheet].name,
                    QString::number(bad.copyId), bad.name, bad.reason);
    return false;
}
