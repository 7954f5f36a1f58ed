// Where an svg element puts what it holds: the size of the document's user unit in millimetres
// and the placing of a nested svg element's content.
#pragma once

#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <QXmlStreamAttributes>

// Millimetres per px, and per length written without a unit, in the document whose outermost
// svg element has `attributes`: 25.4 / 96 as CSS defines the px, or 25.4 / 90 in a document
// whose inkscape:version names a version before 0.92, since those versions drew at 90 px per
// inch and Inkscape still reads their documents so. Thread-safe.
double svgMillimetresPerPx(const QXmlStreamAttributes &attributes);

// How one svg element's content lies in its parent: a point of the content is mapped by
// `inside`, then by the element's own `transform` attribute, then by `outside`, into the
// coordinates of the element's parent (the drawing's millimetres for the outermost element).
struct SvgViewport {
    enum Outcome {
        Drawn,    // the content is drawn as the transforms say
        NotDrawn, // a width, height or viewBox size of zero: SVG draws none of the content
        Refused,  // a value that does not read; `refusal` says which
    };
    Outcome outcome = Drawn;
    QTransform inside;
    QTransform outside;
    // The viewport that percentages inside the content refer to, in the content's user units; a
    // side of 0 where the document does not give it.
    QSizeF size;
    QString refusal;
    // The outermost element gives no size: a user unit is taken for a millimetre.
    bool sizeAssumed = false;
    // What SVG shows of a nested viewport's content: the viewport's rectangle in the coordinates
    // `inside` maps the content to. Null for the outermost element (a part drawn beside the page
    // is still a part) and where a side of the viewport is not known.
    QRectF clip;
};

// The outermost svg element of a document whose px is `mmPerPx` millimetres. Its width and
// height (mm, cm, in, pt, pc, Q, px or no unit) give the drawing's size, and its viewBox, fitted
// by preserveAspectRatio, the user units in it; without a viewBox a user unit is a px. A side
// left out (or given as a percentage, auto or a negative length) follows from the other by the
// viewBox's proportions. With neither side given, a user unit is a millimetre and the viewBox
// is not applied (`sizeAssumed`). x and y are not read, as SVG ignores them here. A width, height or viewBox
// whose numbers or units do not read refuses the drawing. Thread-safe.
SvgViewport outermostSvgViewport(const QXmlStreamAttributes &attributes, double mmPerPx);

// An svg element inside another, whose content's viewport is `parentSize` in the parent's user
// units (a side of 0 where unknown). Its x, y, width and height are lengths in those units
// (absolute units at the document's px, percentages of `parentSize`; width and height default
// to 100 %), and its viewBox is fitted into that rectangle by preserveAspectRatio. A
// percentage of an unknown viewport side refuses the drawing where the placing needs it, as
// does a value that does not read. The content is not clipped here: `clip` is the viewport's
// rectangle, for the caller to clip to (clippedToViewport). Thread-safe.
SvgViewport nestedSvgViewport(const QXmlStreamAttributes &attributes, const QSizeF &parentSize, double mmPerPx);

// `path` (drawing mm) cut to the convex polygon `clip` (drawing mm, either way round, explicitly
// closed), as SVG shows it through a viewport: a closed outline becomes the outline of the region
// it shares with the polygon (the path's fill rule), an open one the pieces of it that lie inside.
// The path comes back as it is, with `cut` left false, when it lies inside the polygon within
// 1e-9 mm; otherwise `cut` is set, and an empty path means nothing of it shows. Curves of an open
// outline that is cut are flattened. Thread-safe.
QPainterPath clippedToViewport(const QPainterPath &path, const QPolygonF &clip, bool &cut);
