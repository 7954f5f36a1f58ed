// The parts library's SVG reader.
#pragma once

#include "importedPart.h"

#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <QTransform>
#include <QXmlStreamAttributes>

#include <QSizeF>

#include <functional>
#include <optional>

class QIODevice;

class PartImportController;
struct DrawingImportReport;

// Reads the rect, circle, ellipse, line, polygon, polyline and path elements of one SVG file into
// parts (geometry, size and measures filled; ids, names and quantities left to the caller).
// Coordinates are the drawing's millimetres as visitSvgElements gives them. Open pieces (lines,
// polylines, subpaths that do not end where they start) are joined where their ends meet
// (SvgOpenPieces) before the loops are closed. Every part's note says what the reading took for
// granted or did not do: "No size in the drawing — read as millimetres" when the outermost svg
// element gives no size, and, with the status set to issues, the viewports fitted by "slice"
// that were drawn whole; every part lists the outlines that did not close and counts the open
// lines outside every part (tellWhatIsNotCut). An empty list means failure, and the
// reason is then written through `reason` when it is given; a document that is not well-formed
// XML to its end gives no part, and the reason names the XML error and its line. `controller` is not used. Reads
// only the given file; any thread. An import cancel on the calling thread (ImportCancel) stops
// the reading inside the file: no part, and the reason "Import cancelled". With `report`, the
// import also says why it gave no part and tells what it meets on the way
// (drawingImportReport.h).
QList<ImportedPart> importSvgFile(PartImportController *controller, const QString &path, QString *reason);
QList<ImportedPart> importSvgFile(PartImportController *controller, const QString &path, QString *reason,
                                  DrawingImportReport *report);

// The outline that an SVG path's "d" text draws, in its own coordinates. A whole number may end
// with a point ("1.", "1.e5"). Without `badNumber`, unusable data loses only what it spoils and
// characters between tokens are passed over. With `badNumber` given, the data is held to SVG's
// grammar: a number too large for a double or beyond the engine's range, or a character that
// may not stand between tokens (a letter that is no command, as in "NaN", "1e,2" or "10px"),
// ends the reading: the path is empty and `badNumber` holds the number or the word around the
// character as written. Time linear in the
// length of the text. Thread-safe; an import cancel on the calling thread (ImportCancel) ends
// the reading with an empty path.
QPainterPath svgPathData(const QString &d, QString *badNumber = nullptr);

// One token of SVG path data: a command letter or a number, the characters [start, end).
struct SvgPathToken {
    enum Kind { End, Command, Number };
    Kind kind = End;
    qsizetype start = 0;
    qsizetype end = 0;
};

// The first token of `d` that starts at or after `from`; kind End when none is left. A command
// is one of the letters MmLlHhVvCcQqSsTtAaZz. A number is an optional minus, then digits with at
// most one point and at least one digit after it ("-.5", "12", "1.5"), then an optional
// exponent: e or E, an optional sign and at least one digit. Whatever lies between tokens is
// passed over (blanks, commas, a plus sign, other letters), so "1.5.5" is 1.5 and .5, "1e,2" is
// 1 and 2, and "+5" is 5. Reading a text token after token costs time linear in its length.
// Thread-safe.
SvgPathToken nextSvgPathToken(QStringView d, qsizetype from);

// Why an SVG document could not be read to its end: the XML reader's error text, without its
// closing full stop, and the line it stopped on (empty when the document was read whole).
// `refusal` says why a well-formed document could not be drawn as written: a transform list or
// use offset that does not read, a transform that leaves nothing to draw, an svg element's x, y,
// width, height or viewBox that does not read, a use whose target is missing, that refers back
// to itself or that lies deeper in a chain of uses than the import follows, or more elements
// (read, or drawn by uses) than the import takes; empty when it was drawn whole.
// What a walk says of how it read the document: the outermost svg element gave no size, so its
// user units were read as millimetres (`sizeAssumed`).
struct SvgReadError {
    QString text;
    qint64 line = 0;
    QString refusal;
    bool sizeAssumed = false;
    bool isEmpty() const { return text.isEmpty(); }
};

// Reads an SVG document whole and, when it is well formed, hands every element that is drawn to
// `visit`, in document order: its local name, its attributes, and the transform from its
// coordinates to the drawing's millimetres, made of its own `transform` attribute and those of
// its ancestors and of the viewports of the svg elements around it (svgViewport.h: the outermost one's width,
// height and viewBox give the millimetres, a nested one places its content by its x, y, width,
// height and viewBox, unclipped). What is never drawn is not visited: the content of defs,
// clipPath, mask, symbol, marker and pattern, elements with display none and their descendants,
// and elements whose visibility is hidden or collapse (inherited; a descendant may be visible
// again); display and visibility count alike from the attribute, the style attribute and the
// rules of the document's style elements that name a class or an id (svgStyleSheet.h). A `use`
// draws its target (with its descendants) after the use itself, moved by the use's x and y and
// transforms, with the use's visibility as inherited; its target may lie in undrawn content. A
// symbol or svg element that a use draws is a viewport of the use's width and height (its own,
// or 100 %, where the use gives none) that its viewBox is fitted into, as a nested svg element
// is; a symbol drawn where it stands is never drawn. `clips` lists the nested viewports around
// the element that hide what lies beyond them (those whose overflow is not visible or auto), each
// as its rectangle in drawing mm, innermost last; the outermost svg element clips nothing. A
// clip path does not cut what it clips. Each element's own attributes (display, visibility,
// transform) are read once, however many uses draw it; an element that a use draws is handed
// over with `copyKey`, its place in the document, the same each time it is drawn (and -1 for an
// element drawn where it stands), so that the visitor too can build its shape once. A transform
// list that is not well formed, a number in it that does not read, and a transform that leaves
// nothing to draw (scales to a line or a point, its product with its ancestors' included) are
// refusals. On an XML error nothing is visited; on a refusal the walk stops there; a document
// of more than a million elements is refused as it is read, before any is visited.
// An import cancel on the calling thread (ImportCancel) stops the reading and the walk, so
// that what was visited is only part of the drawing. Any thread.
using SvgElementVisitor = std::function<void(QStringView element,
                                             const QXmlStreamAttributes &attributes,
                                             const QTransform &toDrawing, qsizetype copyKey,
                                             const QList<QPolygonF> &clips)>;
SvgReadError visitSvgElements(QIODevice &device, const SvgElementVisitor &visit);

// The corner radii of an SVG rect of width `w` and height `h` from its rx and ry (none when left
// out, auto or below zero): each defaults to the other and is at most half its side. An empty
// size, square corners, when either comes to 0 or neither is given. Thread-safe.
QSizeF svgRectCorner(std::optional<double> rx, std::optional<double> ry, double w, double h);

// The open pieces of one SVG drawing (lines, polylines and subpaths that do not end where they
// start), gathered shape by shape in drawing millimetres and joined once the drawing is read,
// as the DXF clean-up joins a drawing's pieces (DxfBlock::cleanDxfPaths): ends within 0.05 mm
// meet, a piece drawn twice counts once. One drawing may hold kMaxPieces; past that the
// drawing is to be refused with `refusal()`. One object per drawing, on one thread.
class SvgOpenPieces
{
public:
    // Far more pieces than a drawing of parts holds; each costs some 200 bytes until joined.
    static constexpr qsizetype kMaxPieces = 1'000'000;

    // Takes the subpaths of `path` that do not end where they start, each as a piece of its
    // own, and returns the path without them (the same path when it has none). `element` names
    // the shape in a refusal.
    QPainterPath take(const QPainterPath &path, QStringView element);

    // Takes one open piece whole.
    void add(const QPainterPath &piece, QStringView element);

    // Empty while the drawing is within the limit.
    const QString &refusal() const { return m_refusal; }

    // The pieces joined end to end, a chain that closes ending where it starts; a piece that
    // meets no other comes back as it was given. Empties the gathered pieces.
    QList<QPainterPath> chained();

private:
    QList<QPainterPath> m_pieces;
    QString m_refusal;
};
