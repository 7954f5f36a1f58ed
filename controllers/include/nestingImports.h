// Shape and naming rules of the nesting controller's own drawing imports.
#pragma once

#include "partLoops.h"

#include <QList>
#include <QPolygonF>
#include <QString>

// The quantity a file name asks for: the whole number at the start of `baseName` (blanks before
// it allowed, no separator needed after it), so "5plate" is 5 and "2024 plate" is 2024. A name
// without leading digits, a number of 1 or less and one beyond the 32-bit range all give 1.
// The caller caps the product with the machine quantity. Thread-safe.
int leadingQuantity(const QString &baseName);

// An ellipse as 64 points evenly spaced in angle from (cx + rx, cy), closed by a 65th point
// equal to the first. Thread-safe.
QPolygonF ellipsePolygon(double cx, double cy, double rx, double ry);

// What the outline limit did to one drawing: outlines simplified to bring them within
// kMaxOutlineVertices, and the most vertices an outline refused as too detailed still had after
// simplifying (0 when none was refused).
struct OutlineLimits {
    int simplified = 0;
    qsizetype refusedVertices = 0;

    // Counts the outcome of one `checkLoop`; `loop` is the loop it wrote.
    void note(LoopCheck check, const QPolygonF &loop);
};

// The error message of a drawing (named by its file name) refused for a too detailed outline.
QString tooDetailedOutlineMessage(const QString &fileName, const OutlineLimits &limits);

// The notice that a drawing's outlines were simplified.
QString simplifiedOutlinesNotice(const QString &fileName, const OutlineLimits &limits);

// Appends `polygon` to `polygons`, explicitly closed, when it is a usable outline: at least 3
// points, finite coordinates within the engine's range, at least 0.05 mm wide or high, and not a
// sliver (2 × area / perimeter at least 0.1 mm); an outline with more than kMaxOutlineVertices
// vertices is appended simplified when that brings it within the limit and left out otherwise,
// and either is counted in `limits` when given. Anything else is left out without a trace.
// Thread-safe.
void acceptSvgOutline(const QPolygonF &polygon, QList<QPolygonF> &polygons, OutlineLimits *limits = nullptr);
