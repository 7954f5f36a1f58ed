// Drawings that ask the import for a great deal of work in a small file: arrays of inserts,
// nested fan-outs, hatches whose arcs turn many times, long texts, nested circles, perforated
// plates, a spline of a very high degree and a long SVG transform list. Shared by the import
// tests and the import benchmarks.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QString>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ImportLimitDrawings {

inline QByteArray number(double v) { return QByteArray::number(v, 'g', 17); }

inline QByteArray drawing(const QByteArray &entities, const QByteArray &blocks = {})
{
    QByteArray out;
    if (!blocks.isEmpty())
        out += "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n";
    return out + "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

inline QByteArray block(const QByteArray &name, const QByteArray &entities)
{
    return "0\nBLOCK\n8\n0\n2\n" + name + "\n70\n0\n10\n0\n20\n0\n" + entities + "0\nENDBLK\n8\n0\n";
}

inline QByteArray circle(double x, double y, double r)
{
    return "0\nCIRCLE\n8\n0\n10\n" + number(x) + "\n20\n" + number(y) + "\n40\n" + number(r) + "\n";
}

inline QByteArray square(double x, double y, double side)
{
    QByteArray out = "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n";
    const double xs[] = {x, x + side, x + side, x};
    const double ys[] = {y, y, y + side, y + side};
    for (int i = 0; i < 4; ++i)
        out += "10\n" + number(xs[i]) + "\n20\n" + number(ys[i]) + "\n";
    return out;
}

// A closed LWPOLYLINE square whose vertex count (group 90) claims `claimed` vertices.
inline QByteArray squareClaimingVertices(double side, long long claimed)
{
    QByteArray out = square(0, 0, side);
    return drawing(out.replace("90\n4\n", "90\n" + QByteArray::number(claimed) + "\n"));
}

// A closed polygon of n vertices around (r, r) with radius r.
inline QByteArray roundPolygon(int n, double r)
{
    QByteArray out = "0\nLWPOLYLINE\n8\n0\n90\n" + QByteArray::number(n) + "\n70\n1\n";
    for (int i = 0; i < n; ++i) {
        const double t = 2.0 * std::numbers::pi * i / n;
        out += "10\n" + number(r + r * std::cos(t)) + "\n20\n" + number(r + r * std::sin(t)) + "\n";
    }
    return out;
}

inline QByteArray insert(const QByteArray &name, double x, double y, long long columns = 1, long long rows = 1,
                         double columnPitch = 0.0, double rowPitch = 0.0)
{
    return "0\nINSERT\n8\n0\n2\n" + name + "\n10\n" + number(x) + "\n20\n" + number(y) + "\n70\n"
           + QByteArray::number(columns) + "\n71\n" + QByteArray::number(rows) + "\n44\n" + number(columnPitch)
           + "\n45\n" + number(rowPitch) + "\n";
}

// One INSERT of a block holding `cell`, in columns × rows copies at the given pitch.
inline QByteArray array(const QByteArray &cell, long long columns, long long rows, double columnPitch, double rowPitch)
{
    return drawing(insert("CELL", 0, 0, columns, rows, columnPitch, rowPitch), block("CELL", cell));
}

// `side` × `side` discs from one INSERT array of one CIRCLE, on a 1 mm pitch and large enough
// that every disc crosses every other: one part, their union.
inline QByteArray mutuallyCrossingDiscs(int side)
{
    return array(circle(0, 0, 0.75 * side + 5.0), side, side, 1.0, 1.0);
}

// The points of one closed outline over a lattice of `lines` × `lines` points on a 2 mm grid
// turned by 30°: first along the rows to and fro through every lattice point, then along the
// columns to and fro with a vertex at each end only, so that every column crosses every row at a
// point that is a vertex of the row and not of the column.
inline QList<QPointF> latticeOutline(int lines)
{
    QList<QPointF> grid;
    for (int row = 0; row < lines; ++row) {
        for (int k = 0; k < lines; ++k)
            grid.append(QPointF(row % 2 ? lines - 1 - k : k, row));
    }
    // The rows end at the last row's far end; the columns run back from there.
    const bool endsRight = lines % 2 == 1;
    for (int k = 0; k < lines; ++k) {
        const int column = endsRight ? lines - 1 - k : k;
        const bool down = k % 2 == 0;
        grid.append(QPointF(column, down ? lines - 1 : 0));
        grid.append(QPointF(column, down ? 0 : lines - 1));
    }
    const double turn = std::numbers::pi / 6.0;
    QList<QPointF> points;
    for (const QPointF &p : std::as_const(grid))
        points.append(2.0 * QPointF(p.x() * std::cos(turn) - p.y() * std::sin(turn),
                                    p.x() * std::sin(turn) + p.y() * std::cos(turn)));
    return points;
}

// That outline as one closed LWPOLYLINE.
inline QByteArray latticePolyline(int lines)
{
    const QList<QPointF> points = latticeOutline(lines);
    QByteArray out = "0\nLWPOLYLINE\n8\n0\n90\n" + QByteArray::number(points.size()) + "\n70\n1\n";
    for (const QPointF &p : points)
        out += "10\n" + number(p.x()) + "\n20\n" + number(p.y()) + "\n";
    return drawing(out);
}

// A square inserted through `levels` blocks, each placing the one below in a 3 × 3 array.
inline QByteArray fanOut(int levels)
{
    QByteArray blocks = block("L0", square(0, 0, 1));
    for (int level = 1; level <= levels; ++level) {
        const double pitch = 2.0 * std::pow(3.0, level - 1);
        blocks += block("L" + QByteArray::number(level),
                        insert("L" + QByteArray::number(level - 1), 0, 0, 3, 3, pitch, pitch));
    }
    return drawing(insert("L" + QByteArray::number(levels), 0, 0), blocks);
}

// A HATCH whose one boundary is a circle of radius 50 made of `edges` arc edges, each turning
// `turns` extra whole turns before it ends.
inline QByteArray turningHatch(int edges, int turns)
{
    QByteArray out = "0\nHATCH\n8\n0\n10\n0\n20\n0\n2\nSOLID\n70\n1\n91\n1\n92\n1\n93\n" + QByteArray::number(edges) + "\n";
    for (int k = 0; k < edges; ++k) {
        const double from = 360.0 * k / edges;
        const double to = 360.0 * (k + 1) / edges + 360.0 * turns;
        out += "72\n2\n10\n0\n20\n0\n40\n50\n50\n" + number(from) + "\n51\n" + number(to) + "\n73\n1\n";
    }
    return drawing(out + "97\n0\n");
}

// One TEXT of `glyphs` letters O, 10 mm high.
inline QByteArray longText(int glyphs)
{
    return drawing("0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n10\n1\n" + QByteArray(glyphs, 'O') + "\n");
}

// Circles of radius 1, 2, … `count` mm around one centre.
inline QByteArray concentricCircles(int count)
{
    QByteArray out;
    for (int r = 1; r <= count; ++r)
        out += circle(0, 0, r);
    return drawing(out);
}

// A plate with columns × rows holes of 6 mm on a 10 mm pitch.
inline QByteArray perforatedPlate(int columns, int rows)
{
    QByteArray out = "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n0\n20\n0\n10\n" + number(10.0 * columns) + "\n20\n0\n10\n"
                     + number(10.0 * columns) + "\n20\n" + number(10.0 * rows) + "\n10\n0\n20\n" + number(10.0 * rows)
                     + "\n";
    out.reserve(qsizetype(columns) * rows * 48);
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j)
            out += circle(5 + 10 * i, 5 + 10 * j, 3);
    return drawing(out);
}

// One LWPOLYLINE of `arcs` half circles of 1 m radius in a row along the x axis: each flattens to
// about a thousand points.
inline QByteArray wideArcPolyline(int arcs)
{
    QByteArray out = "0\nLWPOLYLINE\n8\n0\n90\n" + QByteArray::number(arcs + 1) + "\n70\n0\n";
    out.reserve(qsizetype(arcs) * 32);
    for (int i = 0; i <= arcs; ++i)
        out += "10\n" + number(2000.0 * i) + "\n20\n0\n42\n1\n";
    return drawing(out);
}

// A clamped SPLINE of the given degree with twice as many control points, along a square's sides.
inline QByteArray highDegreeSpline(int degree)
{
    const int n = 2 * degree;
    QByteArray out = "0\nSPLINE\n8\n0\n70\n8\n71\n" + QByteArray::number(degree) + "\n72\n"
                     + QByteArray::number(n + degree + 1) + "\n73\n" + QByteArray::number(n) + "\n";
    // Clamped: the first and last degree + 1 knots repeat, the others run evenly between.
    for (int i = 0; i < n + degree + 1; ++i) {
        const int inner = std::clamp(i - degree, 0, n - degree);
        out += "40\n" + number(double(inner) / (n - degree)) + "\n";
    }
    for (int i = 0; i < n; ++i) {
        const double t = 4.0 * i / (n - 1);
        const double x = t < 1 ? t : t < 2 ? 1 : t < 3 ? 3 - t : 0;
        const double y = t < 1 ? 0 : t < 2 ? t - 1 : t < 3 ? 1 : 4 - t;
        out += "10\n" + number(100 * x) + "\n20\n" + number(100 * y) + "\n";
    }
    return drawing(out);
}

// A closed LWPOLYLINE of `n` vertices, vertex i at (i mod 7, i mod 5) mm: its edges cross one
// another again and again at shared points.
inline QByteArray modCrossingPolyline(int n)
{
    QByteArray out = "0\nLWPOLYLINE\n8\n0\n90\n" + QByteArray::number(n) + "\n70\n1\n";
    for (int i = 0; i < n; ++i)
        out += "10\n" + QByteArray::number(i % 7) + "\n20\n" + QByteArray::number(i % 5) + "\n";
    return drawing(out);
}

// `count` pairs of circles of 4 mm radius, 4 mm apart so that the two of a pair cross, the pairs
// 20 mm apart on a square grid: many small groups of outlines over one another.
inline QByteArray crossingCirclePairs(int count)
{
    const int columns = int(std::ceil(std::sqrt(double(count))));
    QByteArray out;
    out.reserve(qsizetype(count) * 120);
    for (int k = 0; k < count; ++k) {
        const double x = 20.0 * (k % columns), y = 20.0 * (k / columns);
        out += circle(x, y, 4) + circle(x + 4, y, 4);
    }
    return drawing(out);
}

// `count` closed bow ties of 8 mm (a figure 8 drawn as one outline crossing itself once), 12 mm
// apart on a square grid.
inline QByteArray figureEights(int count)
{
    const int columns = int(std::ceil(std::sqrt(double(count))));
    QByteArray out;
    out.reserve(qsizetype(count) * 120);
    for (int k = 0; k < count; ++k) {
        const double x = 12.0 * (k % columns), y = 12.0 * (k / columns);
        out += "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n" + number(x) + "\n20\n" + number(y) + "\n10\n"
               + number(x + 8) + "\n20\n" + number(y + 8) + "\n10\n" + number(x + 8) + "\n20\n" + number(y)
               + "\n10\n" + number(x) + "\n20\n" + number(y + 8) + "\n";
    }
    return drawing(out);
}

// A plate of 100 mm with `count` round holes of 20 mm radius whose centres lie on a grid inside
// a square of 10 mm around the plate's middle: every hole crosses every other.
inline QByteArray mutuallyCrossingHoles(int count)
{
    const int columns = int(std::ceil(std::sqrt(double(count))));
    const double pitch = 10.0 / columns;
    QByteArray out = square(0, 0, 100);
    out.reserve(qsizetype(count) * 60);
    for (int k = 0; k < count; ++k)
        out += circle(45 + pitch * (k % columns), 45 + pitch * (k / columns), 20);
    return drawing(out);
}

// An SVG rectangle inside a group whose transform list holds `items` translations.
inline QByteArray longTransformList(int items)
{
    QByteArray list;
    list.reserve(qsizetype(items) * 20);
    for (int i = 0; i < items; ++i)
        list += "translate(0.001,0) ";
    return "<svg xmlns=\"http://www.w3.org/2000/svg\"><g transform=\"" + list
           + "\"><rect x=\"0\" y=\"0\" width=\"100\" height=\"50\"/></g></svg>\n";
}

// An SVG path of `curves` cubic curves 100 m across, to and fro along the x axis: each flattens
// to some hundreds of points.
inline QByteArray wideCurvePath(int curves)
{
    QByteArray d = "M0 0";
    d.reserve(qsizetype(curves) * 40);
    for (int i = 0; i < curves; ++i) {
        const QByteArray from = i % 2 == 0 ? "0" : "100000", to = i % 2 == 0 ? "100000" : "0";
        d += "C" + from + " 100000 " + to + " 100000 " + to + " 0";
    }
    return "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"" + d + "Z\"/></svg>\n";
}

// "A" places "B" in an array of inner × inner copies; "B", a square, is defined only in a second
// BLOCKS section, after "A" was inserted once. Then "A" is inserted again in an array of
// outer × outer copies, so that every copy of "A" now places a whole array of "B".
inline QByteArray lateBlockDefinition(int inner, int outer)
{
    return "0\nSECTION\n2\nBLOCKS\n" + block("A", insert("B", 0, 0, inner, inner, 10, 10))
           + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + insert("A", 0, 0)
           + "0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n" + block("B", square(0, 0, 8))
           + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + insert("A", 0, 0, outer, outer, 10000, 10000)
           + "0\nENDSEC\n0\nEOF\n";
}

// A square inserted through a chain of `levels` blocks, each inserting the one below once.
inline QByteArray insertChain(int levels)
{
    QByteArray blocks = block("L0", square(0, 0, 10));
    for (int level = 1; level <= levels; ++level)
        blocks += block("L" + QByteArray::number(level), insert("L" + QByteArray::number(level - 1), 0, 0));
    return drawing(insert("L" + QByteArray::number(levels), 0, 0), blocks);
}

// `count` closed triangles that all start at the origin, fanned through a quarter turn without
// touching elsewhere: the parts of a file drawn each from the same corner.
inline QByteArray fanFromOrigin(int count)
{
    QByteArray out;
    out.reserve(qsizetype(count) * 90);
    for (int i = 0; i < count; ++i) {
        const double a0 = 0.5 * std::numbers::pi * i / count;
        const double a1 = a0 + 0.7 * 0.5 * std::numbers::pi / count;
        out += "0\nLWPOLYLINE\n8\n0\n90\n3\n70\n1\n10\n0\n20\n0\n10\n" + number(1000 * std::cos(a0)) + "\n20\n"
               + number(1000 * std::sin(a0)) + "\n10\n" + number(1000 * std::cos(a1)) + "\n20\n"
               + number(1000 * std::sin(a1)) + "\n";
    }
    return drawing(out);
}

// `count` squares of 8 mm drawn one above the other on a 10 mm pitch: the parts of a strip nest,
// each drawn for itself.
inline QByteArray squareColumn(int count)
{
    QByteArray out;
    out.reserve(qsizetype(count) * 110);
    for (int i = 0; i < count; ++i)
        out += square(0, 10.0 * i, 8);
    return drawing(out);
}

// `count` square frames of 40 mm that stop 1 mm short of closing, each around a square of 10 mm
// it takes along, and beside each a square of its own: every part left tells of the frames.
inline QByteArray openFramesBesideSquares(int count)
{
    QByteArray out;
    out.reserve(qsizetype(count) * 400);
    for (int i = 0; i < count; ++i) {
        const double x = 100.0 * i;
        out += "0\nLWPOLYLINE\n8\n0\n90\n5\n70\n0\n";
        const double xs[] = {x, x + 40, x + 40, x, x};
        const double ys[] = {0, 0, 40, 40, 1};
        for (int k = 0; k < 5; ++k)
            out += "10\n" + number(xs[k]) + "\n20\n" + number(ys[k]) + "\n";
        out += square(x + 15, 15, 10) + square(x + 60, 0, 10);
    }
    return drawing(out);
}

// One clamped cubic SPLINE through `points` control points on a circle of radius 500 with a
// 2 mm ripple: an outline traced and written as a single spline.
inline QByteArray tracedSpline(int points)
{
    const int knots = points + 4;
    QByteArray out = "0\nSPLINE\n8\n0\n70\n8\n71\n3\n72\n" + QByteArray::number(knots) + "\n73\n"
                     + QByteArray::number(points) + "\n";
    out.reserve(qsizetype(points) * 60);
    for (int i = 0; i < knots; ++i)
        out += "40\n" + number(double(std::clamp(i - 3, 0, points - 3))) + "\n";
    for (int i = 0; i < points; ++i) {
        // The last point repeats the first, so that the clamped curve closes.
        const double t = 2.0 * std::numbers::pi * (i % (points - 1)) / (points - 1);
        const double r = 500.0 + 2.0 * std::sin(200.0 * t);
        out += "10\n" + number(r * std::cos(t)) + "\n20\n" + number(r * std::sin(t)) + "\n";
    }
    return drawing(out);
}

// One ENTITIES record written as the file gives it, e.g. an ELLIPSE with a ratio of 1e300.
inline QByteArray ellipse(double ratio, double start, double end)
{
    return drawing("0\nELLIPSE\n8\n0\n10\n0\n20\n0\n11\n50\n21\n0\n40\n" + number(ratio) + "\n41\n" + number(start)
                   + "\n42\n" + number(end) + "\n");
}

inline QByteArray text(double height, const QByteArray &letters)
{
    return drawing("0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n" + number(height) + "\n1\n" + letters + "\n");
}

inline QByteArray mtext(const QByteArray &content)
{
    return drawing("0\nMTEXT\n8\n0\n10\n0\n20\n0\n40\n10\n71\n1\n1\n" + content + "\n");
}

inline QByteArray svgDocument(const QByteArray &body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n" + body
           + "</svg>\n";
}

// Groups "u1" … "u<levels>" each drawing the one below twice by `use`, the lowest ("u0") being
// `shape`, and the top group drawn once: 2^levels copies of the shape from a file of some
// hundred bytes per level. `secondCopy(level)` gives the attributes of the second use of a
// level (an offset, a transform), empty for two copies in one place.
template<typename SecondCopy>
inline QByteArray svgDoublingUses(const QByteArray &shape, int levels, SecondCopy secondCopy)
{
    QByteArray defs = "<defs>" + shape;
    for (int level = 1; level <= levels; ++level) {
        const QByteArray below = "#u" + QByteArray::number(level - 1);
        defs += "<g id=\"u" + QByteArray::number(level) + "\"><use xlink:href=\"" + below + "\"/><use xlink:href=\""
                + below + "\" " + secondCopy(level) + "/></g>\n";
    }
    return svgDocument(defs + "</defs><use xlink:href=\"#u" + QByteArray::number(levels) + "\"/>\n");
}

// 2^levels squares of 10 mm on a 12 mm grid (levels even), drawn by doubling uses; the square
// carries a transform list of `items` translations that each copy inherits.
inline QByteArray svgUseGrid(int levels, int items)
{
    QByteArray list;
    for (int i = 0; i < items; ++i)
        list += "translate(0.001,0) ";
    const QByteArray shape = "<rect id=\"u0\" transform=\"" + list + "\" width=\"10\" height=\"10\"/>\n";
    return svgDoublingUses(shape, levels, [](int level) {
        const QByteArray offset = number(12.0 * std::pow(2.0, (level - 1) / 2));
        return (level % 2 ? "x=\"" : "y=\"") + offset + "\"";
    });
}

// 2^levels squares of `size` mm around the origin, each `shrink` of its side smaller than the
// one around it, drawn by doubling uses: the second use of level k scales by (1 - shrink)^(2^(k-1)).
inline QByteArray svgConcentricUses(int levels, double size, double shrink)
{
    const QByteArray shape = "<rect id=\"u0\" x=\"" + number(-size / 2) + "\" y=\"" + number(-size / 2)
                             + "\" width=\"" + number(size) + "\" height=\"" + number(size) + "\"/>\n";
    return svgDoublingUses(shape, levels, [shrink](int level) {
        return "transform=\"scale(" + number(std::pow(1.0 - shrink, std::pow(2.0, level - 1))) + ")\"";
    });
}

// The lattice outline as one SVG path, drawn 2^levels times by doubling uses, each second use
// beside the first: one self-crossing outline in many copies.
inline QByteArray svgDoubledLattice(int lines, int levels)
{
    const QList<QPointF> points = latticeOutline(lines);
    QByteArray d;
    for (const QPointF &p : points)
        d += (d.isEmpty() ? "M" : "L") + number(p.x()) + " " + number(p.y()) + " ";
    const QByteArray shape = "<path id=\"u0\" d=\"" + d + "z\"/>\n";
    const double size = 3.0 * lines + 10.0;
    return svgDoublingUses(shape, levels, [size](int level) {
        const QByteArray offset = number(size * std::pow(2.0, (level - 1) / 2));
        return (level % 2 ? "x=\"" : "y=\"") + offset + "\"";
    });
}

// A round outline of `arcs` arc commands (radius 50) drawn 2^levels times by doubling uses, each
// second use shifted a little: thousands of copies over one another.
inline QByteArray svgDoubledArcs(int arcs, int levels)
{
    QByteArray d = "M100 50";
    for (int i = 1; i <= arcs; ++i) {
        const double t = 2.0 * std::numbers::pi * i / arcs;
        d += " A50 50 0 0 1 " + number(50 + 50 * std::cos(t)) + " " + number(50 + 50 * std::sin(t));
    }
    const QByteArray shape = "<path id=\"u0\" d=\"" + d + " z\"/>\n";
    return svgDoublingUses(shape, levels, [](int level) {
        return "transform=\"translate(" + number(0.3 * level) + "," + number(0.2 * level) + ")\"";
    });
}

// A path of `segments` open strokes of 10 mm drawn 2^levels times by doubling uses, each second
// use beside the first: `segments` × 2^levels open lines.
inline QByteArray svgDoubledOpenLines(int segments, int levels)
{
    QByteArray d;
    for (int i = 0; i < segments; ++i)
        d += "M0 " + QByteArray::number(2 * i) + " L10 " + QByteArray::number(2 * i) + " ";
    const QByteArray shape = "<path id=\"u0\" d=\"" + d + "\"/>\n";
    return svgDoublingUses(shape, levels, [segments](int level) {
        const QByteArray offset = number((level % 2 ? 12.0 : 2.0 * segments + 2) * std::pow(2.0, (level - 1) / 2));
        return (level % 2 ? "x=\"" : "y=\"") + offset + "\"";
    });
}

// A chain of `levels` uses, each drawing a group that holds the next use; the last group holds
// a square.
inline QByteArray svgUseChain(int levels)
{
    QByteArray defs = "<defs><g id=\"c0\"><rect width=\"10\" height=\"10\"/></g>";
    for (int level = 1; level < levels; ++level)
        defs += "<g id=\"c" + QByteArray::number(level) + "\"><use xlink:href=\"#c" + QByteArray::number(level - 1)
                + "\"/></g>";
    return svgDocument(defs + "</defs><use xlink:href=\"#c" + QByteArray::number(levels - 1) + "\"/>\n");
}

// `count` squares of 1 mm, one element each.
inline QByteArray svgManyRects(int count)
{
    QByteArray body;
    body.reserve(qsizetype(count) * 30);
    for (int i = 0; i < count; ++i)
        body += "<rect width=\"1\" height=\"1\"/>\n";
    return svgDocument(body);
}

} // namespace ImportLimitDrawings
