// The wording of a drawing refused for a value its reader could not use, shared by the DXF
// and the SVG reader so that the same fault reads the same in both.
#pragma once

#include <QPainterPath>
#include <QString>

// "<headline> (<place>: <problem>)". The place names the element as its file writes it: a
// DXF entity with its line ("CIRCLE on line 14, group 40"), an SVG element with its attribute
// ("circle r"). Texts are translated in the importer's context. Thread-safe.

// A value that must be there is not: "File is damaged or incomplete (CIRCLE on line 14:
// group 40 is missing)". `what` names the value (a group, an attribute).
QString missingValueRefusal(const QString &place, const QString &what);

// A value that is there but does not read as a finite number (NaN, inf, 1e400, 2O):
// "File is damaged or incomplete (circle r: "NaN" is not a number)". `text` is the value as
// written; a long one is shortened.
QString notANumberRefusal(const QString &place, const QString &text);

// A value that reads as text but not as the kind of value its place takes: "File is damaged or
// incomplete (rect transform: "matrix(1 0 0 1 5)" is not a transform list)". `kind` names what
// was expected, with its article ("a transform list").
QString invalidValueRefusal(const QString &place, const QString &text, const QString &kind);

// A value that reads but cannot be drawn as it stands: "Bad value in the drawing (ELLIPSE on
// line 14, group 40: ratio 1e+300; at most 1)". `problem` says what was found and what is
// taken.
QString badValueRefusal(const QString &place, const QString &problem);

// A value as a refusal quotes it: in double quotes, blanks simplified, a long one shortened.
QString quotedValue(const QString &text);

// A coordinate that reads but lies beyond the nesting engine's range (NestGeometry::
// kMaxCoordinateMm): "Coordinate out of range (CIRCLE on line 6: 1e+12 mm; at most 1e+09 mm)".
// `magnitude` is the absolute value in mm, infinity included.
QString coordinateRangeRefusal(const QString &place, double magnitude);

// A drawing that would expand past a limit of the import: "Drawing too large to import
// (INSERT on line 120: 10000000000 outlines; at most 200000)". `amount` and `limit` are counted
// in `unit` ("outlines", "points", "elements").
QString tooLargeRefusal(const QString &place, double amount, double limit, const QString &unit);

// The largest magnitude of a coordinate of `path` (points and control points), infinity when
// one is not a number; 0 for an empty path. Thread-safe.
double largestPathCoordinate(const QPainterPath &path);

// The plain form the four above share: "<headline> (<place>: <problem>)".
QString importRefusal(const QString &headline, const QString &place, const QString &problem);

// `text` translated in the importer's context, as the readers' refusals and notes are.
// Thread-safe.
QString importText(const char *text);
