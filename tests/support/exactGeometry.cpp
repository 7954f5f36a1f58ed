// Independent exact layout check used by the engine, pipeline and kernel tests.
#include "exactGeometry.h"

#include <QRectF>

#include <clipper.hpp>

#include <cmath>

namespace ExactCheck {

namespace {

// Ten times finer than the engine's integer grid, so rounding of the code under test and of
// this check cannot hide each other.
constexpr double kScale = 10000.0;

ClipperLib::Path toPath(const QPolygonF &polygon)
{
    ClipperLib::Path path;
    for (const QPointF &p : polygon)
        path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(p.x() * kScale)),
                          static_cast<ClipperLib::cInt>(std::llround(p.y() * kScale)));
    if (path.size() > 1 && path.front() == path.back())
        path.pop_back();
    return path;
}

// The material of a group: contour minus holes, as a Clipper polygon set.
ClipperLib::Paths material(const Group &group)
{
    ClipperLib::Clipper clipper;
    clipper.AddPath(toPath(group.contour), ClipperLib::ptSubject, true);
    for (const QPolygonF &hole : group.holes)
        clipper.AddPath(toPath(hole), ClipperLib::ptClip, true);
    ClipperLib::Paths out;
    clipper.Execute(ClipperLib::ctDifference, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return out;
}

ClipperLib::Paths grown(const ClipperLib::Paths &region, double deltaMm)
{
    if (deltaMm == 0.0)
        return region;
    ClipperLib::ClipperOffset offset(2.0, 0.001 * kScale);
    offset.AddPaths(region, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths out;
    offset.Execute(out, deltaMm * kScale);
    return out;
}

double area(const ClipperLib::Paths &paths)
{
    double sum = 0.0;
    for (const ClipperLib::Path &p : paths)
        sum += ClipperLib::Area(p);
    return sum / (kScale * kScale);
}

} // namespace

double netArea(const Group &group)
{
    return area(material(group));
}

bool keepClearance(const Group &a, const Group &b, double clearance)
{
    // Growing both materials by half the clearance makes them overlap exactly when they are
    // closer than the clearance (round joins: true Euclidean distance); shrinking them by half
    // a negative one, exactly when they share a band thicker than that.
    const ClipperLib::Paths ga = grown(material(a), clearance / 2.0);
    const ClipperLib::Paths gb = grown(material(b), clearance / 2.0);
    ClipperLib::Clipper clipper;
    clipper.AddPaths(ga, ClipperLib::ptSubject, true);
    clipper.AddPaths(gb, ClipperLib::ptClip, true);
    ClipperLib::Paths overlap;
    clipper.Execute(ClipperLib::ctIntersection, overlap, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    // A sliver of a few square micrometres is the offset's own arc error.
    return std::abs(area(overlap)) < 1e-4;
}

QStringList layoutProblems(const QList<Group> &groups, double sheetWidth, double sheetHeight,
                           double spacing, double tolerance)
{
    QStringList problems;
    QList<QRectF> boxes;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QRectF box = groups[i].contour.boundingRect();
        boxes.append(box);
        if (box.left() < -tolerance || box.top() < -tolerance
            || box.right() > sheetWidth + tolerance || box.bottom() > sheetHeight + tolerance) {
            problems.append(QStringLiteral("group %1 (%2) leaves the sheet: %3,%4 %5x%6")
                                .arg(i).arg(groups[i].name).arg(box.left()).arg(box.top())
                                .arg(box.width()).arg(box.height()));
        }
    }
    const double clearance = spacing - tolerance;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        for (qsizetype j = i + 1; j < groups.size(); ++j) {
            const QRectF near = boxes[i].adjusted(-spacing, -spacing, spacing, spacing);
            if (!near.intersects(boxes[j]))
                continue;
            if (!keepClearance(groups[i], groups[j], clearance))
                problems.append(QStringLiteral("groups %1 (%2) and %3 (%4) are closer than %5 mm")
                                    .arg(i).arg(groups[i].name).arg(j).arg(groups[j].name).arg(clearance));
        }
    }
    return problems;
}

} // namespace ExactCheck
