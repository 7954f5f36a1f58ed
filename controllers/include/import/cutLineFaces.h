// The faces that the cut lines of one drawing enclose where open lines meet closed outlines or one
// another: panels drawn with common lines, notches drawn as open lines from an outline, outlines
// finished by another path.
#pragma once

#include "importedPart.h"
#include "partLoops.h"

#include <QList>
#include <QPolygonF>
#include <QRectF>

// How close an open line's end must come to another line to end on it: the joining distance of
// the clean-up, at which pieces of one outline are chained.
inline constexpr double kLineEndJoinMm = 0.05;

// The bounded faces of one plane arrangement of lines (drawing mm): closed strokes explicitly
// closed, open ones as drawn. All strokes are noded where they cross or touch, an open stroke's
// end within kLineEndJoinMm of another stroke ending on it; stubs and dangling ends, and lines
// that only join two faces' outlines, bound nothing and are left out.
struct ArrangementFaces {
    // Counter-clockwise with y up (positive signed area), explicitly closed, simple or touching
    // themselves at a vertex.
    QList<QPolygonF> faces;
    // Per stroke, whether some edge of it bounds a face.
    QList<bool> bounds;
    // False when the work allowed ran out before the faces were found.
    bool complete = true;
};
// `work` bounds the segment pairs compared. Thread-safe.
ArrangementFaces arrangementFaces(const QList<QPolygonF> &strokes, const QList<bool> &open,
                                  qsizetype work = 50'000'000);

// The closed loops and the open lines of one drawing (drawing mm) to parts. Open lines (the
// `OpenPath` records of `skipped`, with their points) that cross or end on the outlines of
// material or one another are taken with those outlines as one plane arrangement, and each face
// its lines enclose is a part of its own: panels drawn with common lines whatever way they meet,
// the material on each side of a notch drawn as open lines. A closed loop inside a face nests in
// it as loopsToParts nests loops; a loop inside the faces of one arrangement together but inside
// none of them alone (a slot across a common line) is a hole cut whole from every face it lies
// over. The open lines that bound a face leave `skipped`; the others stay, to be told as not cut.
// Holes (loops inside an outline of material) are never part of an arrangement: a line across a
// hole cuts nothing. Faces of an arrangement that lies inside a loop of the drawing are loops of
// it, nested as loopsToParts nests them. Without open lines that meet anything, this is
// loopsToParts(loops, partBounds, CrossingLoops::Join, points). Parts come largest contour first,
// `partBounds` as loopsToParts fills it; empty, and `points` marked, when a repair is refused.
// Thread-safe.
QList<ImportedPart> cutLinesToParts(QList<QPolygonF> &&loops, QList<SkippedOutline> &skipped,
                                    QList<QRectF> *partBounds, DrawingPoints *points);
