// Frames, tabs and engines for the hole-first pass tests.
#pragma once

#include "../bench/mixedParts.h"
#include "polygonNesting.h"

#include <QPolygonF>
#include <QString>

#include <memory>

namespace HoleFirstFixtures {

using Group = PolygonNesting::PolygonGroup;

using MixedParts::rectangle;

inline Group plate(const QString &name, int id, double x, double y, double w, double h)
{
    Group g;
    g.name = name;
    g.id = id;
    g.contour = rectangle(x, y, w, h);
    return g;
}

// A square frame of side `outer` at (x, y) with a centred square hole of side `hole`.
inline Group frame(const QString &name, int id, double x, double y, double outer, double hole)
{
    Group g = plate(name, id, x, y, outer, outer);
    const double inset = (outer - hole) / 2.0;
    g.holes = {rectangle(x + inset, y + inset, hole, hole)};
    g.holeNames = {name + QStringLiteral(" window")};
    return g;
}

// An engine on a `width` x `height` sheet whose input loops are the given groups.
inline std::unique_ptr<PolygonNesting> engineFor(const QList<Group> &groups, double width,
                                                 double height, double spacing)
{
    const MixedParts::EngineInput input(groups, QStringLiteral(" hole"));
    auto engine = std::make_unique<PolygonNesting>(rectangle(0, 0, width, height), input.loops,
                                                   input.names, input.ids, 30, 60, 0.15, spacing);
    engine->placementMode = 1;
    return engine;
}

} // namespace HoleFirstFixtures
