// Regions that loops bound together, worked out with Clipper: what one loop encloses, what two
// share, and what a set of loops makes when some add and some take away.
#pragma once

#include <QList>
#include <QPolygonF>

// Clipper units per mm the regions are worked out in: 10 nm, so that a part of 10 m still fits
// Clipper's fast integer range.
inline constexpr double kRegionUnitsPerMm = 1e5;

// The loops a region comes back as: simple and explicitly closed, outer loops counter-clockwise
// (positive signed area) before the holes, clockwise. Coordinates are rounded to the units above.
// Pieces too small or too thin for the import to keep (under 0.05 mm both ways, or 2 × area /
// perimeter below 0.1 mm) are left out. Where two loops of the answer would touch at a point (a
// hole meeting the outline around it, two openings meeting corner to corner), the one around
// empty space gives way by 1e-4 mm, so that every loop keeps clear of every other as the layout
// check asks; loops around material may touch (they become separate parts).

// The region an explicitly closed loop encloses under the non-zero rule. Thread-safe.
QList<QPolygonF> nonZeroLoops(const QPolygonF &loop);

// What two explicitly closed loops (either way round) enclose in common.
struct LoopOverlap {
    double area = 0.0;      // mm²
    double perimeter = 0.0; // mm, of the shared region's outline
    // A region thinner than the import keeps (2 × area / perimeter below 0.1 mm), or nothing.
    bool slight() const;
};
LoopOverlap loopOverlap(const QPolygonF &a, const QPolygonF &b);

// One piece of a region: what the `adding` loops enclose together, less what the `taking` loops
// enclose (each loop taken whole, either way round; non-zero rule).
struct RegionPiece {
    QList<QPolygonF> adding;
    QList<QPolygonF> taking;
};

// What a united region is: material (its outer loops bound parts, its holes openings) or
// openings (its outer loops bound holes of the parts around them, its holes islands).
enum class RegionKind { Material, Openings };

// The union of the pieces' regions. A region of up to 64 loops is one Clipper call per piece; a
// larger one is united in a balanced tree of calls over runs of 64 loops taken in the order
// given, since one call over thousands of loops that all cross one another costs the square of
// their crossings. `work`, when given, grows by the points handed to Clipper, and `dropped` by the
// pieces too small or too thin to keep. Thread-safe.
QList<QPolygonF> unitedRegion(const QList<RegionPiece> &pieces, RegionKind kind, qsizetype *work = nullptr,
                              int *dropped = nullptr);
