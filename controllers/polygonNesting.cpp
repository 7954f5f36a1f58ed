// The engine object: construction, the geometric slots and part grouping.
#include "polygonNesting.h"
#include "polygonNestingGeometry.h"

#include <QDebug>
#include <QHash>
#include <QTransform>

#include <vector>

using namespace NestGeometry;

// Holds the input of a nesting engine and provides its basic geometry: turning a polygon, testing
// it against a container, and grouping loops into parts. Grouping takes a flat list of loops,
// matched by index to names and ids, and sets unusable loops aside. Loops that no other loop of
// their id contains then become contours, and the rest are hung as holes on a contour of the same
// id. The second step relies on the contours being complete, and a cancel noticed during a
// containment test makes the grouping return an empty list.
PolygonNesting::PolygonNesting(const QPolygonF &container, const QList<QPolygonF> &polygons,
                               const QList<QString> &names, const QList<int> &ids,
                               int tuningInt1, int tuningInt2, double tuningRatio,
                               double spacing)
    : QObject(nullptr)
    , container(container)
    , polygons(polygons)
    , names(names)
    , ids(ids)
    , tuningInt1(tuningInt1)
    , tuningInt2(tuningInt2)
    , tuningRatio(tuningRatio)
    , spacing(spacing)
{
}

PolygonNesting::~PolygonNesting() = default;

QPolygonF PolygonNesting::rotatePolygon(QPolygonF polygon, double angle)
{
    // The angle is in degrees and the turn is about the origin, not the polygon's centre, so a
    // polygon lying away from the origin also changes place.
    QTransform turn;
    turn.rotate(angle);
    return turn.map(polygon);
}

// Intersects the part with the container and compares areas: if the overlap still has the part's
// whole area, nothing sticks out.
bool PolygonNesting::isWithinBounds(ClipperLib::Path polygonPath,
                                    ClipperLib::Path largePolygonPath)
{
    // Repeated tests of one part against several containers reuse the part's area.
    thread_local ClipperLib::Clipper clipper;
    thread_local ClipperLib::Path lastPath;
    thread_local double lastArea = 0.0;
    thread_local bool haveLast = false;

    // The clipper outlives the call, so paths left in it would take part in the next intersection.
    clipper.Clear();
    clipper.AddPath(largePolygonPath, ClipperLib::ptSubject, true);
    clipper.AddPath(polygonPath, ClipperLib::ptClip, true);
    ClipperLib::Paths intersection;
    clipper.Execute(ClipperLib::ctIntersection, intersection, ClipperLib::pftEvenOdd,
                    ClipperLib::pftEvenOdd);
    clipper.Clear();
    if (intersection.empty())
        return false;

    // The stored area belongs to one exact path, so the points themselves are compared; haveLast
    // covers the first call on a thread, when nothing is stored yet.
    if (!haveLast || lastPath != polygonPath) {
        lastPath = polygonPath;
        lastArea = ClipperLib::Area(polygonPath);
        haveLast = true;
    }
    return std::abs(ClipperLib::Area(intersection.front()) - lastArea) < 0.001;
}

QList<PolygonNesting::PolygonGroup>
PolygonNesting::groupPolygons(const QList<QPolygonF> &polygons, const QList<QString> &names,
                              const QList<int> &ids) const
{
    const qsizetype count = polygons.size();
    // The name list may be shorter than the loop list; a nameless loop 3 becomes "Contour 3" or
    // "Hole 3", counted from zero.
    const auto loopName = [&](qsizetype i, const char *fallback) {
        return i < names.size() ? names[i] : QString::fromLatin1(fallback).arg(i);
    };

    // Containment tests cost the product of two loops' point counts; a cancel ends them early and
    // the grouping then answers nothing. Loops too small to be cut short are grouped whole.
    bool cut = false;
    // The flag is sticky: once a test has been stopped, later tests stop too without asking again.
    const NestGeometry::StopTest stop = [this, &cut] { return cut = cut || isCancelled(); };

    // Loops that cannot be grouped safely are set aside before any containment test.
    std::vector<bool> usable(static_cast<size_t>(count), true);
    for (qsizetype i = 0; i < count; ++i) {
        if (i >= ids.size()) {
            qWarning().noquote() << QStringLiteral("Part grouping: loop %1 has no part id and was dropped.").arg(i);
            usable[i] = false;
            continue;
        }
        const QString problem = coordinateProblem(polygons[i]);
        if (!problem.isEmpty()) {
            qWarning().noquote() << QStringLiteral("Part grouping: loop %1 of part \"%2\" (id %3) was dropped. %4")
                                        .arg(i).arg(loopName(i, "Contour %1")).arg(ids[i]).arg(problem);
            usable[i] = false;
        }
    }

    QHash<int, QList<qsizetype>> loopsById;
    for (qsizetype i = 0; i < count; ++i) {
        if (usable[i])
            loopsById[ids[i]].append(i);
    }

    QList<PolygonGroup> groups;
    QHash<int, QList<qsizetype>> groupsById;
    std::vector<bool> used(static_cast<size_t>(count), false);
    for (qsizetype i = 0; i < count; ++i) {
        if (!usable[i])
            continue;
        bool contained = false;
        for (qsizetype j : std::as_const(loopsById[ids[i]])) {
            if (j != i && containsPolygon(polygons[j], polygons[i], stop)) {
                contained = true;
                break;
            }
        }
        // Checked before the answer is used, because a containment test that was cut short says
        // nothing reliable about the loop.
        if (cut)
            return {};
        if (contained)
            continue;
        PolygonGroup group;
        group.contour = polygons[i];
        group.id = ids[i];
        group.name = loopName(i, "Contour %1");
        // The size is read before the append, so it is the index the new group is about to get.
        groupsById[group.id].append(groups.size());
        groups.append(group);
        used[i] = true;
    }

    for (qsizetype i = 0; i < count; ++i) {
        if (!usable[i] || used[i])
            continue;
        qsizetype chosen = -1;
        double chosenArea = 0.0;
        // An id without any contour yields an empty list here, and chosen stays -1.
        for (qsizetype g : std::as_const(groupsById[ids[i]])) {
            if (!containsPolygon(groups[g].contour, polygons[i], stop))
                continue;
            const double area = polygonArea(groups[g].contour);
            // Contours of one id can overlap without containing each other, so a hole may fit
            // several; between areas 900 and 400 it goes to the 400 one.
            if (chosen < 0 || area < chosenArea) {
                chosen = g;
                chosenArea = area;
            }
        }
        if (cut)
            return {};
        if (chosen < 0) {
            // Typically two coincident copies of one loop: each contains the other, so neither
            // becomes a contour and the part would vanish without a trace.
            qWarning().noquote()
                << QStringLiteral("Part grouping: loop %1 of part \"%2\" (id %3) was dropped: no outer contour of that id contains it.")
                       .arg(i).arg(loopName(i, "Contour %1")).arg(ids[i]);
            continue;
        }
        groups[chosen].holes.append(polygons[i]);
        groups[chosen].holeNames.append(loopName(i, "Hole %1"));
        used[i] = true;
    }

    qDebug() << "Found" << groups.size() << "polygon groups:";
    return groups;
}
