// The nesting controller's SVG import: the document's shapes and paths as closed outlines,
// grouped into part rows of the job.
#include "nestingController.h"
#include "nestingImports.h"

#include "partLoops.h"
#include "polygonNestingGeometry.h"
#include "svgImport.h"

#include <QFile>
#include <QFileInfo>
#include <QLineF>
#include <QRegularExpression>

#include <cmath>
#include <numbers>

namespace {

constexpr int kEllipseSteps = 64;

// What one document gave: its closed outlines in drawing mm, whether an open path was met, and
// the XML error that ended the reading early, if any.
struct SvgOutlines {
    QList<QPolygonF> polygons;
    bool sawOpenPath = false;
    SvgReadError xmlError;
    OutlineLimits limits;
};

double number(const QXmlStreamAttributes &attributes, QLatin1StringView name)
{
    return attributes.value(name).toDouble();
}

// The points of a polygon or polyline, always closed: pairs whose two numbers both read are
// taken, others are passed over.
QPolygonF pointsOutline(const QXmlStreamAttributes &attributes)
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
    if (!points.isEmpty() && points.first() != points.last())
        points.append(points.first());
    return points;
}

// The closed outline of a basic shape element (name lower-cased) in its own coordinates; empty
// for other elements and for shapes without a size.
QPolygonF shapeOutline(const QString &element, const QXmlStreamAttributes &attributes)
{
    if (element == u"polygon" || element == u"polyline")
        return pointsOutline(attributes);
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

// A path element's outlines: subpaths whose ends are more than the closing gap apart are open
// and only noted.
void readPathOutlines(const QXmlStreamAttributes &attributes, const QTransform &toDrawing,
                      SvgOutlines &out)
{
    const QString d = attributes.value(QLatin1StringView("d")).toString();
    if (d.isEmpty())
        return;
    for (const QPolygonF &polygon : flattenOutline(toDrawing.map(svgPathData(d)))) {
        if (polygon.size() < 2 || !NestGeometry::coordinateProblem(polygon).isEmpty())
            continue;
        if (QLineF(polygon.first(), polygon.last()).length() > kMaxClosingGapMm) {
            out.sawOpenPath = true;
            continue;
        }
        acceptSvgOutline(polygon, out.polygons, &out.limits);
    }
}

// Reads the document to its end or its first XML error; element names in any letter case.
SvgOutlines readSvgOutlines(QIODevice &device)
{
    SvgOutlines out;
    out.xmlError = visitSvgElements(device, [&out](QStringView name,
                                                   const QXmlStreamAttributes &attributes,
                                                   const QTransform &toDrawing) {
        const QString element = name.toString().toLower();
        if (element == u"path") {
            readPathOutlines(attributes, toDrawing, out);
            return;
        }
        const QPolygonF outline = shapeOutline(element, attributes);
        if (!outline.isEmpty())
            acceptSvgOutline(toDrawing.map(outline), out.polygons, &out.limits);
    });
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
    if (!outlines.xmlError.refusal.isEmpty()) {
        emit errorReported(QStringLiteral("SVG file %1 was not imported: %2.")
                               .arg(fileName, outlines.xmlError.refusal));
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
