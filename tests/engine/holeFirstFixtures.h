// Frames, tabs and engines for the hole-first pass tests.
#pragma once

#include "../../bench/mixedParts.h"
#include "polygonNesting.h"

#include <QPolygonF>
#include <QString>

#include <cmath>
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

// A closed wavy loop of `points` points round (cx, cy): radius r + amplitude cos(lobes t), the
// way a flattened ornament curve comes out of a drawing.
inline QPolygonF lobedLoop(double cx, double cy, double r, double amplitude, int lobes, int points)
{
    QPolygonF loop;
    for (int i = 0; i < points; ++i) {
        const double t = 2.0 * M_PI * i / points;
        const double radius = r + amplitude * std::cos(lobes * t);
        loop.append(QPointF(cx + radius * std::cos(t), cy + radius * std::sin(t)));
    }
    return loop;
}

// A 150 x 90 panel at (x, y) with a 700-point rosette cut-out of about 64 mm across and two
// 400-point medallions of about 26 mm.
inline Group ornamentPanel(const QString &name, int id, double x, double y)
{
    Group g = plate(name, id, x, y, 150, 90);
    g.holes = {lobedLoop(x + 75, y + 45, 30, 2.5, 7, 700), lobedLoop(x + 25, y + 45, 12, 1, 12, 400),
               lobedLoop(x + 125, y + 45, 12, 1, 12, 400)};
    return g;
}

// A 300-point five-petal flower of about 22 mm across, centred on (cx, cy).
inline Group flower(const QString &name, int id, double cx, double cy)
{
    Group g;
    g.name = name;
    g.id = id;
    g.contour = lobedLoop(cx, cy, 9, 2, 5, 300);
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
