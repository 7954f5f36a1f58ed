// Frames, tabs and engines for the hole-first pass tests.
#pragma once

#include "polygonNesting.h"

#include <QPolygonF>
#include <QString>

#include <memory>

namespace HoleFirstFixtures {

using Group = PolygonNesting::PolygonGroup;

inline QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)});
}

inline Group plate(const QString &name, int id, double x, double y, double w, double h)
{
    Group g;
    g.name = name;
    g.id = id;
    g.contour = rect(x, y, w, h);
    return g;
}

// A square frame of side `outer` at (x, y) with a centred square hole of side `hole`.
inline Group frame(const QString &name, int id, double x, double y, double outer, double hole)
{
    Group g = plate(name, id, x, y, outer, outer);
    const double inset = (outer - hole) / 2.0;
    g.holes = {rect(x + inset, y + inset, hole, hole)};
    g.holeNames = {name + QStringLiteral(" window")};
    return g;
}

// An engine on a `width` x `height` sheet whose input loops are the given groups.
inline std::unique_ptr<PolygonNesting> engineFor(const QList<Group> &groups, double width,
                                                 double height, double spacing)
{
    QList<QPolygonF> loops;
    QList<QString> names;
    QList<int> ids;
    for (const Group &g : groups) {
        loops.append(g.contour);
        names.append(g.name);
        ids.append(g.id);
        for (qsizetype j = 0; j < g.holes.size(); ++j) {
            loops.append(g.holes[j]);
            names.append(j < g.holeNames.size() ? g.holeNames[j] : g.name + QStringLiteral(" hole"));
            ids.append(g.id);
        }
    }
    auto engine = std::make_unique<PolygonNesting>(rect(0, 0, width, height), loops, names, ids,
                                                   30, 60, 0.15, spacing);
    engine->placementMode = 1;
    return engine;
}

} // namespace HoleFirstFixtures
