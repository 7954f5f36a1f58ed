// The nesting controller's SVG import: the document's shapes and paths as closed outlines, open
// pieces joined where their ends meet, grouped into part rows of the job.
#include "nestingController.h"
#include "nestingImports.h"

#include "partLoops.h"
#include "polygonNestingGeometry.h"
#include "svgImport.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLineF>
#include <QRegularExpression>

#include <cmath>
#include <numbers>
#include <optional>

namespace {

constexpr int kEllipseSteps = 64;

// What one document gave: its closed outlines in drawing mm, whether an open path was met, and
// the XML error that ended the reading early, if any.
struct SvgOutlines {
    QList<QPolygonF> polygons;
    bool sawOpenPath = false;
    SvgReadError xmlError;
    // Set when the drawing holds more open pieces than the reader joins.
    QString refusal;
    OutlineLimits limits;
};

// An open polyline taken as a piece: closed in its place in the list unless it joins others.
struct OpenPolyline {
    QPainterPath piece;
    QPolygonF closed;
    qsizetype at = 0;
};

// What the reading gathers besides the closed outlines.
struct SvgReading {
    SvgOpenPieces pieces;
    QList<OpenPolyline> polylines;
};

double number(const QXmlStreamAttributes &attributes, QLatin1StringView name)
{
    return attributes.value(name).toDouble();
}

// An attribute that reads as a number; none when it is left out or does not.
std::optional<double> givenNumber(const QXmlStreamAttributes &attributes, QLatin1StringView name)
{
    bool ok = false;
    const double value = attributes.value(name).toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0.0)
        return std::nullopt;
    return value;
}

// The points of a polygon or polyline: pairs whose two numbers both read are taken, others are
// passed over.
QPolygonF pointsOf(const QXmlStreamAttributes &attributes)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString text = attributes.value(QLatin1StringView("points")).toString();
    text.replace(u',', u' ');
    const QStringList tokens = text.split(blanks, Qt::SkipEmptyParts);
    QPolygonF points;
    for (qsizetype i = 0; i + 1 < tokens.size(); i += 2) {
        bool xOk = false;
        bool yOk = false;
        const double x = tokens[i].toDouble(&xOk);
        const double y = tokens[i + 1].toDouble(&yOk);
        if (xOk && yOk)
            points.append(QPointF(x, y));
    }
    return points;
}

QPolygonF closedPolygon(QPolygonF points)
{
    if (!points.isEmpty() && points.first() != points.last())
        points.append(points.first());
    return points;
}

// The closed outline of a circle, ellipse or square-cornered rect (name lower-cased) in its own
// coordinates; empty for other elements, for shapes without a size and for rounded rects.
QPolygonF shapeOutline(const QString &element, const QXmlStreamAttributes &attributes)
{
    if (element == u"rect") {
        const double x = number(attributes, QLatin1StringView("x"));
        const double y = number(attributes, QLatin1StringView("y"));
        const double w = number(attributes, QLatin1StringView("width"));
        const double h = number(attributes, QLatin1StringView("height"));
        if (w > 0.0 && h > 0.0)
            return QPolygonF({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}});
    } else if (element == u"circle") {
        const double r = number(attributes, QLatin1StringView("r"));
        if (r > 0.0)
            return ellipsePolygon(number(attributes, QLatin1StringView("cx")),
                                  number(attributes, QLatin1StringView("cy")), r, r);
    } else if (element == u"ellipse") {
        const double rx = number(attributes, QLatin1StringView("rx"));
        const double ry = number(attributes, QLatin1StringView("ry"));
        if (rx > 0.0 && ry > 0.0)
            return ellipsePolygon(number(attributes, QLatin1StringView("cx")),
                                  number(attributes, QLatin1StringView("cy")), rx, ry);
    }
    return {};
}

// The outline of a rect with rounded corners in its own coordinates; empty for a rect without a
// size or without rounding.
QPainterPath roundedRectPath(const QXmlStreamAttributes &attributes)
{
    const double w = number(attributes, QLatin1StringView("width"));
    const double h = number(attributes, QLatin1StringView("height"));
    const QSizeF corner = svgRectCorner(givenNumber(attributes, QLatin1StringView("rx")),
                                        givenNumber(attributes, QLatin1StringView("ry")), w, h);
    QPainterPath path;
    if (w > 0.0 && h > 0.0 && !corner.isEmpty())
        path.addRoundedRect(number(attributes, QLatin1StringView("x")), number(attributes, QLatin1StringView("y")),
                            w, h, corner.width(), corner.height());
    return path;
}

// The flattened outlines of a path in drawing mm: those whose ends are more than the closing
// gap apart are open and only noted.
void acceptPathOutlines(const QPainterPath &drawn, SvgOutlines &out)
{
    for (const QPolygonF &polygon : flattenOutline(drawn)) {
        if (polygon.size() < 2 || !NestGeometry::coordinateProblem(polygon).isEmpty())
            continue;
        if (QLineF(polygon.first(), polygon.last()).length() > kMaxClosingGapMm) {
            out.sawOpenPath = true;
            continue;
        }
        acceptSvgOutline(polygon, out.polygons, &out.limits);
    }
}

// A polyline is closed as drawn, unless its ends are apart: then it is also a piece, and it is
// closed in its place only when it joins no other piece.
void readPolyline(const QXmlStreamAttributes &attributes, const QTransform &toDrawing, SvgOutlines &out,
                  SvgReading &reading)
{
    const QPolygonF points = toDrawing.map(pointsOf(attributes));
    if (points.isEmpty())
        return;
    if (points.first() == points.last()) {
        acceptSvgOutline(points, out.polygons, &out.limits);
        return;
    }
    QPainterPath piece;
    piece.addPolygon(points);
    reading.pieces.add(piece, u"polyline");
    reading.polylines.append({piece, closedPolygon(points), out.polygons.size()});
}

// Joins the open pieces: a chain that closes is an outline, one that does not is noted as open,
// except an open polyline that joined nothing, which is closed in its place in the list as the
// reader closes every polyline.
void joinPieces(SvgReading &reading, SvgOutlines &out)
{
    out.refusal = reading.pieces.refusal();
    if (!out.refusal.isEmpty())
        return;
    const QList<OpenPolyline> &polylines = reading.polylines;
    QHash<QPair<double, double>, QList<qsizetype>> polylinesByStart;
    for (qsizetype k = 0; k < polylines.size(); ++k) {
        const QPointF start = polylines[k].piece.elementAt(0);
        polylinesByStart[{start.x(), start.y()}].append(k);
    }
    QList<bool> alone(polylines.size(), false);
    for (const QPainterPath &chain : reading.pieces.chained()) {
        const QPointF start = chain.elementAt(0);
        bool isPolyline = false;
        for (const qsizetype k : polylinesByStart.value({start.x(), start.y()})) {
            if (polylines[k].piece == chain) {
                alone[k] = true;
                isPolyline = true;
            }
        }
        if (!isPolyline)
            acceptPathOutlines(chain, out);
    }
    // The last first, so that the places of those before it stay where they were.
    for (qsizetype k = polylines.size() - 1; k >= 0; --k) {
        if (!alone[k])
            continue;
        QList<QPolygonF> accepted;
        acceptSvgOutline(polylines[k].closed, accepted, &out.limits);
        if (!accepted.isEmpty())
            out.polygons.insert(polylines[k].at, accepted.first());
    }
}

// Reads the document to its end or its first XML error; element names in any letter case.
SvgOutlines readSvgOutlines(QIODevice &device)
{
    SvgOutlines out;
    SvgReading reading;
    // Path data of elements that uses draw, read once and placed per copy.
    QHash<qsizetype, QPainterPath> copiedPaths;
    out.xmlError = visitSvgElements(device, [&out, &reading, &copiedPaths](QStringView name,
                                                                           const QXmlStreamAttributes &attributes,
                                                                           const QTransform &toDrawing,
                                                                           qsizetype copyKey) {
        const QString element = name.toString().toLower();
        QPainterPath path;
        if (element == u"path") {
            const auto copied = copiedPaths.constFind(copyKey);
            if (copyKey >= 0 && copied != copiedPaths.cend()) {
                path = toDrawing.map(*copied);
            } else {
                const QString d = attributes.value(QLatin1StringView("d")).toString();
                const QPainterPath own = d.isEmpty() ? QPainterPath() : svgPathData(d);
                if (copyKey >= 0)
                    copiedPaths.insert(copyKey, own);
                path = toDrawing.map(own);
            }
        } else if (element == u"line") {
            const QPointF from(number(attributes, QLatin1StringView("x1")), number(attributes, QLatin1StringView("y1")));
            const QPointF to(number(attributes, QLatin1StringView("x2")), number(attributes, QLatin1StringView("y2")));
            if (from != to) {
                path.moveTo(toDrawing.map(from));
                path.lineTo(toDrawing.map(to));
            }
        } else if (element == u"rect") {
            path = toDrawing.map(roundedRectPath(attributes));
        } else if (element == u"polygon") {
            acceptSvgOutline(toDrawing.map(closedPolygon(pointsOf(attributes))), out.polygons, &out.limits);
            return;
        } else if (element == u"polyline") {
            readPolyline(attributes, toDrawing, out, reading);
            return;
        }
        if (!path.isEmpty()) {
            acceptPathOutlines(reading.pieces.take(path, name), out);
            return;
        }
        const QPolygonF outline = shapeOutline(element, attributes);
        if (!outline.isEmpty())
            acceptSvgOutline(toDrawing.map(outline), out.polygons, &out.limits);
    });
    joinPieces(reading, out);
    return out;
}

} // namespace

QPolygonF ellipsePolygon(double cx, double cy, double rx, double ry)
{
    QPolygonF polygon;
    polygon.reserve(kEllipseSteps + 1);
    for (int i = 0; i < kEllipseSteps; ++i) {
        const double theta = i * 2.0 * std::numbers::pi / kEllipseSteps;
        polygon.append(QPointF(cx + rx * std::cos(theta), cy + ry * std::sin(theta)));
    }
    polygon.append(polygon.first());
    return polygon;
}

void acceptSvgOutline(const QPolygonF &polygon, QList<QPolygonF> &polygons, OutlineLimits *limits)
{
    if (polygon.size() < 3)
        return;
    QPolygonF closed = polygon;
    if (closed.first() != closed.last())
        closed.append(closed.first());
    QPolygonF loop;
    const LoopCheck check = checkLoop(closed, loop);
    if (check == LoopCheck::Kept || check == LoopCheck::Simplified)
        polygons.append(loop);
    if (limits)
        limits->note(check, loop);
}

int NestingController::importSvg(const QString &fileUrl)
{
    const QString path = toLocalFilePath(fileUrl);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        emit errorReported(QStringLiteral("Could not open SVG: %1").arg(path));
        return 0;
    }
    const QString baseName = QFileInfo(path).baseName();
    const int quantity = leadingQuantity(baseName);
    const SvgOutlines outlines = readSvgOutlines(file);
    if (!outlines.xmlError.isEmpty()) {
        emit errorReported(QStringLiteral("SVG file %1 is damaged or incomplete (XML error on line %2: "
                                          "%3) — nothing was imported.")
                               .arg(QFileInfo(path).fileName(), QString::number(outlines.xmlError.line),
                                    outlines.xmlError.text));
        return 0;
    }
    const QString fileName = QFileInfo(path).fileName();
    if (!outlines.xmlError.refusal.isEmpty() || !outlines.refusal.isEmpty()) {
        emit errorReported(QStringLiteral("SVG file %1 was not imported: %2.")
                               .arg(fileName, outlines.xmlError.refusal.isEmpty() ? outlines.refusal
                                                                                 : outlines.xmlError.refusal));
        return 0;
    }
    // Nesting a part without one of its outlines would cut something else than was drawn.
    if (outlines.limits.refusedVertices > 0) {
        emit errorReported(tooDetailedOutlineMessage(fileName, outlines.limits));
        return 0;
    }
    int counter = 0;
    const int added = buildPartsFromPolygons(outlines.polygons, baseName, quantity,
                                             QStringLiteral("svg"), &counter);
    if (added > 0) {
        if (outlines.limits.simplified > 0)
            emit noticeReported(simplifiedOutlinesNotice(fileName, outlines.limits));
        finishDrawingImport(added);
    } else if (outlines.sawOpenPath) {
        emit errorReported(
            QStringLiteral("This SVG has only OPEN paths. Varnisk needs CLOSED contours."));
    } else {
        emit errorReported(QStringLiteral(
            "No supported geometry found. Varnisk reads <polygon>, <polyline>, <rect>, <circle>, "
            "<ellipse>, and <path> (M/L/H/V/Z + simple cubic/quadratic)."));
    }
    return added;
}
