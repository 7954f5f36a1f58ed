// Small part outlines for the semi-discrete placer tests: rectangles, L-shapes, plates with
// holes, circles and combs, as engine groups.
#pragma once

#include "polygonNesting.h"

#include <QList>
#include <QPolygonF>

#include <cmath>

namespace SemiShapes {

using Group = PolygonNesting::PolygonGroup;

inline QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)});
}

inline QPolygonF circle(double cx, double cy, double r, int points = 48)
{
    QPolygonF p;
    for (int i = 0; i < points; ++i) {
        const double a = 2.0 * M_PI * i / points;
        p.append(QPointF(cx + r * std::cos(a), cy + r * std::sin(a)));
    }
    return p;
}

// An L: w × h box with the top-right w/2 × h/2 quarter missing.
inline QPolygonF lShape(double w, double h)
{
    return QPolygonF({QPointF(0, 0), QPointF(w / 2, 0), QPointF(w / 2, h / 2), QPointF(w, h / 2),
                      QPointF(w, h), QPointF(0, h)});
}

// A comb: `teeth` teeth `tooth` wide and `height` tall, `gap` apart, standing on a spine
// `spine` high along the edge of largest y; two half-turned copies interleave their teeth.
inline QPolygonF comb(int teeth, double tooth, double gap, double height, double spine)
{
    QPolygonF p;
    p.append(QPointF(0, height));
    double x = 0;
    for (int t = 0; t < teeth; ++t) {
        p.append(QPointF(x, 0));
        p.append(QPointF(x + tooth, 0));
        if (t + 1 < teeth) {
            p.append(QPointF(x + tooth, height - spine));
            p.append(QPointF(x + tooth + gap, height - spine));
        }
        x += tooth + gap;
    }
    p.append(QPointF(x - gap, height));
    return p;
}

// A U: w × h with a notch `notch` wide and `depth` deep opening towards y = 0, centred.
inline QPolygonF uShape(double w, double h, double notch, double depth)
{
    const double arm = (w - notch) / 2;
    return QPolygonF({QPointF(0, 0), QPointF(arm, 0), QPointF(arm, depth), QPointF(arm + notch, depth),
                      QPointF(arm + notch, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)});
}

// A parallelogram leaning by `lean` with a small notch in its long lower edge: concave, yet
// filling more than 80 % of its box, and two turned copies save area side by side.
inline QPolygonF notchedParallelogram(double w, double h, double lean)
{
    return QPolygonF({QPointF(0, 0), QPointF(w, 0), QPointF(w + lean, h), QPointF(w * 0.7, h),
                      QPointF(w * 0.7, h - 5), QPointF(w * 0.6, h - 5), QPointF(w * 0.6, h),
                      QPointF(lean, h)});
}

inline Group group(const QPolygonF &contour, int id, const QList<QPolygonF> &holes = {})
{
    Group g;
    g.contour = contour;
    g.holes = holes;
    g.name = QStringLiteral("P%1").arg(id);
    for (qsizetype i = 0; i < holes.size(); ++i)
        g.holeNames.append(QStringLiteral("H%1").arg(i));
    g.id = id;
    return g;
}

// 60 mixed parts: rectangles, L-shapes, plates with two holes and circles, in that rotation.
inline QList<Group> mixedParts(int count)
{
    QList<Group> parts;
    for (int i = 0; i < count; ++i) {
        const double s = 60.0 + (i * 37) % 140;
        switch (i % 4) {
        case 0:
            parts.append(group(rect(0, 0, s * 1.6, s * 0.7), i));
            break;
        case 1:
            parts.append(group(lShape(s * 1.2, s), i));
            break;
        case 2:
            parts.append(group(rect(0, 0, s * 1.3, s), i,
                               {circle(s * 0.35, s * 0.5, s * 0.2, 24),
                                rect(s * 0.75, s * 0.25, s * 0.35, s * 0.5)}));
            break;
        default:
            parts.append(group(circle(0, 0, s * 0.5), i));
            break;
        }
    }
    return parts;
}

inline QList<int> identityOrder(qsizetype n)
{
    QList<int> order;
    for (int i = 0; i < n; ++i)
        order.append(i);
    return order;
}

} // namespace SemiShapes
