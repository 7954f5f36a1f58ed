// SVG drawings to parts: basic shapes and path data, with element and group transforms.
#include "svgImport.h"

#include "partImportController.h"
#include "partMeasures.h"

#include <QFile>
#include <QPointF>
#include <QRegularExpression>
#include <QTransform>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

// Any run of blanks and commas counts as one separator. The pattern is a function-local static,
// built on first use and shared by the transform and points readers.
const QRegularExpression &pointSeparatorPattern()
{
    static const QRegularExpression pattern(QStringLiteral("[\\s,]+"));
    return pattern;
}

// Matches one transform item at the start of the text, after any separators: capture 1 is the
// name, capture 2 the raw arguments. The anchor matters, because without it the reader would jump
// over unknown text to a later item instead of stopping there.
const QRegularExpression &transformItemPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^[\\s,]*(matrix|translate|scale|rotate|skewX|skewY)\\s*\\(([^()]*)\\)"));
    return pattern;
}

// QChar::isDigit would also accept the digits of other scripts, which are not part of path
// numbers.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The letter e is not among the commands, which is what lets it serve as the exponent sign in
// numbers.
bool isPathCommand(QChar c)
{
    switch (c.unicode()) {
    case u'M': case u'm': case u'L': case u'l': case u'H': case u'h': case u'V': case u'v':
    case u'C': case u'c': case u'Q': case u'q': case u'S': case u's': case u'T': case u't':
    case u'A': case u'a': case u'Z': case u'z':
        return true;
    default:
        return false;
    }
}

// Where the number that starts at `at` ends, or `at` when none starts there. A digit run
// followed by a point that no digit follows ends before the point ("1." is 1), and an exponent
// counts only with a digit ("1e" is 1, the e is passed over).
qsizetype numberEndAt(QStringView d, qsizetype at)
{
    const qsizetype n = d.size();
    qsizetype i = at;
    if (i < n && d[i] == u'-')
        ++i;
    const qsizetype integerStart = i;
    while (i < n && isAsciiDigit(d[i]))
        ++i;
    qsizetype end = at;
    // The integer part may be missing, so "-.5" is one number. A second point starts a new number:
    // "1.5.5" reads as 1.5 and then .5.
    if (i + 1 < n && d[i] == u'.' && isAsciiDigit(d[i + 1])) {
        i += 2;
        while (i < n && isAsciiDigit(d[i]))
            ++i;
        end = i;
    } else if (i > integerStart) {
        end = i;
    } else {
        return at;
    }
    // Looks ahead with its own index, and end moves only once a digit is found. "2e-3" is taken
    // whole, while "2e-" ends after the 2.
    qsizetype e = end;
    if (e < n && (d[e] == u'e' || d[e] == u'E')) {
        ++e;
        if (e < n && (d[e] == u'+' || d[e] == u'-'))
            ++e;
        if (e < n && isAsciiDigit(d[e])) {
            while (e < n && isAsciiDigit(d[e]))
                ++e;
            end = e;
        }
    }
    return end;
}

double degreesToRadians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// Reads one "d" text. Numbers gather behind the pending command letter and are applied when
// the next letter arrives or the text ends; a command's group of numbers repeats while numbers
// remain, and a number missing from an incomplete group reads 0.
class PathDataReader
{
public:
    QPainterPath read(QStringView d)
    {
        qsizetype pos = 0;
        for (;;) {
            const SvgPathToken token = nextSvgPathToken(d, pos);
            if (token.kind == SvgPathToken::End)
                break;
            if (token.kind == SvgPathToken::Command) {
                // The numbers gathered so far belong to the previous letter, so they must be
                // applied before m_command is replaced.
                applyPathCommand();
                m_command = d[token.start];
                // Closing takes no numbers, so there is nothing to wait for and it is applied at
                // once.
                if (m_command == u'Z' || m_command == u'z') {
                    applyPathCommand();
                    m_command = QChar();
                }
                pos = token.end;
                continue;
            }
            const QStringView text = d.sliced(token.start, token.end - token.start);
            // Arc flags are single digits and may be written without separators ("0120").
            if (expectsArcFlag() && text.size() > 1 && (text[0] == u'0' || text[0] == u'1')) {
                m_numbers.append(text[0] == u'1' ? 1.0 : 0.0);
                // Steps over one digit only, so the rest of the token is scanned again. In "a5 5 0
                // 0120 10" the text "0120" gives the flags 0 and 1 and then x = 20.
                pos = token.start + 1;
                continue;
            }
            m_numbers.append(text.toDouble());
            pos = token.end;
        }
        applyPathCommand();
        return m_path;
    }

private:
    // An arc group has seven numbers: two radii, rotation, two flags, x and y. The flags are
    // therefore at positions 3 and 4, and the remainder by 7 keeps this right when several groups
    // follow one letter.
    bool expectsArcFlag() const
    {
        const qsizetype index = m_numbers.size() % 7;
        return (m_command == u'A' || m_command == u'a') && (index == 3 || index == 4);
    }

    double nextPathNumber() { return m_next < m_numbers.size() ? m_numbers[m_next++] : 0.0; }

    // The coordinates are read in two statements because the order in which function arguments are
    // evaluated is not fixed, and x must be taken first.
    QPointF nextPoint(bool relative, const QPointF &origin)
    {
        const double x = nextPathNumber();
        const double y = nextPathNumber();
        return relative ? origin + QPointF(x, y) : QPointF(x, y);
    }

    void applyPathCommand()
    {
        if (m_command.isNull())
            return;
        const bool relative = m_command.isLower();
        const QChar letter = m_command.toUpper();
        m_next = 0;
        bool firstGroup = true;
        // The loop below runs only while numbers remain, and a closing command has none, so it
        // needs this call of its own.
        if (letter == u'Z')
            applyGroup(letter, relative, firstGroup);
        // Ends in all cases, because a group either takes at least one number or clears the list.
        while (m_next < m_numbers.size()) {
            applyGroup(letter, relative, firstGroup);
            firstGroup = false;
        }
        m_numbers.clear();
        m_next = 0;
    }

    // Draws one segment and moves the pen. Relative points are all measured from the pen position
    // at the start of the segment, which is why it is copied to from before m_current changes.
    void applyGroup(QChar letter, bool relative, bool firstGroup)
    {
        const QPointF from = m_current;
        QChar segment = letter;
        switch (letter.unicode()) {
        case u'M':
            m_current = nextPoint(relative, from);
            // Only the first pair after the letter moves the pen; further pairs are lines. "M0 0
            // 10 0" moves to the origin and draws to (10, 0), and m_start stays at the origin for
            // a later close.
            if (firstGroup) {
                m_path.moveTo(m_current);
                m_start = m_current;
            } else {
                m_path.lineTo(m_current);
                segment = u'L';
            }
            break;
        case u'L':
            m_current = nextPoint(relative, from);
            m_path.lineTo(m_current);
            break;
        case u'H': {
            const double x = nextPathNumber();
            m_current = QPointF(relative ? from.x() + x : x, from.y());
            m_path.lineTo(m_current);
            break;
        }
        case u'V': {
            const double y = nextPathNumber();
            m_current = QPointF(from.x(), relative ? from.y() + y : y);
            m_path.lineTo(m_current);
            break;
        }
        case u'C': {
            const QPointF c1 = nextPoint(relative, from);
            const QPointF c2 = nextPoint(relative, from);
            m_current = nextPoint(relative, from);
            m_path.cubicTo(c1, c2, m_current);
            // Kept for a smooth cubic that may follow, which mirrors this point.
            m_lastControl = c2;
            break;
        }
        case u'S': {
            // The first control point mirrors the previous cubic's second one.
            const QPointF c1 = isCubic(m_previous) ? 2 * from - m_lastControl : from;
            const QPointF c2 = nextPoint(relative, from);
            m_current = nextPoint(relative, from);
            m_path.cubicTo(c1, c2, m_current);
            m_lastControl = c2;
            break;
        }
        case u'Q': {
            const QPointF c = nextPoint(relative, from);
            m_current = nextPoint(relative, from);
            m_path.quadTo(c, m_current);
            m_lastControl = c;
            break;
        }
        case u'T': {
            // Mirrors the previous quadratic control point about the pen: with the pen at (10, 0)
            // and the control at (5, 5) the new one is (15, -5). After any other segment the
            // control is the pen itself, which gives a straight line.
            const QPointF c = isQuadratic(m_previous) ? 2 * from - m_lastControl : from;
            m_current = nextPoint(relative, from);
            m_path.quadTo(c, m_current);
            m_lastControl = c;
            break;
        }
        case u'A': {
            const double rx = nextPathNumber();
            const double ry = nextPathNumber();
            const double rotation = nextPathNumber();
            const bool largeArc = nextPathNumber() != 0.0;
            const bool sweep = nextPathNumber() != 0.0;
            m_current = nextPoint(relative, from);
            arcTo(from, rx, ry, rotation, largeArc, sweep, m_current);
            break;
        }
        case u'Z':
            m_path.closeSubpath();
            // The pen returns to the start of the subpath, so a relative command after the close
            // counts from there.
            m_current = m_start;
            m_numbers.clear();
            break;
        default:
            m_numbers.clear();
            break;
        }
        // Set last, because the smooth commands above need the letter of the segment before this
        // one.
        m_previous = segment;
    }

    static bool isCubic(QChar letter) { return letter == u'C' || letter == u'S'; }
    static bool isQuadratic(QChar letter) { return letter == u'Q' || letter == u'T'; }

    // An elliptical arc from its end points to its centre form, drawn as cubic pieces of at
    // most a quarter turn; radii too small to reach the end point grow until they do.
    void arcTo(const QPointF &p0, double rx, double ry, double rotationDegrees, bool largeArc,
               bool sweep, const QPointF &p1)
    {
        // Coinciding end points draw nothing. They would also make the denominator below zero.
        if (p0 == p1)
            return;
        rx = std::abs(rx);
        ry = std::abs(ry);
        // Without one of the radii there is no ellipse, so the arc becomes a straight line to the
        // end point.
        if (rx == 0.0 || ry == 0.0) {
            m_path.lineTo(p1);
            return;
        }
        const double phi = degreesToRadians(rotationDegrees);
        const double cosPhi = std::cos(phi);
        const double sinPhi = std::sin(phi);
        const double hx = (p0.x() - p1.x()) / 2.0;
        const double hy = (p0.y() - p1.y()) / 2.0;
        // Half the chord, turned into the axes of the ellipse. The centre is worked out there and
        // turned back further down.
        const double x1 = cosPhi * hx + sinPhi * hy;
        const double y1 = -sinPhi * hx + cosPhi * hy;
        // Above 1 the ellipse cannot span the chord. End points 20 apart with both radii 5 give
        // 100 / 25 = 4, so the radii double to 10 and just reach.
        const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
        if (lambda > 1.0) {
            rx *= std::sqrt(lambda);
            ry *= std::sqrt(lambda);
        }
        const double rx2 = rx * rx;
        const double ry2 = ry * ry;
        const double denominator = rx2 * y1 * y1 + ry2 * x1 * x1;
        // After the radii have grown the numerator should be zero, but rounding can leave it
        // slightly negative; the lower bound keeps the square root valid.
        double coefficient = std::sqrt(std::max(0.0, (rx2 * ry2 - denominator) / denominator));
        // Two centres fit the same end points and radii, one on each side of the chord. Comparing
        // the flags picks the one that gives the requested arc.
        if (largeArc == sweep)
            coefficient = -coefficient;
        const double cxp = coefficient * rx * y1 / ry;
        const double cyp = -coefficient * ry * x1 / rx;
        const double cx = cosPhi * cxp - sinPhi * cyp + (p0.x() + p1.x()) / 2.0;
        const double cy = sinPhi * cxp + cosPhi * cyp + (p0.y() + p1.y()) / 2.0;

        // The signed angle from the first vector to the second, between minus and plus half a
        // turn.
        const auto angleBetween = [](double ux, double uy, double vx, double vy) {
            return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        };
        const double ux = (x1 - cxp) / rx;
        const double uy = (y1 - cyp) / ry;
        const double theta = angleBetween(1.0, 0.0, ux, uy);
        // This is the shorter way round, so a full turn is added or taken off below when its sign
        // disagrees with the sweep flag. A result of -90 degrees with sweep set becomes 270.
        double delta = angleBetween(ux, uy, (-x1 - cxp) / rx, (-y1 - cyp) / ry);
        if (!sweep && delta > 0.0)
            delta -= 2.0 * std::numbers::pi;
        else if (sweep && delta < 0.0)
            delta += 2.0 * std::numbers::pi;

        const auto onEllipse = [&](double ex, double ey) {
            return QPointF(cx + rx * cosPhi * ex - ry * sinPhi * ey,
                           cy + rx * sinPhi * ex + ry * cosPhi * ey);
        };
        // The small subtraction absorbs rounding, so that a half turn computed a trace too large
        // still gives 2 pieces and not 3.
        const int pieces = std::max(1, int(std::ceil(std::abs(delta) / (std::numbers::pi / 2.0) - 1e-9)));
        const double step = delta / pieces;
        // Length of the control handles on a unit circle for one piece; a quarter turn gives about
        // 0.5523. The control points lie this far along the tangents at the two ends.
        const double handle = 4.0 / 3.0 * std::tan(step / 4.0);
        for (int i = 0; i < pieces; ++i) {
            const double a1 = theta + i * step;
            const double a2 = a1 + step;
            const QPointF c1 = onEllipse(std::cos(a1) - handle * std::sin(a1),
                                         std::sin(a1) + handle * std::cos(a1));
            const QPointF c2 = onEllipse(std::cos(a2) + handle * std::sin(a2),
                                         std::sin(a2) - handle * std::cos(a2));
            // The last piece ends on the given point itself, so rounding cannot leave a gap before
            // the next segment.
            const QPointF end = i + 1 == pieces ? p1 : onEllipse(std::cos(a2), std::sin(a2));
            m_path.cubicTo(c1, c2, end);
        }
    }

    QPainterPath m_path;
    QChar m_command;
    QList<double> m_numbers;
    qsizetype m_next = 0;
    QPointF m_current;
    QPointF m_start;
    QPointF m_lastControl;
    QChar m_previous;
};

// The transform list of one element, composed so that the rightmost item applies first;
// std::nullopt when the text is not a valid list (the element is then drawn untransformed).
std::optional<QTransform> parseTransformList(QStringView text)
{
    QTransform total;
    qsizetype pos = 0;
    for (;;) {
        const QRegularExpressionMatch match = transformItemPattern().match(text.mid(pos).toString());
        if (!match.hasMatch())
            break;
        const QString name = match.captured(1);
        QList<double> args;
        for (const QString &token : match.captured(2).trimmed().split(pointSeparatorPattern(), Qt::SkipEmptyParts)) {
            bool ok = false;
            // One argument that is not a number makes the whole list invalid, instead of applying
            // part of it.
            args.append(token.toDouble(&ok));
            if (!ok)
                return std::nullopt;
        }
        const qsizetype n = args.size();
        QTransform item;
        if (name == u"matrix" && n == 6) {
            item = QTransform(args[0], args[1], args[2], args[3], args[4], args[5]);
        } else if (name == u"translate" && (n == 1 || n == 2)) {
            item = QTransform::fromTranslate(args[0], n == 2 ? args[1] : 0.0);
        } else if (name == u"scale" && (n == 1 || n == 2)) {
            // A single factor scales both directions, whereas a single translate argument above
            // moves along x only.
            item = QTransform::fromScale(args[0], n == 2 ? args[1] : args[0]);
        } else if (name == u"rotate" && (n == 1 || n == 3)) {
            const double cx = n == 3 ? args[1] : 0.0;
            const double cy = n == 3 ? args[2] : 0.0;
            // In a QTransform product the left factor applies first: the centre is moved to the
            // origin, the turn is made, and the centre is moved back.
            item = QTransform::fromTranslate(-cx, -cy) * QTransform().rotate(args[0])
                * QTransform::fromTranslate(cx, cy);
        } else if (name == u"skewX" && n == 1) {
            item = QTransform(1.0, 0.0, std::tan(degreesToRadians(args[0])), 1.0, 0.0, 0.0);
        } else if (name == u"skewY" && n == 1) {
            item = QTransform(1.0, std::tan(degreesToRadians(args[0])), 0.0, 1.0, 0.0, 0.0);
        } else {
            return std::nullopt;
        }
        // Putting the new item on the left makes it act before those written ahead of it.
        // "translate(10,0) scale(2)" takes (1, 0) to (2, 0) and then to (12, 0).
        total = item * total;
        pos += match.capturedEnd(0);
    }
    // The scan stops at the first text that is not an item. Separators may remain there; anything
    // else makes the list invalid.
    for (QChar c : text.mid(pos)) {
        if (!c.isSpace() && c != u',')
            return std::nullopt;
    }
    return total;
}

double numberAttribute(const QXmlStreamAttributes &attributes, QLatin1StringView name)
{
    // Reads 0 when the attribute is missing or is not a plain number, such as "10mm". The shapes
    // that need a positive size are then not drawn.
    return attributes.value(name).toDouble();
}

QPolygonF pointsAttribute(const QXmlStreamAttributes &attributes)
{
    const QStringList tokens = attributes.value(QLatin1StringView("points"))
                                   .toString()
                                   .trimmed()
                                   .split(pointSeparatorPattern(), Qt::SkipEmptyParts);
    QPolygonF points;
    // Takes whole pairs, so a last coordinate without a partner is dropped.
    for (qsizetype i = 0; i + 1 < tokens.size(); i += 2)
        points.append(QPointF(tokens[i].toDouble(), tokens[i + 1].toDouble()));
    return points;
}

// The outline one element draws in its own coordinates; empty for other elements and for
// shapes that are not drawn (no size, too few points, no path data).
QPainterPath shapePath(QStringView element, const QXmlStreamAttributes &attributes)
{
    QPainterPath path;
    if (element == u"rect") {
        const double w = numberAttribute(attributes, QLatin1StringView("width"));
        const double h = numberAttribute(attributes, QLatin1StringView("height"));
        if (w > 0.0 && h > 0.0)
            path.addRect(numberAttribute(attributes, QLatin1StringView("x")),
                         numberAttribute(attributes, QLatin1StringView("y")), w, h);
    } else if (element == u"circle") {
        const double r = numberAttribute(attributes, QLatin1StringView("r"));
        if (r > 0.0)
            path.addEllipse(QPointF(numberAttribute(attributes, QLatin1StringView("cx")),
                                    numberAttribute(attributes, QLatin1StringView("cy"))),
                            r, r);
    } else if (element == u"ellipse") {
        const double rx = numberAttribute(attributes, QLatin1StringView("rx"));
        const double ry = numberAttribute(attributes, QLatin1StringView("ry"));
        if (rx > 0.0 && ry > 0.0)
            path.addEllipse(QPointF(numberAttribute(attributes, QLatin1StringView("cx")),
                                    numberAttribute(attributes, QLatin1StringView("cy"))),
                            rx, ry);
    } else if (element == u"polygon" || element == u"polyline") {
        const QPolygonF points = pointsAttribute(attributes);
        // Fewer than three points cannot enclose an area.
        if (points.size() >= 3) {
            path.addPolygon(points);
            // A polyline stays open; only the gap rule of the loop closing may close it.
            if (element == u"polygon")
                path.closeSubpath();
        }
    } else if (element == u"path") {
        const QString d = attributes.value(QLatin1StringView("d")).toString();
        if (!d.isEmpty())
            path = svgPathData(d);
    }
    return path;
}

} // namespace

SvgPathToken nextSvgPathToken(QStringView d, qsizetype from)
{
    // Characters that start neither a command nor a number are passed over one at a time, which
    // covers blanks, commas and plus signs. A returned token is never empty, so a caller that
    // continues from its end always moves forward.
    for (qsizetype at = std::max<qsizetype>(from, 0); at < d.size(); ++at) {
        if (isPathCommand(d[at]))
            return {SvgPathToken::Command, at, at + 1};
        const qsizetype end = numberEndAt(d, at);
        if (end > at)
            return {SvgPathToken::Number, at, end};
    }
    return {};
}

QPainterPath svgPathData(const QString &d)
{
    // The reader keeps its pen and pending numbers in members, so each path text gets a new one.
    return PathDataReader().read(d);
}

// Streams through the document and calls the visitor for each start tag, parents before children.
// An XML error shows up only after earlier elements have been visited, so a caller has to check
// the returned error before it uses what the visitor collected.
SvgReadError visitSvgElements(QIODevice &device, const SvgElementVisitor &visit)
{
    // One entry per open element: the transform from its coordinates to the drawing's.
    QList<QTransform> transforms{QTransform()};
    QXmlStreamReader xml(&device);
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            // The first entry is the identity for the drawing itself and is never removed, so
            // last() below always has an element.
            if (transforms.size() > 1)
                transforms.removeLast();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        QTransform toDrawing = transforms.last();
        if (attributes.hasAttribute(QLatin1StringView("transform"))) {
            // The element's own transform applies first and the inherited one after it. When the
            // list is invalid the inherited transform is kept unchanged.
            if (const auto own = parseTransformList(attributes.value(QLatin1StringView("transform"))))
                toDrawing = *own * toDrawing;
        }
        // Pushed also for elements without a transform, since each end tag removes one entry.
        transforms.append(toDrawing);
        visit(xml.name(), attributes, toDrawing);
    }
    SvgReadError error;
    if (xml.hasError()) {
        // The final point is cut off because the text is placed inside a longer message.
        error.text = xml.errorString();
        if (error.text.endsWith(u'.'))
            error.text.chop(1);
        error.line = xml.lineNumber();
    }
    return error;
}

QList<ImportedPart> importSvgFile(PartImportController *controller, const QString &path,
                                  QString *reason)
{
    Q_UNUSED(controller);
    // Stores the reason if the caller asked for one and returns an empty list, which is how a
    // failed import looks to the caller.
    const auto fail = [reason](const QString &text) {
        if (reason)
            *reason = text;
        return QList<ImportedPart>();
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(PartImportController::tr("File could not be opened"));

    // Gathered over the whole file before parts are made, because an outline and its holes may be
    // drawn by separate elements. Mapping the shapes to drawing coordinates first lets their loops
    // be compared.
    QList<QPolygonF> loops;
    QList<SkippedOutline> skipped;
    const SvgReadError error = visitSvgElements(
        file, [&](QStringView element, const QXmlStreamAttributes &attributes, const QTransform &toDrawing) {
            const QPainterPath shape = shapePath(element, attributes);
            if (!shape.isEmpty())
                pathToClosedLoops(toDrawing.map(shape), loops, skipped);
        });
    // The shapes before the error are only part of the drawing: a cut-off outline, a missing hole.
    if (!error.isEmpty())
        return fail(PartImportController::tr("File is damaged or incomplete (XML error on line %1: %2)")
                        .arg(QString::number(error.line), error.text));

    // Nesting a part without one of its outlines would cut something else than was drawn.
    if (const QString tooDetailed = tooDetailedOutlineReason(skipped); !tooDetailed.isEmpty())
        return fail(tooDetailed);
    // Reached only for a file that was read in full. An open path among the skipped outlines gives
    // the more helpful reason, since the drawing did contain shapes.
    if (loops.isEmpty()) {
        const bool anyOpen = std::any_of(skipped.cbegin(), skipped.cend(), [](const SkippedOutline &s) {
            return s.kind == SkippedOutline::OpenPath;
        });
        return fail(anyOpen ? PartImportController::tr("Only open paths found; closed contours are required")
                            : PartImportController::tr("No supported geometry found"));
    }
    // Filled by loopsToParts and then used to assign the skipped outlines to the parts, so the two
    // calls must stay in this order.
    QList<QRectF> partBounds;
    QList<ImportedPart> parts = loopsToParts(loops, &partBounds);
    attributeSkippedOutlines(skipped, partBounds, &parts);
    return parts;
}
