// SVG viewports: lengths with units, viewBox and preserveAspectRatio, and the px of old Inkscape
// documents.
#include "svgViewport.h"

#include "importRefusal.h"
#include "partImportController.h"
#include "partLoops.h"

#include <QLineF>
#include <QRectF>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Turns the size attributes of an svg element into transforms, a size and a clip rectangle, and
// cuts paths to a convex polygon. The px scale from `svgMillimetresPerPx` goes into both viewport
// functions, which read the attributes into `Length` and `ViewBox` values, settle the missing
// sides, and let `fitViewBox` build the inner transform. An unreadable length or viewBox ends in a
// refusal with text, an empty viewport in "not drawn". A side of 0 in a size means unknown, so
// percentages of it cannot be resolved. `clippedToViewport` works apart from this, on a path and a
// polygon in the same coordinates.
const QLatin1StringView kInkscapeNamespace("http://www.inkscape.org/namespaces/inkscape");

// One length attribute of an svg element.
struct Length {
    enum Kind {
        Absent, // not written, auto, or (for a size) below zero
        Given,  // `value` in px
        Share,  // `value` as a fraction of the viewport side
        Bad,    // `text` does not read as a number with a unit SVG knows
    };
    Kind kind = Absent;
    double value = 0.0;
    // The trimmed attribute text, kept so that a refusal can quote it.
    QString text;
};

// Physical units become px through `mmPerPx`, so that scaling by the same factor later gives the
// written millimetres back. With 25.4/96 mm per px, "10mm" reads as about 37.8 px.
Length readLength(const QXmlStreamAttributes &attributes, QLatin1StringView name, double mmPerPx, bool isSize)
{
    if (!attributes.hasAttribute(name))
        return {};
    const QString text = attributes.value(name).trimmed().toString();
    if (text.compare(QLatin1StringView("auto"), Qt::CaseInsensitive) == 0)
        return {};
    // Scanning from the end keeps exponents in the number: "1e3" has no unit and reads as 1000,
    // "1e3mm" splits into "1e3" and "mm". Words such as "inf" are all unit, leave an empty number
    // and come out as Bad.
    qsizetype unitStart = text.size();
    while (unitStart > 0 && (text[unitStart - 1].isLetter() || text[unitStart - 1] == u'%'))
        --unitStart;
    const QString unit = text.mid(unitStart).toLower();
    bool ok = false;
    const double number = QStringView(text).left(unitStart).toDouble(&ok);
    const Length bad{Length::Bad, 0.0, text};
    if (!ok || !std::isfinite(number))
        return bad;
    // Tested before the unit, so a negative size counts as absent whatever follows the number.
    // Positions pass `isSize` as false and keep their sign.
    if (isSize && number < 0.0)
        return {};
    // The side it refers to is not known here; "50%" is kept as 0.5 and multiplied out in
    // `resolve`.
    if (unit == u"%")
        return {Length::Share, number / 100.0, text};
    // Absolute units go through millimetres: "12pt" is 12 × 25.4 / 72 = 4.233 mm, which is 16 px
    // at 25.4/96 mm per px and 15 px at 25.4/90.
    const double pxPerMm = 1.0 / mmPerPx;
    double px = 0.0;
    if (unit.isEmpty() || unit == u"px")
        px = number;
    else if (unit == u"mm")
        px = number * pxPerMm;
    else if (unit == u"cm")
        px = number * 10.0 * pxPerMm;
    else if (unit == u"q")
        px = number * 0.25 * pxPerMm;
    else if (unit == u"in")
        px = number * 25.4 * pxPerMm;
    else if (unit == u"pt")
        px = number * 25.4 / 72.0 * pxPerMm;
    else if (unit == u"pc")
        px = number * 25.4 / 6.0 * pxPerMm;
    else
        return bad;
    // A finite number can still overflow in the conversion, as 1e308 in cm does when multiplied by
    // 10.
    if (!std::isfinite(px))
        return bad;
    return {Length::Given, px, text};
}

// Both flags false means no usable viewBox, and `box` counts only when `given` is set. It may then
// still have a zero side, which callers must catch with `isEmpty()` before dividing by it.
struct ViewBox {
    bool given = false;
    bool bad = false;
    QRectF box;
};

// A viewBox with a negative side is as if it were not written, as SVG has it.
ViewBox readViewBox(const QXmlStreamAttributes &attributes)
{
    const QLatin1StringView name("viewBox");
    if (!attributes.hasAttribute(name))
        return {};
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    const QStringList tokens = attributes.value(name).trimmed().toString().split(separators, Qt::SkipEmptyParts);
    ViewBox bad;
    bad.bad = true;
    // An attribute that is present but blank has no tokens and so is bad, not absent.
    if (tokens.size() != 4)
        return bad;
    double numbers[4];
    for (int k = 0; k < 4; ++k) {
        bool ok = false;
        numbers[k] = tokens[k].toDouble(&ok);
        if (!ok || !std::isfinite(numbers[k]))
            return bad;
    }
    // Checked after all four numbers have been read, so a negative side does not hide an
    // unreadable token.
    if (numbers[2] < 0.0 || numbers[3] < 0.0)
        return {};
    return {true, false, QRectF(numbers[0], numbers[1], numbers[2], numbers[3])};
}

// preserveAspectRatio: where the viewBox sits in the viewport (0, ½ or 1 of the room left on
// each axis), and whether it is scaled to fit inside (meet) or to cover it (slice). A value that
// does not read is the default, xMidYMid meet, as SVG has it.
struct Aspect {
    // When set, each axis gets its own scale and the other three fields have no effect.
    bool none = false;
    double alignX = 0.5;
    double alignY = 0.5;
    bool slice = false;
};

// A missing attribute reads as empty text, gives no tokens and so ends in the default as well.
Aspect readAspect(const QXmlStreamAttributes &attributes)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList tokens = attributes.value(QLatin1StringView("preserveAspectRatio"))
                             .trimmed()
                             .toString()
                             .split(blanks, Qt::SkipEmptyParts);
    if (!tokens.isEmpty() && tokens.first() == u"defer")
        tokens.removeFirst();
    if (tokens.isEmpty() || tokens.size() > 2)
        return {};
    Aspect aspect;
    if (tokens.size() == 2) {
        // An unknown second word discards the whole value, even when the alignment before it reads
        // well.
        if (tokens[1] == u"slice")
            aspect.slice = true;
        else if (tokens[1] != u"meet")
            return {};
    }
    const QString &align = tokens[0];
    if (align == u"none") {
        aspect.none = true;
        return aspect;
    }
    static const QRegularExpression alignPattern(QStringLiteral("^x(Min|Mid|Max)Y(Min|Mid|Max)$"));
    const QRegularExpressionMatch match = alignPattern.match(align);
    if (!match.hasMatch())
        return {};
    // The pattern admits three words, so what is neither Min nor Mid is Max: "xMaxYMin" gives 1.0
    // and 0.0.
    const auto share = [](QStringView word) { return word == u"Min" ? 0.0 : word == u"Mid" ? 0.5 : 1.0; };
    aspect.alignX = share(match.capturedView(1));
    aspect.alignY = share(match.capturedView(2));
    return aspect;
}

// Maps the viewBox `box` onto the viewport rectangle; both sides of each are above zero.
QTransform fitViewBox(const QRectF &box, const QRectF &viewport, const Aspect &aspect)
{
    // For a 100 × 50 box on a 200 × 200 viewport the scales are 2 and 4: meet takes 2 for both
    // axes, slice takes 4.
    double sx = viewport.width() / box.width();
    double sy = viewport.height() / box.height();
    if (!aspect.none)
        sx = sy = aspect.slice ? std::max(sx, sy) : std::min(sx, sy);
    // Puts the box's top left corner on the viewport's; the box origin is scaled first because the
    // translation applies after the scale.
    double tx = viewport.x() - box.x() * sx;
    double ty = viewport.y() - box.y() * sy;
    if (!aspect.none) {
        // The room left is negative under slice. In the 100 × 50 on 200 × 200 case, meet leaves
        // 100 in height and Mid moves down by 50; slice leaves -200 in width and Mid moves left by
        // 100.
        tx += aspect.alignX * (viewport.width() - box.width() * sx);
        ty += aspect.alignY * (viewport.height() - box.height() * sy);
    }
    return QTransform(sx, 0.0, 0.0, sy, tx, ty);
}

SvgViewport refused(const QString &refusal)
{
    SvgViewport viewport;
    viewport.outcome = SvgViewport::Refused;
    viewport.refusal = refusal;
    return viewport;
}

SvgViewport notDrawn()
{
    SvgViewport viewport;
    viewport.outcome = SvgViewport::NotDrawn;
    return viewport;
}

QString badLengthRefusal(QLatin1StringView name, const QString &text)
{
    return notANumberRefusal(QStringLiteral("svg ") + name, text);
}

// A length resolved against its viewport side (0 when unknown): false with `refusal` set when
// it cannot be.
bool resolve(const Length &length, QLatin1StringView name, double side, double fallback, double &out,
             QString &refusal)
{
    // On failure `out` stays untouched and `refusal` holds the reason, so callers must look at the
    // result before using `out`.
    switch (length.kind) {
    case Length::Absent:
        out = fallback;
        return true;
    case Length::Given:
        out = length.value;
        return true;
    case Length::Share:
        if (side > 0.0) {
            out = length.value * side;
            return true;
        }
        refusal = missingValueRefusal(QStringLiteral("svg ") + name,
                                      PartImportController::tr("the size of the viewport its percentage refers to"));
        return false;
    case Length::Bad:
        refusal = badLengthRefusal(name, length.text);
        return false;
    }
    return false;
}

} // namespace

double svgMillimetresPerPx(const QXmlStreamAttributes &attributes)
{
    // The lookup by namespace comes first; the prefixed name serves attributes read without
    // namespace processing.
    QStringView version = attributes.value(kInkscapeNamespace, QLatin1StringView("version"));
    if (version.isEmpty())
        version = attributes.value(QLatin1StringView("inkscape:version"));
    static const QRegularExpression numbers(QStringLiteral("^\\s*(\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch match = numbers.match(version);
    // Inkscape before 0.92 counted 90 px to the inch. "0.91" gives 25.4/90, while "0.92.4", "1.0"
    // and a missing version give 25.4/96.
    if (match.hasMatch() && match.capturedView(1).toInt() == 0 && match.capturedView(2).toInt() < 92)
        return 25.4 / 90.0;
    return 25.4 / 96.0;
}

// x and y are not read here: the viewport starts at the origin. Unreadable values are refused
// before an empty viewBox is answered with "not drawn".
SvgViewport outermostSvgViewport(const QXmlStreamAttributes &attributes, double mmPerPx)
{
    const QLatin1StringView widthName("width"), heightName("height");
    Length width = readLength(attributes, widthName, mmPerPx, true);
    Length height = readLength(attributes, heightName, mmPerPx, true);
    if (width.kind == Length::Bad)
        return refused(badLengthRefusal(widthName, width.text));
    if (height.kind == Length::Bad)
        return refused(badLengthRefusal(heightName, height.text));
    const ViewBox viewBox = readViewBox(attributes);
    if (viewBox.bad)
        return refused(badLengthRefusal(QLatin1StringView("viewBox"),
                                        attributes.value(QLatin1StringView("viewBox")).toString()));
    if (viewBox.given && viewBox.box.isEmpty())
        return notDrawn();
    // A percentage of the window a browser would show the drawing in says nothing of its size.
    if (width.kind == Length::Share)
        width = {};
    if (height.kind == Length::Share)
        height = {};

    // From here on each side is either Absent or Given, percentages having been turned into Absent
    // above.
    SvgViewport viewport;
    // Nothing written gives a physical size, so no scale to millimetres is set; `sizeAssumed`
    // tells the caller so. The size is the viewBox's, or stays unset without one.
    if (width.kind == Length::Absent && height.kind == Length::Absent) {
        if (viewBox.given)
            viewport.size = viewBox.box.size();
        viewport.sizeAssumed = true;
        return viewport;
    }
    double w = width.value;
    double h = height.value;
    // A single missing side follows the viewBox's proportions: width 200 with a 100 × 50 box gives
    // height 100. The divisors are above zero because an empty box has already returned.
    if (viewBox.given) {
        if (width.kind == Length::Absent)
            w = h * viewBox.box.width() / viewBox.box.height();
        else if (height.kind == Length::Absent)
            h = w * viewBox.box.height() / viewBox.box.width();
    }
    // The kind has to be tested too: without a viewBox an absent side is also 0 here, but that
    // means unknown and must not suppress the drawing.
    if ((width.kind == Length::Given && w == 0.0) || (height.kind == Length::Given && h == 0.0))
        return notDrawn();
    viewport.outside = QTransform::fromScale(mmPerPx, mmPerPx);
    if (viewBox.given) {
        viewport.inside = fitViewBox(viewBox.box, QRectF(0.0, 0.0, w, h), readAspect(attributes));
        // The size is in the units used inside the element, so with a viewBox it is the box's and
        // not the viewport's.
        viewport.size = viewBox.box.size();
    } else {
        viewport.size = QSizeF(width.kind == Length::Given ? w : 0.0, height.kind == Length::Given ? h : 0.0);
    }
    return viewport;
}

// `parentSize` is in the parent's user units, and a side of 0 there means unknown. `mmPerPx`
// serves just to convert lengths with units; the results stay in the parent's units.
SvgViewport nestedSvgViewport(const QXmlStreamAttributes &attributes, const QSizeF &parentSize, double mmPerPx)
{
    const QLatin1StringView xName("x"), yName("y"), widthName("width"), heightName("height");
    const ViewBox viewBox = readViewBox(attributes);
    if (viewBox.bad)
        return refused(badLengthRefusal(QLatin1StringView("viewBox"),
                                        attributes.value(QLatin1StringView("viewBox")).toString()));
    QString refusal;
    double x = 0.0, y = 0.0;
    // Horizontal percentages refer to the parent's width, vertical ones to its height. The `||`
    // stops at the first failure, so `refusal` keeps that one's text.
    if (!resolve(readLength(attributes, xName, mmPerPx, false), xName, parentSize.width(), 0.0, x, refusal)
        || !resolve(readLength(attributes, yName, mmPerPx, false), yName, parentSize.height(), 0.0, y, refusal))
        return refused(refusal);
    const Length width = readLength(attributes, widthName, mmPerPx, true);
    const Length height = readLength(attributes, heightName, mmPerPx, true);
    if (width.kind == Length::Bad)
        return refused(badLengthRefusal(widthName, width.text));
    if (height.kind == Length::Bad)
        return refused(badLengthRefusal(heightName, height.text));
    // Width and height are 100 % when left out.
    const Length whole{Length::Share, 1.0, QStringLiteral("100%")};
    // A negative size was read as absent, so it becomes 100% here too.
    const Length &w = width.kind == Length::Absent ? whole : width;
    const Length &h = height.kind == Length::Absent ? whole : height;

    SvgViewport viewport;
    if (!viewBox.given) {
        // The size only clips, which the import does not do: an unknown side stays unknown.
        double side = 0.0;
        // Bad lengths have been refused above, so this fails just for a percentage of an unknown
        // side. The side then stays unset and the refusal text is dropped.
        if (resolve(w, widthName, parentSize.width(), 0.0, side, refusal)) {
            if (side == 0.0 && w.kind == Length::Given)
                return notDrawn();
            viewport.size.setWidth(side);
        }
        side = 0.0;
        if (resolve(h, heightName, parentSize.height(), 0.0, side, refusal)) {
            if (side == 0.0 && h.kind == Length::Given)
                return notDrawn();
            viewport.size.setHeight(side);
        }
        // Without a viewBox the content keeps the parent's units and is only moved.
        viewport.inside = QTransform::fromTranslate(x, y);
        // A clip rectangle needs both sides; with one unknown none is set.
        if (viewport.size.width() > 0.0 && viewport.size.height() > 0.0)
            viewport.clip = QRectF(x, y, viewport.size.width(), viewport.size.height());
        return viewport;
    }
    double wide = 0.0, high = 0.0;
    // With a viewBox the size determines the scale, so here an unknown side is a refusal and not a
    // side left open.
    if (!resolve(w, widthName, parentSize.width(), 0.0, wide, refusal)
        || !resolve(h, heightName, parentSize.height(), 0.0, high, refusal))
        return refused(refusal);
    // Also keeps zero sides away from the divisions in `fitViewBox`.
    if (wide == 0.0 || high == 0.0 || viewBox.box.isEmpty())
        return notDrawn();
    const Aspect aspect = readAspect(attributes);
    viewport.inside = fitViewBox(viewBox.box, QRectF(x, y, wide, high), aspect);
    viewport.size = viewBox.box.size();
    // The clip is in the parent's coordinates, before `inside` applies, and is the viewport and
    // not the viewBox. Under slice the scaled box reaches beyond it.
    viewport.clip = QRectF(x, y, wide, high);
    return viewport;
}

namespace {

// Absorbs rounding, both for points on a clip edge and for subpath ends that should meet.
constexpr double kClipToleranceMm = 1e-9;

// A convex polygon's edges, each with the inward side told by `sign` (the winding).
struct ConvexClip {
    explicit ConvexClip(const QPolygonF &polygon) : points(polygon)
    {
        // A repeated closing point would add an edge of zero length, since the last point is
        // joined to the first by the modulo below.
        if (points.size() > 1 && points.first() == points.last())
            points.removeLast();
        // Shoelace sum, whose sign gives the winding. The square (0,0), (10,0), (10,10), (0,10)
        // gives 200 and sign 1; in reverse order it gives -200 and sign -1, so inside is positive
        // either way.
        double twiceArea = 0.0;
        for (qsizetype i = 0; i < points.size(); ++i) {
            const QPointF &a = points[i], &b = points[(i + 1) % points.size()];
            twiceArea += a.x() * b.y() - b.x() * a.y();
        }
        sign = twiceArea < 0.0 ? -1.0 : 1.0;
    }
    // How far p lies inside edge i (negative: outside), in mm.
    double inside(qsizetype i, QPointF p) const
    {
        const QPointF &a = points[i], &b = points[(i + 1) % points.size()];
        const double length = QLineF(a, b).length();
        // Coinciding points define no side, so such an edge excludes nothing. The negated test
        // also catches a NaN length.
        if (!(length > 0.0))
            return 0.0;
        // The cross product over the edge length is the distance: for the edge (0,0) to (10,0)
        // with sign 1, the point (5,3) gives 3 and (5,-2) gives -2.
        return sign * ((b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x())) / length;
    }
    bool holds(QPointF p) const
    {
        for (qsizetype i = 0; i < points.size(); ++i) {
            if (inside(i, p) < -kClipToleranceMm)
                return false;
        }
        return true;
    }
    // The part of segment a→b inside the polygon as parameters [t0, t1] (Cyrus-Beck); false
    // when none of it is.
    bool clipSegment(QPointF a, QPointF b, double &t0, double &t1) const
    {
        t0 = 0.0;
        t1 = 1.0;
        for (qsizetype i = 0; i < points.size(); ++i) {
            const double da = inside(i, a), db = inside(i, b);
            if (da < 0.0 && db < 0.0)
                return false;
            // The distance changes linearly along the segment. From -2 to 8 it enters at -2 / -10
            // = 0.2; from 8 to -2 it leaves at 8 / 10 = 0.8. The signs differ in both branches, so
            // the divisor is not zero.
            if (da < 0.0)
                t0 = std::max(t0, da / (da - db));
            else if (db < 0.0)
                t1 = std::min(t1, da / (da - db));
            // Entering one edge after leaving another means the segment passes by a corner. Equal
            // values are kept: it touches at one point.
            if (t0 > t1)
                return false;
        }
        return true;
    }
    QPolygonF points;
    double sign = 1.0;
};

// The subpaths of a path, each with whether it ends where it starts.
void splitSubpaths(const QPainterPath &path, QPainterPath &closed, QPainterPath &open)
{
    // The boolean operation on the closed part depends on the fill rule, which decides what counts
    // as a hole.
    closed.setFillRule(path.fillRule());
    QPainterPath current;
    QPointF start;
    // Files the subpath collected so far. It runs before each new start and once after the loop,
    // and drops a lone move, including the empty path of the first call.
    auto finish = [&] {
        if (current.elementCount() < 2)
            return;
        const QPointF end = current.currentPosition();
        const bool isClosed = std::abs(end.x() - start.x()) <= kClipToleranceMm
                              && std::abs(end.y() - start.y()) <= kClipToleranceMm;
        (isClosed ? closed : open).addPath(current);
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            finish();
            current = QPainterPath();
            start = QPointF(e.x, e.y);
            current.moveTo(start);
            break;
        case QPainterPath::LineToElement:
            current.lineTo(e.x, e.y);
            break;
        case QPainterPath::CurveToElement:
            // QPainterPath stores a cubic as three elements, the first control point followed by
            // two data elements, so the index skips those two.
            if (i + 2 < path.elementCount()) {
                const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
                current.cubicTo(QPointF(e.x, e.y), QPointF(c2.x, c2.y), QPointF(end.x, end.y));
                i += 2;
            }
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    finish();
}

// The path with every subpath closed: the boolean operations of QPainterPath hand back regions
// whose subpaths end short of their start, closed only as a fill closes them.
QPainterPath closedSubpaths(const QPainterPath &path)
{
    QPainterPath out;
    out.setFillRule(path.fillRule());
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            // A subpath is closed when the next one starts; the last has no successor and is
            // closed after the loop.
            if (i > 0)
                out.closeSubpath();
            out.moveTo(e.x, e.y);
            break;
        case QPainterPath::LineToElement:
            out.lineTo(e.x, e.y);
            break;
        case QPainterPath::CurveToElement:
            if (i + 2 < path.elementCount()) {
                const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
                out.cubicTo(QPointF(e.x, e.y), QPointF(c2.x, c2.y), QPointF(end.x, end.y));
                i += 2;
            }
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    if (path.elementCount() > 0)
        out.closeSubpath();
    return out;
}

} // namespace

// Closed subpaths are cut as regions and open ones as lines, because a boolean operation would
// treat an open line as a filled area. `cut` is set but not cleared, so the caller must initialise
// it and can gather it over several paths.
QPainterPath clippedToViewport(const QPainterPath &path, const QPolygonF &clip, bool &cut)
{
    const ConvexClip convex(clip);
    if (convex.points.size() < 3)
        return path;
    // The polygon is convex, so when it holds the four corners it holds everything between them,
    // and the path goes back with its curves untouched.
    const QRectF bounds = path.controlPointRect();
    if (convex.holds(bounds.topLeft()) && convex.holds(bounds.topRight()) && convex.holds(bounds.bottomLeft())
        && convex.holds(bounds.bottomRight()))
        return path;
    // The control points may poke out where the curve does not.
    const QRectF exact = path.boundingRect();
    if (convex.holds(exact.topLeft()) && convex.holds(exact.topRight()) && convex.holds(exact.bottomLeft())
        && convex.holds(exact.bottomRight()))
        return path;
    // Decided from the bounding box: a path wholly outside sets it too and comes back empty.
    cut = true;
    QPainterPath closed, open;
    splitSubpaths(path, closed, open);
    QPainterPath out;
    if (!closed.isEmpty()) {
        QPainterPath window;
        window.addPolygon(convex.points);
        // The constructor removed any repeated end point, so the outline has to be closed here.
        window.closeSubpath();
        out = closedSubpaths(closed.intersected(window));
    }
    for (const QPolygonF &polyline : flattenOutline(open)) {
        // True while the output ends exactly at the current polyline point, so that the next piece
        // continues the same subpath.
        bool joined = false;
        for (qsizetype i = 1; i < polyline.size(); ++i) {
            double t0 = 0.0, t1 = 1.0;
            const QPointF a = polyline[i - 1], b = polyline[i];
            if (!convex.clipSegment(a, b, t0, t1)) {
                joined = false;
                continue;
            }
            const QPointF from = a + t0 * (b - a), to = a + t1 * (b - a);
            // With a window from 0 to 10 on both axes, the polyline (-5,5), (5,5), (5,15) starts
            // at (0,5) with t0 = 0.5, runs on through (5,5) without a new move and ends at (5,10).
            if (!joined || t0 > 0.0)
                out.moveTo(from);
            out.lineTo(to);
            // A segment cut before its end has left the polygon, so whatever comes back in starts
            // a new subpath.
            joined = t1 >= 1.0;
        }
    }
    return out;
}
