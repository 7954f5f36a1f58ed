// A reproducible mixed job of laser parts for placer benchmarks and layout tests: rectangles,
// L-shapes, plates with holes, discs and sloped-edge parts, in a fixed pseudo-random mix.
#pragma once

#include "polygonNesting.h"
#include "polygonNestingGeometry.h"

#include <QRectF>

#include <QPolygonF>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace MixedParts {

inline QPolygonF rectangle(double x, double y, double w, double h)
{
    return QPolygonF({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)});
}

inline QPolygonF disc(double cx, double cy, double r, int points)
{
    QPolygonF p;
    for (int i = 0; i < points; ++i) {
        const double a = 2.0 * M_PI * i / points;
        p.append(QPointF(cx + r * std::cos(a), cy + r * std::sin(a)));
    }
    return p;
}

// A small linear congruential generator: the same sequence on every standard library.
class Sequence
{
public:
    explicit Sequence(std::uint32_t seed) : m_state(seed) {}
    double next(double lo, double hi)
    {
        m_state = m_state * 1664525u + 1013904223u;
        return lo + (hi - lo) * double(m_state >> 8) / double(1u << 24);
    }

private:
    std::uint32_t m_state;
};

// `count` parts as copies of shapes that cycle through six kinds, with sizes drawn from a
// fixed seed: `copiesPerShape` consecutive parts share one shape, as order quantities do (1
// makes every part a shape of its own). Each part has its own id, the group index. Sizes suit
// a 3000 x 1500 mm sheet: 60 parts cover about a third of it, 200 more than the whole sheet.
inline QList<PolygonNesting::PolygonGroup> parts(int count, int copiesPerShape = 1,
                                                 std::uint32_t seed = 20261215u)
{
    Sequence rnd(seed);
    QList<PolygonNesting::PolygonGroup> groups;
    for (int i = 0; i < count; ++i) {
        if (copiesPerShape > 1 && i % copiesPerShape != 0) {
            PolygonNesting::PolygonGroup copy = groups.last();
            copy.id = i;
            groups.append(copy);
            continue;
        }
        const int kind = copiesPerShape > 1 ? (i / copiesPerShape) % 6 : i % 6;
        PolygonNesting::PolygonGroup g;
        g.id = i;
        switch (kind) {
        case 0: {
            g.contour = rectangle(0, 0, rnd.next(80, 400), rnd.next(40, 200));
            g.name = QStringLiteral("Rect %1").arg(i);
            break;
        }
        case 1: {
            const double w = rnd.next(120, 300), h = rnd.next(100, 250);
            const double t = rnd.next(30, 60);
            g.contour = QPolygonF({QPointF(0, 0), QPointF(w, 0), QPointF(w, t), QPointF(t, t),
                                   QPointF(t, h), QPointF(0, h)});
            g.name = QStringLiteral("L %1").arg(i);
            break;
        }
        case 2: {
            const double w = rnd.next(150, 350), h = rnd.next(120, 250);
            g.contour = rectangle(0, 0, w, h);
            g.holes.append(rectangle(w * 0.2, h * 0.2, w * 0.6, h * 0.6));
            g.holeNames.append(QStringLiteral("Window"));
            g.name = QStringLiteral("Frame %1").arg(i);
            break;
        }
        case 3: {
            const double r = rnd.next(30, 120);
            g.contour = disc(r, r, r, 48);
            g.name = QStringLiteral("Disc %1").arg(i);
            break;
        }
        case 4: {
            const double w = rnd.next(150, 350), h = rnd.next(60, 160);
            const double slope = rnd.next(20, 60);
            g.contour = QPolygonF({QPointF(0, 0), QPointF(w, 0), QPointF(w - slope, h), QPointF(slope, h)});
            g.name = QStringLiteral("Trapezoid %1").arg(i);
            break;
        }
        default: {
            const double r = rnd.next(80, 160);
            g.contour = disc(r, r, r, 64);
            g.holes.append(disc(r, r, r * 0.4, 32));
            g.holeNames.append(QStringLiteral("Bore"));
            g.name = QStringLiteral("Flange %1").arg(i);
            break;
        }
        }
        groups.append(g);
    }
    return groups;
}

// A laser job of 287 copies in eight kinds, sized for 3000 x 1500 mm sheets at 5 mm spacing: six
// frames whose openings (480 x 340 mm) could take many of the smaller parts, rings, flanges with
// bolt holes, L brackets, gussets, strips, tabs with a hole and washers. Copies of one kind are
// consecutive, ids 0 .. 286; about one sheet and a tenth of net area.
inline QList<PolygonNesting::PolygonGroup> laserJob()
{
    QList<PolygonNesting::PolygonGroup> groups;
    const auto add = [&groups](int copies, const QString &name, const QPolygonF &contour,
                               const QList<QPolygonF> &holes) {
        for (int i = 0; i < copies; ++i) {
            PolygonNesting::PolygonGroup g;
            g.id = int(groups.size());
            g.name = name;
            g.contour = contour;
            g.holes = holes;
            for (qsizetype h = 0; h < holes.size(); ++h)
                g.holeNames.append(QStringLiteral("%1 hole %2").arg(name).arg(h + 1));
            groups.append(g);
        }
    };
    add(6, QStringLiteral("Frame"), rectangle(0, 0, 620, 460), {rectangle(70, 60, 480, 340)});
    add(40, QStringLiteral("Ring"), disc(60, 60, 60, 72), {disc(60, 60, 40, 48)});
    QList<QPolygonF> bolts{disc(120, 120, 30, 32)};
    for (int k = 0; k < 4; ++k) {
        const double a = M_PI / 4.0 + k * M_PI / 2.0;
        bolts.append(disc(120 + 85 * std::cos(a), 120 + 85 * std::sin(a), 7, 16));
    }
    add(30, QStringLiteral("Flange"), disc(120, 120, 120, 96), bolts);
    add(40, QStringLiteral("Bracket"),
        QPolygonF({QPointF(0, 0), QPointF(200, 0), QPointF(200, 40), QPointF(40, 40),
                   QPointF(40, 150), QPointF(0, 150)}),
        {});
    add(30, QStringLiteral("Gusset"), QPolygonF({QPointF(0, 0), QPointF(150, 0), QPointF(0, 150)}),
        {disc(35, 35, 8, 16)});
    add(50, QStringLiteral("Strip"), rectangle(0, 0, 500, 50), {});
    QPolygonF tab = rectangle(0, 0, 45, 30);
    tab.remove(1, 2);
    for (int k = 0; k <= 12; ++k) {
        const double a = -M_PI / 2.0 + k * M_PI / 12.0;
        tab.insert(1 + k, QPointF(45 + 15 * std::cos(a), 15 + 15 * std::sin(a)));
    }
    add(50, QStringLiteral("Tab"), tab, {disc(45, 15, 4, 16)});
    add(41, QStringLiteral("Washer"), disc(20, 20, 20, 40), {disc(20, 20, 8.5, 24)});
    return groups;
}

// Net area of a group: contour less holes, mm².
inline double netArea(const PolygonNesting::PolygonGroup &g)
{
    double area = NestGeometry::polygonArea(g.contour);
    for (const QPolygonF &hole : g.holes)
        area -= NestGeometry::polygonArea(hole);
    return area;
}

// Group indices, largest bounding box first (stable), as the engine's initial order places them.
inline QList<int> largestBoxFirst(const QList<PolygonNesting::PolygonGroup> &groups)
{
    QList<int> order;
    for (int i = 0; i < groups.size(); ++i)
        order.append(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const QRectF ra = groups[a].contour.boundingRect();
        const QRectF rb = groups[b].contour.boundingRect();
        return ra.width() * ra.height() > rb.width() * rb.height();
    });
    return order;
}

// The engine's flat input lists for groups: each contour, then its holes, all under the
// group's id. A hole without a name of its own is named after its part with `holeSuffix`
// appended, or left unnamed when the suffix is empty.
struct EngineInput {
    QList<QPolygonF> loops;
    QList<QString> names;
    QList<int> ids;

    explicit EngineInput(const QList<PolygonNesting::PolygonGroup> &groups,
                         const QString &holeSuffix = QString())
    {
        for (const PolygonNesting::PolygonGroup &g : groups) {
            loops.append(g.contour);
            names.append(g.name);
            ids.append(g.id);
            for (qsizetype j = 0; j < g.holes.size(); ++j) {
                loops.append(g.holes[j]);
                if (j < g.holeNames.size())
                    names.append(g.holeNames[j]);
                else
                    names.append(holeSuffix.isEmpty() ? QString() : g.name + holeSuffix);
                ids.append(g.id);
            }
        }
    }
};

} // namespace MixedParts
