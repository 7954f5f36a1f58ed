// Outlines drawn with many vertices, for the tests of the import's vertex limit: a ring of
// points and its forms as a DXF polyline and an SVG polygon, and how far a simplified outline
// strays from the points drawn.
#pragma once

#include "dxfDrawings.h"

#include <QByteArray>
#include <QList>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace DetailedOutlines {

// `vertices` points on a circle of radius r around `centre`; with `tooth` every second point
// lies that much further out, a saw edge that no simplification keeps within its tolerance.
inline QList<QPointF> ringVertices(qsizetype vertices, double r, QPointF centre, double tooth = 0.0)
{
    QList<QPointF> points;
    points.reserve(vertices);
    for (qsizetype i = 0; i < vertices; ++i) {
        const double t = 2.0 * std::numbers::pi * double(i) / double(vertices);
        const double radius = r + (i % 2 ? tooth : 0.0);
        points.append(centre + QPointF(radius * std::cos(t), radius * std::sin(t)));
    }
    return points;
}

// The distance from `p` to the nearest point of the polyline `outline` (a closed loop repeats its
// first point at the end).
inline double distanceToOutline(const QPointF &p, const QList<QPointF> &outline)
{
    double best = std::numeric_limits<double>::infinity();
    for (qsizetype i = 0; i + 1 < outline.size(); ++i) {
        const QPointF a = outline[i];
        const QPointF ab = outline[i + 1] - a;
        const double lengthSquared = QPointF::dotProduct(ab, ab);
        const double t = lengthSquared > 0.0
            ? std::clamp(QPointF::dotProduct(p - a, ab) / lengthSquared, 0.0, 1.0)
            : 0.0;
        const QPointF off = p - (a + t * ab);
        best = std::min(best, QPointF::dotProduct(off, off));
    }
    return std::sqrt(best);
}

// A closed light-weight polyline through the points.
inline QByteArray dxfOutline(const QList<QPointF> &points)
{
    QByteArray out = "0\nLWPOLYLINE\n8\n0\n90\n" + QByteArray::number(points.size()) + "\n70\n1\n";
    for (const QPointF &p : points)
        out += "10\n" + DxfDrawings::number(p.x()) + "\n20\n" + DxfDrawings::number(p.y()) + "\n";
    return out;
}

inline QByteArray svgOutline(const QList<QPointF> &points)
{
    QByteArray out = "<polygon points=\"";
    for (const QPointF &p : points)
        out += DxfDrawings::number(p.x()) + "," + DxfDrawings::number(p.y()) + " ";
    return out + "\"/>";
}

inline QByteArray svgRect(double x, double y, double w, double h)
{
    return "<rect x=\"" + DxfDrawings::number(x) + "\" y=\"" + DxfDrawings::number(y) + "\" width=\""
           + DxfDrawings::number(w) + "\" height=\"" + DxfDrawings::number(h) + "\"/>";
}

// A document whose page is given in millimetres with a viewBox of the same numbers: a user unit
// is a millimetre, as the drawing says.
inline QByteArray svgDrawing(const QByteArray &body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10000mm\" height=\"10000mm\" viewBox=\"0 0 10000 "
           "10000\">"
           + body + "</svg>";
}

} // namespace DetailedOutlines
