// The engine object: construction, the geometric slots and part grouping.
#include "polygonNesting.h"
#include "polygonNestingGeometry.h"
#include "polygonNestingRaster.h"
#include "sharedCache.h"

#include <QDebug>
#include <QHash>
#include <QTransform>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

using namespace NestGeometry;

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
    QTransform turn;
    turn.rotate(angle);
    return turn.map(polygon);
}

bool PolygonNesting::isWithinBounds(ClipperLib::Path polygonPath,
                                    ClipperLib::Path largePolygonPath)
{
    // Repeated tests of one part against several containers reuse the part's area.
    thread_local ClipperLib::Clipper clipper;
    thread_local ClipperLib::Path lastPath;
    thread_local double lastArea = 0.0;
    thread_local bool haveLast = false;

    clipper.Clear();
    clipper.AddPath(largePolygonPath, ClipperLib::ptSubject, true);
    clipper.AddPath(polygonPath, ClipperLib::ptClip, true);
    ClipperLib::Paths intersection;
    clipper.Execute(ClipperLib::ctIntersection, intersection, ClipperLib::pftEvenOdd,
                    ClipperLib::pftEvenOdd);
    clipper.Clear();
    if (intersection.empty())
        return false;

    if (!haveLast || lastPath != polygonPath) {
        lastPath = polygonPath;
        lastArea = ClipperLib::Area(polygonPath);
        haveLast = true;
    }
    return std::abs(ClipperLib::Area(intersection.front()) - lastArea) < 0.001;
}

namespace {

// How the loops of one part copy group, in their order: -1 an outer contour, r >= 0 a hole of
// the copy's r-th contour, -2 a loop that no contour of the copy contains.
using LoopRoles = std::vector<int>;
constexpr int kContour = -1;
constexpr int kDropped = -2;

constexpr qsizetype kRoleCacheEntryLimit = 4096;
constexpr std::uint64_t kRoleCacheByteLimit = 16ull << 20;

// The roles depend on the loops alone, and the copies of one part carry the same loops in every
// engine call of a run, so one answer serves them all.
SharedCache<LoopRoles> &roleCache()
{
    static SharedCache<LoopRoles> cache(kRoleCacheEntryLimit, kRoleCacheByteLimit);
    return cache;
}

// Every loop that no other loop of the copy contains is a contour; every other loop is a hole
// of the smallest contour that contains it (the first of equal ones). Nothing when `stop` cut a
// containment test short.
std::optional<LoopRoles> loopRoles(const QList<QPolygonF> &polygons,
                                   const QList<qsizetype> &loops, const StopTest &stop,
                                   const bool &cut)
{
    const qsizetype n = loops.size();
    LoopRoles roles(static_cast<size_t>(n), kContour);
    QList<qsizetype> contours;
    for (qsizetype p = 0; p < n; ++p) {
        for (qsizetype q = 0; q < n; ++q) {
            if (q != p && containsPolygon(polygons[loops[q]], polygons[loops[p]], stop)) {
                roles[p] = kDropped;
                break;
            }
        }
        if (cut)
            return std::nullopt;
        if (roles[p] == kContour)
            contours.append(p);
    }
    for (qsizetype p = 0; p < n; ++p) {
        if (roles[p] == kContour)
            continue;
        int chosen = kDropped;
        double chosenArea = 0.0;
        for (qsizetype r = 0; r < contours.size(); ++r) {
            const QPolygonF &contour = polygons[loops[contours[r]]];
            if (!containsPolygon(contour, polygons[loops[p]], stop))
                continue;
            const double area = polygonArea(contour);
            if (chosen == kDropped || area < chosenArea) {
                chosen = static_cast<int>(r);
                chosenArea = area;
            }
        }
        if (cut)
            return std::nullopt;
        roles[p] = chosen;
    }
    return roles;
}

} // namespace

QList<PolygonNesting::PolygonGroup>
PolygonNesting::groupPolygons(const QList<QPolygonF> &polygons, const QList<QString> &names,
                              const QList<int> &ids) const
{
    const qsizetype count = polygons.size();
    const auto loopName = [&](qsizetype i, const char *fallback) {
        return i < names.size() ? names[i] : QString::fromLatin1(fallback).arg(i);
    };

    // Containment tests cost the product of two loops' point counts; a cancel ends them early and
    // the grouping then answers nothing. Loops too small to be cut short are grouped whole.
    bool cut = false;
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

    // Each loop's role within its copy. A copy of one loop needs no test: the loop is its
    // contour.
    std::vector<int> role(static_cast<size_t>(count), kContour);
    SharedCache<LoopRoles> &cache = roleCache();
    for (auto it = loopsById.cbegin(); it != loopsById.cend(); ++it) {
        const QList<qsizetype> &loops = it.value();
        if (loops.size() < 2)
            continue;
        QByteArray key("group-roles-v1");
        NestRaster::appendKeyCount(key, loops.size());
        for (qsizetype i : loops)
            NestRaster::appendKeyLoop(key, polygons[i]);
        SharedCache<LoopRoles>::Pointer roles = cache.find(key);
        if (!roles) {
            std::optional<LoopRoles> built = loopRoles(polygons, loops, stop, cut);
            if (!built)
                return {};
            const std::uint64_t bytes = 64 + static_cast<std::uint64_t>(key.capacity())
                + built->size() * sizeof(int);
            roles = cache.keep(key, std::make_shared<const LoopRoles>(std::move(*built)), bytes);
        }
        for (qsizetype p = 0; p < loops.size(); ++p)
            role[loops[p]] = (*roles)[p];
    }

    // Groups in the order of their contours, holes in the order of the loops.
    QList<PolygonGroup> groups;
    QHash<int, QList<qsizetype>> groupsById;
    for (qsizetype i = 0; i < count; ++i) {
        if (!usable[i] || role[i] != kContour)
            continue;
        PolygonGroup group;
        group.contour = polygons[i];
        group.id = ids[i];
        group.name = loopName(i, "Contour %1");
        groupsById[group.id].append(groups.size());
        groups.append(group);
    }

    for (qsizetype i = 0; i < count; ++i) {
        if (!usable[i] || role[i] == kContour)
            continue;
        if (role[i] == kDropped) {
            // Typically two coincident copies of one loop: each contains the other, so neither
            // becomes a contour and the part would vanish without a trace.
            qWarning().noquote()
                << QStringLiteral("Part grouping: loop %1 of part \"%2\" (id %3) was dropped: no outer contour of that id contains it.")
                       .arg(i).arg(loopName(i, "Contour %1")).arg(ids[i]);
            continue;
        }
        PolygonGroup &group = groups[groupsById[ids[i]][role[i]]];
        group.holes.append(polygons[i]);
        group.holeNames.append(loopName(i, "Hole %1"));
    }

    qDebug() << "Found" << groups.size() << "polygon groups:";
    return groups;
}
