// SVG drawings to parts: basic shapes and path data in the drawing's millimetres, with element and
// group transforms, nested viewports and the open pieces of a drawing joined.
#include "svgImport.h"

#include "cutLineFaces.h"
#include "dxfImport.h"
#include "drawingImportReport.h"
#include "partImportController.h"
#include "importCancel.h"
#include "importRefusal.h"
#include "partMeasures.h"
#include "polygonNestingGeometry.h"
#include "svgStyleSheet.h"
#include "svgViewport.h"

#include <QFile>
#include <QHash>
#include <QPointF>
#include <QRegularExpression>
#include <QSet>
#include <QTransform>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

namespace {

const QRegularExpression &pointSeparatorPattern()
{
    static const QRegularExpression pattern(QStringLiteral("[\\s,]+"));
    return pattern;
}

const QRegularExpression &transformItemPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^[\\s,]*(matrix|translate|scale|rotate|skewX|skewY)\\s*\\(([^()]*)\\)"));
    return pattern;
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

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
    // With `badNumber`, a number that overflows a double or lies beyond the engine's coordinate
    // range ends the reading: it is written there and the path comes back empty. Without it the
    // value is used as read.
    QPainterPath read(QStringView d, QString *badNumber)
    {
        qsizetype pos = 0;
        ImportCancel::Checkpoint checkpoint;
        for (;;) {
            // What a cancelled import gets back is thrown away.
            if (checkpoint.stop())
                return {};
            SvgPathToken token = nextSvgPathToken(d, pos);
            if (badNumber) {
                const qsizetype stray = strayCharacter(d, pos, token);
                if (stray >= 0) {
                    *badNumber = strayText(d, stray);
                    return {};
                }
            }
            if (token.kind == SvgPathToken::End)
                break;
            if (token.kind == SvgPathToken::Number)
                token.end = withTrailingPoint(d, token);
            if (token.kind == SvgPathToken::Command) {
                applyPathCommand();
                m_command = d[token.start];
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
                pos = token.start + 1;
                continue;
            }
            bool ok = false;
            const double value = text.toDouble(&ok);
            if (badNumber && (!ok || !(std::abs(value) <= NestGeometry::kMaxCoordinateMm))) {
                *badNumber = text.toString();
                return {};
            }
            m_numbers.append(value);
            pos = token.end;
        }
        applyPathCommand();
        return m_path;
    }

private:
    static bool isSeparator(QChar c)
    {
        return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u',';
    }

    // Where the first character in [from, next.start) lies that SVG's path grammar does not take
    // between two tokens, or -1. Blanks and commas separate; a plus sign may start the number
    // that follows it.
    static qsizetype strayCharacter(QStringView d, qsizetype from, const SvgPathToken &next)
    {
        const qsizetype to = next.kind == SvgPathToken::End ? d.size() : next.start;
        for (qsizetype i = from; i < to; ++i) {
            if (isSeparator(d[i]))
                continue;
            if (d[i] == u'+' && i + 1 == to && next.kind == SvgPathToken::Number && d[next.start] != u'-')
                continue;
            return i;
        }
        return -1;
    }

    // The word a stray character belongs to, as a refusal quotes it: "NaN", "1e", "10px".
    static QString strayText(QStringView d, qsizetype at)
    {
        qsizetype first = at;
        while (first > 0 && (isAsciiDigit(d[first - 1]) || d[first - 1] == u'.' || d[first - 1] == u'-'
                             || d[first - 1] == u'+' || d[first - 1] == u'e' || d[first - 1] == u'E'))
            --first;
        qsizetype last = at + 1;
        while (last < d.size() && !isSeparator(d[last]) && last - first < 40)
            ++last;
        return d.sliced(first, last - first).toString();
    }

    // A whole number may end with a point, and an exponent may follow it ("1.", "1.e5").
    static qsizetype withTrailingPoint(QStringView d, const SvgPathToken &token)
    {
        qsizetype end = token.end;
        if (end >= d.size() || d[end] != u'.')
            return end;
        for (qsizetype i = token.start; i < token.end; ++i) {
            if (!isAsciiDigit(d[i]) && d[i] != u'-')
                return end;
        }
        ++end;
        qsizetype e = end;
        if (e < d.size() && (d[e] == u'e' || d[e] == u'E')) {
            ++e;
            if (e < d.size() && (d[e] == u'+' || d[e] == u'-'))
                ++e;
            if (e < d.size() && isAsciiDigit(d[e])) {
                while (e < d.size() && isAsciiDigit(d[e]))
                    ++e;
                end = e;
            }
        }
        return end;
    }

    bool expectsArcFlag() const
    {
        const qsizetype index = m_numbers.size() % 7;
        return (m_command == u'A' || m_command == u'a') && (index == 3 || index == 4);
    }

    double nextPathNumber() { return m_next < m_numbers.size() ? m_numbers[m_next++] : 0.0; }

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
        if (letter == u'Z')
            applyGroup(letter, relative, firstGroup);
        while (m_next < m_numbers.size()) {
            applyGroup(letter, relative, firstGroup);
            firstGroup = false;
        }
        m_numbers.clear();
        m_next = 0;
    }

    void applyGroup(QChar letter, bool relative, bool firstGroup)
    {
        const QPointF from = m_current;
        QChar segment = letter;
        switch (letter.unicode()) {
        case u'M':
            m_current = nextPoint(relative, from);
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
            m_current = m_start;
            m_numbers.clear();
            break;
        default:
            m_numbers.clear();
            break;
        }
        m_previous = segment;
    }

    static bool isCubic(QChar letter) { return letter == u'C' || letter == u'S'; }
    static bool isQuadratic(QChar letter) { return letter == u'Q' || letter == u'T'; }

    // An elliptical arc from its end points to its centre form, drawn as cubic pieces of at
    // most a quarter turn; radii too small to reach the end point grow until they do.
    void arcTo(const QPointF &p0, double rx, double ry, double rotationDegrees, bool largeArc,
               bool sweep, const QPointF &p1)
    {
        if (p0 == p1)
            return;
        rx = std::abs(rx);
        ry = std::abs(ry);
        // Radii whose squares underflow draw a straight line, as zero radii do.
        if (!(rx * rx > 0.0) || !(ry * ry > 0.0)) {
            m_path.lineTo(p1);
            return;
        }
        const double phi = degreesToRadians(rotationDegrees);
        const double cosPhi = std::cos(phi);
        const double sinPhi = std::sin(phi);
        const double hx = (p0.x() - p1.x()) / 2.0;
        const double hy = (p0.y() - p1.y()) / 2.0;
        const double x1 = cosPhi * hx + sinPhi * hy;
        const double y1 = -sinPhi * hx + cosPhi * hy;
        const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
        if (lambda > 1.0) {
            rx *= std::sqrt(lambda);
            ry *= std::sqrt(lambda);
        }
        const double rx2 = rx * rx;
        const double ry2 = ry * ry;
        const double denominator = rx2 * y1 * y1 + ry2 * x1 * x1;
        if (!(denominator > 0.0)) {
            m_path.lineTo(p1);
            return;
        }
        double coefficient = std::sqrt(std::max(0.0, (rx2 * ry2 - denominator) / denominator));
        if (largeArc == sweep)
            coefficient = -coefficient;
        const double cxp = coefficient * rx * y1 / ry;
        const double cyp = -coefficient * ry * x1 / rx;
        const double cx = cosPhi * cxp - sinPhi * cyp + (p0.x() + p1.x()) / 2.0;
        const double cy = sinPhi * cxp + cosPhi * cyp + (p0.y() + p1.y()) / 2.0;

        const auto angleBetween = [](double ux, double uy, double vx, double vy) {
            return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        };
        const double ux = (x1 - cxp) / rx;
        const double uy = (y1 - cyp) / ry;
        const double theta = angleBetween(1.0, 0.0, ux, uy);
        double delta = angleBetween(ux, uy, (-x1 - cxp) / rx, (-y1 - cyp) / ry);
        if (!sweep && delta > 0.0)
            delta -= 2.0 * std::numbers::pi;
        else if (sweep && delta < 0.0)
            delta += 2.0 * std::numbers::pi;

        const auto onEllipse = [&](double ex, double ey) {
            return QPointF(cx + rx * cosPhi * ex - ry * sinPhi * ey,
                           cy + rx * sinPhi * ex + ry * cosPhi * ey);
        };
        // Numbers at the edge of the double range give a centre or sweep that is not finite; the
        // arc is then drawn as its chord so that the piece count below stays defined.
        if (!std::isfinite(delta) || !std::isfinite(theta) || !std::isfinite(cx) || !std::isfinite(cy)) {
            m_path.lineTo(p1);
            return;
        }
        const int pieces = std::clamp(int(std::ceil(std::abs(delta) / (std::numbers::pi / 2.0) - 1e-9)), 1, 4);
        const double step = delta / pieces;
        const double handle = 4.0 / 3.0 * std::tan(step / 4.0);
        for (int i = 0; i < pieces; ++i) {
            const double a1 = theta + i * step;
            const double a2 = a1 + step;
            const QPointF c1 = onEllipse(std::cos(a1) - handle * std::sin(a1),
                                         std::sin(a1) + handle * std::cos(a1));
            const QPointF c2 = onEllipse(std::cos(a2) + handle * std::sin(a2),
                                         std::sin(a2) - handle * std::cos(a2));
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

// The transform list of one element, composed so that the rightmost item applies first.
// std::nullopt when the list is not well formed (the element is then drawn untransformed); a
// number that does not read makes `badNumber` that token, since ignoring it would move or size
// the shapes other than drawn.
std::optional<QTransform> parseTransformList(QStringView text, QString *badNumber)
{
    QTransform total;
    qsizetype pos = 0;
    for (;;) {
        // One item is matched at a time, up to its closing parenthesis: handing the matcher the
        // whole rest of the list for every item would cost the square of the list's length.
        const qsizetype close = text.indexOf(u')', pos);
        if (close < 0)
            break;
        const QRegularExpressionMatch match = transformItemPattern().match(text.sliced(pos, close + 1 - pos));
        if (!match.hasMatch())
            break;
        const QString name = match.captured(1);
        QList<double> args;
        for (const QString &token : match.captured(2).trimmed().split(pointSeparatorPattern(), Qt::SkipEmptyParts)) {
            bool ok = false;
            const double value = token.toDouble(&ok);
            if (!ok || !std::isfinite(value)) {
                *badNumber = token;
                return std::nullopt;
            }
            args.append(value);
        }
        const qsizetype n = args.size();
        QTransform item;
        if (name == u"matrix" && n == 6) {
            item = QTransform(args[0], args[1], args[2], args[3], args[4], args[5]);
        } else if (name == u"translate" && (n == 1 || n == 2)) {
            item = QTransform::fromTranslate(args[0], n == 2 ? args[1] : 0.0);
        } else if (name == u"scale" && (n == 1 || n == 2)) {
            item = QTransform::fromScale(args[0], n == 2 ? args[1] : args[0]);
        } else if (name == u"rotate" && (n == 1 || n == 3)) {
            const double cx = n == 3 ? args[1] : 0.0;
            const double cy = n == 3 ? args[2] : 0.0;
            item = QTransform::fromTranslate(-cx, -cy) * QTransform().rotate(args[0])
                * QTransform::fromTranslate(cx, cy);
        } else if (name == u"skewX" && n == 1) {
            item = QTransform(1.0, 0.0, std::tan(degreesToRadians(args[0])), 1.0, 0.0, 0.0);
        } else if (name == u"skewY" && n == 1) {
            item = QTransform(1.0, std::tan(degreesToRadians(args[0])), 0.0, 1.0, 0.0, 0.0);
        } else {
            return std::nullopt;
        }
        total = item * total;
        pos += match.capturedEnd(0);
    }
    for (QChar c : text.mid(pos)) {
        if (!c.isSpace() && c != u',')
            return std::nullopt;
    }
    return total;
}

// Elements whose content is drawn only where a `use` refers to it, never where it stands.
bool holdsUndrawnContent(QStringView element)
{
    return element == u"defs" || element == u"clipPath" || element == u"mask" || element == u"symbol"
        || element == u"marker" || element == u"pattern";
}

// The value a presentation property has on one element, lower-cased and trimmed, empty when
// nothing sets it. Of its style declaration, the document's style sheet and the attribute of
// that name, an !important declaration wins, else the style declaration, else the sheet.
QString presentationValue(const QXmlStreamAttributes &attributes, QLatin1StringView property,
                          const SvgStyleSheet &sheet)
{
    const SvgDeclaredValue own = svgDeclaredValue(attributes.value(QLatin1StringView("style")), property);
    if (own.set && own.important)
        return own.text;
    if (!sheet.isEmpty()) {
        const SvgDeclaredValue ruled = sheet.value(attributes, property);
        if (ruled.set && (ruled.important || !own.set))
            return ruled.text;
    }
    if (own.set)
        return own.text;
    return attributes.value(property).trimmed().toString().toLower();
}

// The id a `use` element refers to: its href (plain or in the XLink namespace) after "#";
// empty when there is none.
QString useTarget(const QXmlStreamAttributes &attributes)
{
    for (const QXmlStreamAttribute &attribute : attributes) {
        if (attribute.name() == u"href") {
            const QStringView href = attribute.value().trimmed();
            return href.startsWith(u'#') ? href.mid(1).toString() : href.toString();
        }
    }
    return {};
}

// How many elements one drawing may draw, counting each time a `use` draws its target again:
// far more than any drawing of parts holds, and reached within a second.
constexpr qsizetype kMaxDrawnElements = 1'000'000;

// A `use` that draws a `use` that draws ...: deeper than this is taken as a reference loop.
constexpr int kMaxUseDepth = 32;

// The document's elements in document order, read whole before any is drawn so that a `use`
// may refer to an element that comes after it.
class SvgDocument
{
public:
    SvgReadError read(QIODevice &device)
    {
        SvgReadError error;
        QXmlStreamReader xml(&device);
        QList<qsizetype> open;
        // The text of the style element being read, taken in when the element closes.
        QString styleText;
        // A large drawing, or one still arriving through a pipe, is given up between tokens.
        ImportCancel::Checkpoint checkpoint;
        while (!xml.atEnd() && !checkpoint.stop()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::EndElement) {
                if (open.isEmpty())
                    continue;
                Node &closed = m_nodes[open.takeLast()];
                closed.end = m_nodes.size();
                if (m_names[closed.name] == u"style") {
                    m_styles.addRules(styleText);
                    styleText.clear();
                }
                continue;
            }
            if (token == QXmlStreamReader::Characters && !open.isEmpty() && m_names[m_nodes[open.last()].name] == u"style") {
                styleText += xml.text();
                continue;
            }
            if (token != QXmlStreamReader::StartElement)
                continue;
            // Counted before the element is kept: a drawing past the cap is refused before its
            // elements take the memory that holding and drawing them would.
            if (m_nodes.size() >= kMaxDrawnElements) {
                error.refusal = tooLargeRefusal(PartImportController::tr("document"), double(m_nodes.size() + 1),
                                                double(kMaxDrawnElements), PartImportController::tr("elements"));
                break;
            }
            const QXmlStreamAttributes attributes = xml.attributes();
            const QStringView id = attributes.value(QLatin1StringView("id"));
            if (!id.isEmpty() && !m_ids.contains(id.toString()))
                m_ids.insert(id.toString(), m_nodes.size());
            open.append(m_nodes.size());
            m_nodes.append(Node{interned(xml.name()), qint32(attributes.size()), m_attributes.size(), 0});
            for (const QXmlStreamAttribute &attribute : attributes)
                keep(attribute);
        }
        if (xml.hasError() && error.refusal.isEmpty()) {
            error.text = xml.errorString();
            if (error.text.endsWith(u'.'))
                error.text.chop(1);
            error.line = xml.lineNumber();
        }
        for (const qsizetype i : open)
            m_nodes[i].end = m_nodes.size();
        m_nameKeys.clear();
        m_attributeKeys.clear();
        return error;
    }

    // Hands every element that is drawn to `visit`; sets the refusal in `error` when the drawing
    // cannot be drawn as written, and what the reading says of its size and viewports.
    void walk(const SvgElementVisitor &visit, SvgReadError &error)
    {
        m_visit = &visit;
        m_facts.assign(m_nodes.size(), Facts{});
        m_drawn = 0;
        m_useChain.clear();
        m_refusal.clear();
        m_mmPerPx = 25.4 / 96.0;
        m_sizeAssumed = false;
        refuseWhatUsesWouldMake();
        if (m_refusal.isEmpty())
            drawRange(0, m_nodes.size(), State{}, nullptr);
        error.refusal = m_refusal;
        error.sizeAssumed = m_sizeAssumed;
    }

private:
    // Elements are held in a compact form and given their attributes back only while they are
    // drawn: the attributes the XML reader hands out take some hundreds of bytes each, which a
    // document of a million elements would hold all at once.
    struct Node {
        qint32 name; // in m_names
        qint32 attributeCount;
        qsizetype firstAttribute;
        qsizetype end; // one past the last descendant
    };
    struct AttributeName {
        QString namespaceUri;
        QString name;
        QString qualifiedName;
    };
    struct StoredAttribute {
        qint32 name; // in m_attributeNames
        qint32 length;
        qsizetype offset; // of the value in m_values
    };

    // The element name's place in m_names, where each name is held once.
    qint32 interned(QStringView name)
    {
        const size_t key = qHash(name);
        for (auto it = m_nameKeys.constFind(key); it != m_nameKeys.cend() && it.key() == key; ++it) {
            if (m_names[*it] == name)
                return *it;
        }
        const qint32 index = qint32(m_names.size());
        m_nameKeys.insert(key, index);
        m_names.append(name.toString());
        return index;
    }

    void keep(const QXmlStreamAttribute &attribute)
    {
        const QStringView uri = attribute.namespaceUri();
        const QStringView qualified = attribute.qualifiedName();
        const size_t key = qHashMulti(0, uri, qualified);
        qint32 name = -1;
        for (auto it = m_attributeKeys.constFind(key); it != m_attributeKeys.cend() && it.key() == key; ++it) {
            const AttributeName &known = m_attributeNames[*it];
            if (known.namespaceUri == uri && known.qualifiedName == qualified) {
                name = *it;
                break;
            }
        }
        if (name < 0) {
            name = qint32(m_attributeNames.size());
            m_attributeKeys.insert(key, name);
            m_attributeNames.append({uri.toString(), attribute.name().toString(), qualified.toString()});
        }
        m_attributes.append({name, qint32(attribute.value().size()), m_values.size()});
        m_values += attribute.value();
    }

    // The attributes of a node as the XML reader gave them (a namespaced one by its namespace
    // and local name).
    QXmlStreamAttributes attributesOf(const Node &node) const
    {
        QXmlStreamAttributes attributes;
        attributes.reserve(node.attributeCount);
        for (qsizetype k = node.firstAttribute; k < node.firstAttribute + node.attributeCount; ++k) {
            const StoredAttribute &stored = m_attributes[k];
            const AttributeName &name = m_attributeNames[stored.name];
            const QString value = m_values.mid(stored.offset, stored.length);
            if (name.namespaceUri.isEmpty())
                attributes.append(QXmlStreamAttribute(name.qualifiedName, value));
            else
                attributes.append(name.namespaceUri, name.name, value);
        }
        return attributes;
    }

    // What drawing a range of the document takes: the elements drawn, uses drawing their
    // targets again, and the subpaths drawn that no close command ends (each at most one open
    // piece). Counted without drawing anything, each use target once.
    struct DrawCost {
        double elements = 0.0;
        double unclosed = 0.0;
    };

    // Refuses, before anything is drawn, a document whose uses would draw more elements, or more
    // subpaths left open, than the import takes: a few kilobytes of doubling uses can ask for
    // millions, which drawing and then refusing would take seconds and hundreds of megabytes to
    // find out. Where no use draws anything again the walk itself counts as it goes.
    void refuseWhatUsesWouldMake()
    {
        m_costs.clear();
        m_costing.clear();
        const DrawCost cost = costOf(0, m_nodes.size(), false, true);
        // What the document holds itself is refused as the walk meets it, naming the element.
        const DrawCost own = costOf(0, m_nodes.size(), false, false);
        if (own.elements > double(kMaxDrawnElements) || own.unclosed > double(SvgOpenPieces::kMaxPieces))
            return;
        if (cost.elements > double(kMaxDrawnElements))
            m_refusal = tooLargeRefusal(QStringLiteral("use"), cost.elements, double(kMaxDrawnElements),
                                        PartImportController::tr("elements"));
        else if (cost.unclosed > double(SvgOpenPieces::kMaxPieces))
            m_refusal = tooLargeRefusal(QStringLiteral("use"), cost.unclosed, double(SvgOpenPieces::kMaxPieces),
                                        PartImportController::tr("open subpaths"));
        m_costs.clear();
    }

    DrawCost costOf(qsizetype first, qsizetype end, bool asTarget, bool followUses)
    {
        DrawCost cost;
        for (qsizetype i = first; i < end;) {
            const Node &node = m_nodes[i];
            const QString &name = m_names[node.name];
            if (holdsUndrawnContent(name) && !(asTarget && i == first)) {
                i = node.end;
                continue;
            }
            cost.elements += 1.0;
            if (name == u"path")
                cost.unclosed += unclosedSubpaths(storedValue(node, u"d"));
            else if (name == u"polyline" || name == u"line")
                cost.unclosed += 1.0;
            else if (name == u"use" && followUses)
                cost = add(cost, useCost(node));
            // Past the limits the count need not go on.
            if (cost.elements > double(kMaxDrawnElements) || cost.unclosed > double(SvgOpenPieces::kMaxPieces))
                return cost;
            ++i;
        }
        return cost;
    }

    static DrawCost add(DrawCost a, const DrawCost &b)
    {
        a.elements += b.elements;
        a.unclosed += b.unclosed;
        return a;
    }

    // What a use draws again: its target and what that holds. A target that is missing, refers
    // back to itself or lies too deep counts nothing here: the walk refuses it.
    DrawCost useCost(const Node &use)
    {
        const QString id = useTarget(attributesOf(use));
        const auto found = id.isEmpty() ? m_ids.cend() : m_ids.constFind(id);
        if (found == m_ids.cend())
            return {};
        const qsizetype target = *found;
        if (const auto known = m_costs.constFind(target); known != m_costs.cend())
            return *known;
        if (m_costing.contains(target) || m_costing.size() >= kMaxUseDepth)
            return {};
        m_costing.insert(target);
        const DrawCost cost = costOf(target, m_nodes[target].end, true, true);
        m_costing.remove(target);
        m_costs.insert(target, cost);
        return cost;
    }

    // The value of a node's attribute of that local name without a namespace, empty when it has
    // none.
    QStringView storedValue(const Node &node, QStringView name) const
    {
        for (qsizetype k = node.firstAttribute; k < node.firstAttribute + node.attributeCount; ++k) {
            const StoredAttribute &stored = m_attributes[k];
            const AttributeName &attribute = m_attributeNames[stored.name];
            if (attribute.namespaceUri.isEmpty() && attribute.qualifiedName == name)
                return QStringView(m_values).sliced(stored.offset, stored.length);
        }
        return {};
    }

    // The subpaths of path data that no close command ends: a move starts one, a close ends it,
    // and a drawing command after a close starts another at the same point.
    static double unclosedSubpaths(QStringView d)
    {
        double count = 0.0;
        bool open = false;
        for (const QChar c : d) {
            switch (c.unicode()) {
            case 'M': case 'm':
                if (open)
                    count += 1.0;
                open = true;
                break;
            case 'Z': case 'z':
                open = false;
                break;
            case 'L': case 'l': case 'H': case 'h': case 'V': case 'v': case 'C': case 'c':
            case 'S': case 's': case 'Q': case 'q': case 'T': case 't': case 'A': case 'a':
                open = true;
                break;
            default:
                break;
            }
        }
        return open ? count + 1.0 : count;
    }

    // What an element hands down to its children.
    struct State {
        QTransform toDrawing;
        bool visible = true;
        // Inside an svg element: the viewport its content's percentages refer to, in its user
        // units (a side of 0 where unknown).
        bool inSvg = false;
        QSizeF viewport;
        // The viewports around the element that clip what it draws, in drawing mm, innermost last.
        QList<QPolygonF> clips;
    };

    // What an element's own attributes say about drawing it, read once however many uses draw
    // it: display, visibility and its transform list.
    struct Facts {
        bool known = false;
        bool displayNone = false;
        qint8 visibility = 0; // -1 hidden, 1 visible, 0 as inherited
        bool transformed = false;
        QTransform transform;
    };

    // The facts of element i; false, with the refusal set, when its transform list cannot be read.
    bool readFacts(qsizetype i, const QXmlStreamAttributes &attributes)
    {
        Facts &facts = m_facts[i];
        if (facts.known)
            return true;
        const Node &node = m_nodes[i];
        facts.displayNone = presentationValue(attributes, QLatin1StringView("display"), m_styles) == u"none";
        const QString visibility = presentationValue(attributes, QLatin1StringView("visibility"), m_styles);
        facts.visibility = visibility == u"hidden" || visibility == u"collapse" ? -1 : visibility == u"visible" ? 1 : 0;
        if (attributes.hasAttribute(QLatin1StringView("transform"))) {
            const QStringView text = attributes.value(QLatin1StringView("transform"));
            QString badNumber;
            const std::optional<QTransform> own = parseTransformList(text, &badNumber);
            if (!own) {
                const QString place = m_names[node.name] + QStringLiteral(" transform");
                m_refusal = badNumber.isNull()
                    ? invalidValueRefusal(place, text.toString(), PartImportController::tr("a transform list"))
                    : notANumberRefusal(place, badNumber);
                return false;
            }
            facts.transformed = true;
            facts.transform = *own;
        }
        facts.known = true;
        return true;
    }

    // Draws the elements [first, end) as the children of an element in `outer`; with `use`,
    // the first element is that use's target and is drawn even where it stands in undrawn
    // content.
    void drawRange(qsizetype first, qsizetype end, const State &outer, const QXmlStreamAttributes *use)
    {
        const bool asTarget = use != nullptr;
        // Open ancestors within the range: where each one's descendants end, and its state.
        QList<std::pair<qsizetype, State>> open;
        for (qsizetype i = first; i < end && m_refusal.isEmpty() && !m_checkpoint.stop();) {
            while (!open.isEmpty() && open.last().first <= i)
                open.removeLast();
            const State &parent = open.isEmpty() ? outer : open.last().second;
            const Node &node = m_nodes[i];
            const QString &name = m_names[node.name];
            const bool target = asTarget && i == first;
            if (holdsUndrawnContent(name) && !target) {
                i = node.end;
                continue;
            }
            const QXmlStreamAttributes attributes = attributesOf(node);
            if (!readFacts(i, attributes))
                return;
            const Facts &facts = m_facts[i];
            if (facts.displayNone) {
                i = node.end;
                continue;
            }
            // Only a use draws an element again; the document itself holds at most the cap.
            if (++m_drawn > kMaxDrawnElements) {
                m_refusal = tooLargeRefusal(QStringLiteral("use"), double(m_drawn), double(kMaxDrawnElements),
                                            PartImportController::tr("elements"));
                return;
            }
            State own = parent;
            const QTransform ownTransform = facts.transformed ? facts.transform : QTransform();
            // A symbol is a viewport only where a use draws it, sized by the use.
            if (name == u"svg" || (target && name == u"symbol")) {
                const SvgViewport viewport = placeSvg(name, attributes, parent, target ? use : nullptr);
                if (viewport.outcome == SvgViewport::Refused) {
                    m_refusal = viewport.refusal;
                    return;
                }
                if (viewport.outcome == SvgViewport::NotDrawn) {
                    i = node.end;
                    continue;
                }
                // A viewport hides what lies beyond it unless its overflow is visible.
                const QString overflow = presentationValue(attributes, QLatin1StringView("overflow"), m_styles);
                if (!viewport.clip.isNull() && overflow != u"visible" && overflow != u"auto")
                    own.clips.append((ownTransform * viewport.outside * parent.toDrawing).map(QPolygonF(viewport.clip)));
                own.toDrawing = viewport.inside * ownTransform * viewport.outside * parent.toDrawing;
                own.inSvg = true;
                own.viewport = viewport.size;
            } else {
                own.toDrawing = ownTransform * parent.toDrawing;
            }
            // A transform that scales to nothing, or whose product with its ancestors' underflows,
            // would make the element's shapes vanish without a word.
            if (facts.transformed && !collapses(parent.toDrawing) && collapses(own.toDrawing)) {
                m_refusal = badValueRefusal(
                    name + QStringLiteral(" transform"),
                    PartImportController::tr("%1 leaves nothing to draw")
                        .arg(quotedValue(attributes.value(QLatin1StringView("transform")).toString())));
                return;
            }
            if (facts.visibility < 0)
                own.visible = false;
            else if (facts.visibility > 0)
                own.visible = true;
            // An element a use draws may be drawn again by another: its place in the document
            // lets the visitor keep what it made of it.
            if (own.visible)
                (*m_visit)(name, attributes, own.toDrawing, m_useChain.isEmpty() ? -1 : i, own.clips);
            if (name == u"use")
                drawUse(attributes, own);
            open.append({node.end, own});
            ++i;
        }
    }

    // True when the transform maps every shape to a point or a line, or to nothing finite.
    static bool collapses(const QTransform &t)
    {
        return !(std::abs(t.determinant()) >= std::numeric_limits<double>::min());
    }

    // The outermost svg element sets the document's px and its drawing's size; an svg inside
    // another is placed in its parent's viewport, and so is the svg or symbol a use draws, with
    // the use's width and height in place of its own.
    SvgViewport placeSvg(QStringView name, const QXmlStreamAttributes &attributes, const State &parent,
                         const QXmlStreamAttributes *use)
    {
        if (use)
            return nestedSvgViewport(sizedByUse(attributes, *use, name == u"symbol"), parent.viewport, m_mmPerPx);
        if (parent.inSvg)
            return nestedSvgViewport(attributes, parent.viewport, m_mmPerPx);
        m_mmPerPx = svgMillimetresPerPx(attributes);
        SvgViewport viewport = outermostSvgViewport(attributes, m_mmPerPx);
        m_sizeAssumed = viewport.sizeAssumed;
        return viewport;
    }

    // The attributes of the svg or symbol a use draws, as they place its content: the use's
    // width and height where it gives them. The use's x and y move the content already; a
    // symbol's own x and y are not read.
    static QXmlStreamAttributes sizedByUse(const QXmlStreamAttributes &target, const QXmlStreamAttributes &use,
                                           bool symbol)
    {
        const QLatin1StringView width("width"), height("height");
        QXmlStreamAttributes placing;
        for (const QXmlStreamAttribute &attribute : target) {
            const QStringView name = attribute.qualifiedName();
            const bool sizedByTheUse = (name == width && use.hasAttribute(width))
                || (name == height && use.hasAttribute(height));
            const bool symbolPlace = symbol && (name == u"x" || name == u"y");
            if (!sizedByTheUse && !symbolPlace)
                placing.append(attribute);
        }
        for (const QLatin1StringView side : {width, height}) {
            if (use.hasAttribute(side))
                placing.append(side.toString(), use.value(side).toString());
        }
        return placing;
    }

    // A use draws its target as if it stood in its place, moved by the use's x and y.
    void drawUse(const QXmlStreamAttributes &use, const State &state)
    {
        const QString id = useTarget(use);
        if (id.isEmpty())
            return;
        const auto found = m_ids.constFind(id);
        if (found == m_ids.cend()) {
            m_refusal = missingValueRefusal(QStringLiteral("use"), QStringLiteral("\"#%1\"").arg(id));
            return;
        }
        if (m_useChain.contains(*found)) {
            m_refusal = importRefusal(PartImportController::tr("File is damaged or incomplete"),
                                      QStringLiteral("use"),
                                      PartImportController::tr("\"#%1\" refers back to itself").arg(id));
            return;
        }
        if (m_useChain.size() >= kMaxUseDepth) {
            m_refusal = tooLargeRefusal(QStringLiteral("use"), double(m_useChain.size() + 1), double(kMaxUseDepth),
                                        PartImportController::tr("nested levels"));
            return;
        }
        State placed = state;
        double offset[2] = {0.0, 0.0};
        const QLatin1StringView axes[2] = {QLatin1StringView("x"), QLatin1StringView("y")};
        for (int k = 0; k < 2; ++k) {
            if (!use.hasAttribute(axes[k]))
                continue;
            bool ok = false;
            const QStringView text = use.value(axes[k]);
            offset[k] = text.toDouble(&ok);
            if (!ok || !std::isfinite(offset[k])) {
                m_refusal = notANumberRefusal(QStringLiteral("use ") + axes[k], text.toString());
                return;
            }
        }
        placed.toDrawing = QTransform::fromTranslate(offset[0], offset[1]) * state.toDrawing;
        m_useChain.append(*found);
        drawRange(*found, m_nodes[*found].end, placed, &use);
        m_useChain.removeLast();
    }

    QList<Node> m_nodes;
    QList<QString> m_names;
    QList<StoredAttribute> m_attributes;
    QList<AttributeName> m_attributeNames;
    QString m_values;
    // Only while the document is read.
    QMultiHash<size_t, qint32> m_nameKeys;
    QMultiHash<size_t, qint32> m_attributeKeys;
    QHash<QString, qsizetype> m_ids;
    SvgStyleSheet m_styles;
    double m_mmPerPx = 25.4 / 96.0;
    bool m_sizeAssumed = false;
    const SvgElementVisitor *m_visit = nullptr;
    qsizetype m_drawn = 0;
    QList<qsizetype> m_useChain;
    std::vector<Facts> m_facts;
    QString m_refusal;
    // The cost of each use target while the document is weighed, and the targets being weighed.
    QHash<qsizetype, DrawCost> m_costs;
    QSet<qsizetype> m_costing;
    // Shared by the walks of the use targets, so that a cancel ends them all.
    ImportCancel::Checkpoint m_checkpoint;
};

// Reads the numeric attributes of one shape element. The first value that cannot be used
// becomes the refusal, and every later read gives 0.
class ShapeAttributes
{
public:
    ShapeAttributes(QStringView element, const QXmlStreamAttributes &attributes)
        : m_element(element), m_attributes(attributes)
    {
    }

    // A value the shape cannot be drawn without (a size, a radius).
    double required(QLatin1StringView name)
    {
        if (m_refusal.isEmpty() && !m_attributes.hasAttribute(name))
            m_refusal = missingValueRefusal(m_element.toString(), name);
        return optional(name);
    }

    // A value that reads 0 when it is left out (a position).
    double optional(QLatin1StringView name)
    {
        if (!m_refusal.isEmpty() || !m_attributes.hasAttribute(name))
            return 0.0;
        const QStringView text = m_attributes.value(name);
        return checked(finiteNumber(text), m_element.toString() + u' ' + name, text.toString());
    }

    // A rect's rx or ry; none when it is left out, auto or below zero, which SVG takes alike.
    std::optional<double> cornerRadius(QLatin1StringView name)
    {
        if (!m_attributes.hasAttribute(name)
            || m_attributes.value(name).trimmed().compare(QLatin1StringView("auto"), Qt::CaseInsensitive) == 0)
            return std::nullopt;
        const double radius = optional(name);
        if (radius < 0.0)
            return std::nullopt;
        return radius;
    }

    QPolygonF points()
    {
        const QStringList tokens = m_attributes.value(QLatin1StringView("points"))
                                       .toString()
                                       .trimmed()
                                       .split(pointSeparatorPattern(), Qt::SkipEmptyParts);
        QPolygonF points;
        for (qsizetype i = 0; i + 1 < tokens.size() && m_refusal.isEmpty(); i += 2)
            points.append(QPointF(pointNumber(tokens[i]), pointNumber(tokens[i + 1])));
        return points;
    }

    QPainterPath pathData()
    {
        QString badNumber;
        QPainterPath path = svgPathData(m_attributes.value(QLatin1StringView("d")).toString(), &badNumber);
        if (badNumber.isNull())
            return path;
        const QString place = m_element.toString() + QStringLiteral(" d");
        const std::optional<double> value = finiteNumber(badNumber);
        // A number that reads and lies in range is reported only as a stray word around it.
        if (m_refusal.isEmpty() && value && std::abs(*value) <= NestGeometry::kMaxCoordinateMm)
            m_refusal = notANumberRefusal(place, badNumber);
        else
            checked(value, place, badNumber);
        return path;
    }

    const QString &refusal() const { return m_refusal; }

private:
    static std::optional<double> finiteNumber(QStringView text)
    {
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(value))
            return std::nullopt;
        return value;
    }

    double pointNumber(const QString &token)
    {
        return checked(finiteNumber(token), m_element.toString() + QStringLiteral(" points"), token);
    }

    // The value, or 0 with the refusal set when there is none or it lies beyond the engine's
    // range (Qt's painter paths drop far larger points without a word).
    double checked(std::optional<double> value, const QString &place, const QString &text)
    {
        if (!m_refusal.isEmpty())
            return 0.0;
        if (!value)
            m_refusal = notANumberRefusal(place, text);
        else if (std::abs(*value) > NestGeometry::kMaxCoordinateMm)
            m_refusal = coordinateRangeRefusal(place, std::abs(*value));
        else
            return *value;
        return 0.0;
    }

    QStringView m_element;
    const QXmlStreamAttributes &m_attributes;
    QString m_refusal;
};

// The outline one element draws in its own coordinates; empty for other elements and for
// shapes that are not drawn (no size, too few points, no path data). A value the shape cannot
// be drawn with sets `refusal`.
QPainterPath shapePath(QStringView element, const QXmlStreamAttributes &attributes, QString *refusal)
{
    QPainterPath path;
    ShapeAttributes values(element, attributes);
    if (element == u"rect") {
        const double w = values.required(QLatin1StringView("width"));
        const double h = values.required(QLatin1StringView("height"));
        const double x = values.optional(QLatin1StringView("x"));
        const double y = values.optional(QLatin1StringView("y"));
        const QSizeF corner = svgRectCorner(values.cornerRadius(QLatin1StringView("rx")),
                                            values.cornerRadius(QLatin1StringView("ry")), w, h);
        if (w > 0.0 && h > 0.0) {
            if (corner.isEmpty())
                path.addRect(x, y, w, h);
            else
                path.addRoundedRect(x, y, w, h, corner.width(), corner.height());
        }
    } else if (element == u"line") {
        const QPointF from(values.optional(QLatin1StringView("x1")), values.optional(QLatin1StringView("y1")));
        const QPointF to(values.optional(QLatin1StringView("x2")), values.optional(QLatin1StringView("y2")));
        if (from != to) {
            path.moveTo(from);
            path.lineTo(to);
        }
    } else if (element == u"circle") {
        const double r = values.required(QLatin1StringView("r"));
        const QPointF centre(values.optional(QLatin1StringView("cx")), values.optional(QLatin1StringView("cy")));
        if (r > 0.0)
            path.addEllipse(centre, r, r);
    } else if (element == u"ellipse") {
        const double rx = values.required(QLatin1StringView("rx"));
        const double ry = values.required(QLatin1StringView("ry"));
        const QPointF centre(values.optional(QLatin1StringView("cx")), values.optional(QLatin1StringView("cy")));
        if (rx > 0.0 && ry > 0.0)
            path.addEllipse(centre, rx, ry);
    } else if (element == u"polygon" || element == u"polyline") {
        const QPolygonF points = values.points();
        if (points.size() >= 3) {
            path.addPolygon(points);
            // A polyline stays open; only the gap rule of the loop closing may close it.
            if (element == u"polygon")
                path.closeSubpath();
        }
    } else if (element == u"path") {
        if (!attributes.value(QLatin1StringView("d")).isEmpty())
            path = values.pathData();
    }
    *refusal = values.refusal();
    return refusal->isEmpty() ? path : QPainterPath();
}

} // namespace

SvgPathToken nextSvgPathToken(QStringView d, qsizetype from)
{
    for (qsizetype at = std::max<qsizetype>(from, 0); at < d.size(); ++at) {
        if (isPathCommand(d[at]))
            return {SvgPathToken::Command, at, at + 1};
        const qsizetype end = numberEndAt(d, at);
        if (end > at)
            return {SvgPathToken::Number, at, end};
    }
    return {};
}

QPainterPath svgPathData(const QString &d, QString *badNumber)
{
    return PathDataReader().read(d, badNumber);
}

QSizeF svgRectCorner(std::optional<double> rx, std::optional<double> ry, double w, double h)
{
    if (!rx && !ry)
        return {};
    const double x = std::min(rx.value_or(*ry), w / 2.0);
    const double y = std::min(ry.value_or(*rx), h / 2.0);
    if (!(x > 0.0) || !(y > 0.0))
        return {};
    return {x, y};
}

QPainterPath SvgOpenPieces::take(const QPainterPath &path, QStringView element)
{
    const int n = path.elementCount();
    // Where each subpath starts: its MoveTo.
    QList<int> starts;
    bool anyOpen = false;
    for (int i = 0; i < n; ++i) {
        if (path.elementAt(i).type != QPainterPath::MoveToElement)
            continue;
        if (!starts.isEmpty())
            anyOpen = anyOpen || QPointF(path.elementAt(starts.last())) != QPointF(path.elementAt(i - 1));
        starts.append(i);
    }
    if (!starts.isEmpty())
        anyOpen = anyOpen || QPointF(path.elementAt(starts.last())) != QPointF(path.elementAt(n - 1));
    if (!anyOpen)
        return path;
    QPainterPath closed;
    closed.setFillRule(path.fillRule());
    starts.append(n);
    for (qsizetype k = 0; k + 1 < starts.size(); ++k) {
        const int first = starts[k];
        const int last = starts[k + 1] - 1;
        const bool open = QPointF(path.elementAt(first)) != QPointF(path.elementAt(last));
        QPainterPath piece;
        QPainterPath &out = open ? piece : closed;
        out.moveTo(path.elementAt(first));
        for (int i = first + 1; i <= last; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            if (e.type == QPainterPath::CurveToElement && i + 2 <= last) {
                out.cubicTo(e, path.elementAt(i + 1), path.elementAt(i + 2));
                i += 2;
            } else if (e.type == QPainterPath::LineToElement) {
                out.lineTo(e);
            }
        }
        if (open)
            add(piece, element);
    }
    return closed;
}

void SvgOpenPieces::add(const QPainterPath &piece, QStringView element)
{
    if (!m_refusal.isEmpty())
        return;
    if (m_pieces.size() >= kMaxPieces) {
        m_refusal = tooLargeRefusal(element.toString(), double(m_pieces.size() + 1), double(kMaxPieces),
                                    PartImportController::tr("open outlines"));
        return;
    }
    m_pieces.append(piece);
}

QList<QPainterPath> SvgOpenPieces::chained()
{
    if (m_pieces.isEmpty())
        return {};
    DxfBlock block;
    block.paths = std::exchange(m_pieces, {});
    block.cleanDxfPaths();
    return std::move(block.paths);
}

SvgReadError visitSvgElements(QIODevice &device, const SvgElementVisitor &visit)
{
    SvgDocument document;
    SvgReadError error = document.read(device);
    if (error.isEmpty() && error.refusal.isEmpty() && !ImportCancel::requested())
        document.walk(visit, error);
    return error;
}

namespace {

// What the reading of the document did that its parts do not show, as the drawing's note: a size
// taken for granted is worth knowing, and so are shapes cut to the viewports that show them, as
// SVG shows them, `clipped` of them.
void noteSvgReading(QList<ImportedPart> &parts, const SvgReadError &reading, int clipped)
{
    QStringList notes;
    if (reading.sizeAssumed)
        notes.append(PartImportController::tr("No size in the drawing \u2014 read as millimetres"));
    if (clipped > 0)
        notes.append(PartImportController::tr("%n shape(s) cut to the viewport of their symbol or svg element, "
                                              "as the drawing shows them",
                                              nullptr, clipped));
    if (notes.isEmpty())
        return;
    // Said of the drawing, not of each part: one text shared by every row of the file.
    const QString note = notes.join(QStringLiteral(" \u00B7 "));
    for (ImportedPart &part : parts)
        part.fileNote = note;
}

} // namespace

QList<ImportedPart> importSvgFile(PartImportController *controller, const QString &path, QString *reason)
{
    return importSvgFile(controller, path, reason, nullptr);
}

QList<ImportedPart> importSvgFile(PartImportController *controller, const QString &path, QString *reason,
                                  DrawingImportReport *report)
{
    Q_UNUSED(controller);
    const auto fail = [reason, report](DrawingImportReport::Failure failure, const QString &text) {
        if (reason)
            *reason = text;
        if (report)
            report->failure = failure;
        return QList<ImportedPart>();
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(DrawingImportReport::NotOpened, PartImportController::tr("File could not be opened"));

    QList<QPolygonF> loops;
    QList<SkippedOutline> skipped;
    QString refusal;
    DrawingPoints points;
    SvgOpenPieces pieces;
    // The shapes of elements that uses draw, in their own coordinates: built once, placed per copy.
    QHash<qsizetype, QPainterPath> copiedShapes;
    // Where the loops and records that the first copy of a shape under one turn, scale and mirror
    // gave lie in `loops` and `skipped`, and where that copy lies: the other copies so drawn take
    // the same loops moved, not a repair each. A few turns are kept per shape, the latest: copies
    // each scaled their own way (concentric uses) would otherwise keep one entry each.
    struct CopiedLoops {
        double m11, m12, m21, m22;
        QPointF at;
        qsizetype loopsFrom = 0, loopsTo = 0, skippedFrom = 0, skippedTo = 0;
        qsizetype points = 0;
    };
    constexpr qsizetype kTurnsPerShape = 4;
    QHash<qsizetype, QList<CopiedLoops>> copiedLoops;
    // Shapes that reach beyond a viewport around them, cut to it.
    int clippedShapes = 0;
    const SvgReadError error = visitSvgElements(
        file, [&](QStringView element, const QXmlStreamAttributes &attributes, const QTransform &toDrawing,
                  qsizetype copyKey, const QList<QPolygonF> &clips) {
            // One shape can take long to flatten and simplify.
            if (!refusal.isEmpty() || ImportCancel::requested())
                return;
            QPainterPath shape;
            if (const auto copied = copiedShapes.constFind(copyKey); copyKey >= 0 && copied != copiedShapes.cend()) {
                shape = *copied;
            } else {
                shape = shapePath(element, attributes, &refusal);
                if (copyKey >= 0 && refusal.isEmpty())
                    copiedShapes.insert(copyKey, shape);
            }
            if (shape.isEmpty())
                return;
            QPainterPath drawn = toDrawing.map(shape);
            // Coordinates past the engine's range would vanish from the outlines without a word.
            if (const double largest = largestPathCoordinate(drawn); !(largest <= NestGeometry::kMaxCoordinateMm)) {
                refusal = coordinateRangeRefusal(element.toString(), largest);
                return;
            }
            bool cut = false;
            for (const QPolygonF &clip : clips)
                drawn = clippedToViewport(drawn, clip, cut);
            if (cut) {
                ++clippedShapes;
                // A copy cut to its viewport is a shape of its own: the loops of other copies
                // do not stand for it.
                copyKey = -1;
                if (drawn.isEmpty())
                    return;
            }
            const QPainterPath closed = pieces.take(drawn, element);
            if (!pieces.refusal().isEmpty()) {
                refusal = pieces.refusal();
                return;
            }
            if (copyKey < 0) {
                pathToClosedLoops(closed, loops, skipped, points);
                if (points.exceeded())
                    refusal = points.refusal();
                return;
            }
            const QTransform &t = toDrawing;
            const QPointF at(t.dx(), t.dy());
            QList<CopiedLoops> &turns = copiedLoops[copyKey];
            const auto copied = std::find_if(turns.cbegin(), turns.cend(), [&t](const CopiedLoops &c) {
                return c.m11 == t.m11() && c.m12 == t.m12() && c.m21 == t.m21() && c.m22 == t.m22();
            });
            if (copied == turns.cend()) {
                CopiedLoops first{t.m11(), t.m12(), t.m21(), t.m22(), at, loops.size(), 0, skipped.size(), 0,
                                  points.count()};
                pathToClosedLoops(closed, loops, skipped, points);
                first.loopsTo = loops.size();
                first.skippedTo = skipped.size();
                first.points = points.count() - first.points;
                if (turns.size() == kTurnsPerShape)
                    turns.removeFirst();
                turns.append(first);
                if (points.exceeded())
                    refusal = points.refusal();
                return;
            }
            const CopiedLoops first = *copied;
            if (!points.add(first.points)) {
                refusal = points.refusal();
                return;
            }
            const QPointF by = at - first.at;
            for (qsizetype i = first.loopsFrom; i < first.loopsTo; ++i)
                loops.append(loops.at(i).translated(by));
            for (qsizetype i = first.skippedFrom; i < first.skippedTo; ++i) {
                SkippedOutline record = skipped.at(i);
                record.box.translate(by);
                record.outline.translate(by);
                skipped.append(std::move(record));
            }
        });
    const auto cancelled = [&] {
        return fail(DrawingImportReport::Cancelled, PartImportController::tr("Import cancelled"));
    };
    if (ImportCancel::requested())
        return cancelled();
    // The shapes before the error are only part of the drawing: a cut-off outline, a missing hole.
    if (!error.isEmpty()) {
        if (report) {
            report->xmlLine = error.line;
            report->xmlError = error.text;
        }
        return fail(DrawingImportReport::Damaged,
                    PartImportController::tr("File is damaged or incomplete (XML error on line %1: %2)")
                        .arg(QString::number(error.line), error.text));
    }
    // A shape that cannot be drawn as written would leave a part without an outline or a hole.
    if (!error.refusal.isEmpty())
        return fail(DrawingImportReport::Refused, error.refusal);
    if (!refusal.isEmpty())
        return fail(DrawingImportReport::Refused, refusal);
    for (const QPainterPath &chain : pieces.chained()) {
        pathToClosedLoops(chain, loops, skipped, points);
        if (points.exceeded())
            return fail(DrawingImportReport::Refused, points.refusal());
    }

    // Nesting a part without one of its outlines would cut something else than was drawn.
    if (const QString tooDetailed = tooDetailedOutlineReason(skipped); !tooDetailed.isEmpty()) {
        if (report)
            report->tooDetailedVertices = tooDetailedVertices(skipped);
        return fail(DrawingImportReport::TooDetailed, tooDetailed);
    }
    if (report)
        report->tellReading(loops, skipped);
    QList<QRectF> partBounds;
    QList<ImportedPart> parts;
    if (!loops.isEmpty() || !skipped.isEmpty())
        parts = cutLinesToParts(std::move(loops), skipped, &partBounds, &points);
    if (ImportCancel::requested())
        return cancelled();
    if (points.exceeded())
        return fail(DrawingImportReport::Refused, points.refusal());
    OutlinesNotCut notCut;
    QList<UnclosedOutline> unclosed = attributeSkippedOutlines(skipped, partBounds, &parts, &notCut);
    tellWhatIsNotCut(parts, unclosed, notCut.openLinesOutside, notCut.drawn);
    if (!parts.isEmpty()) {
        noteSvgReading(parts, error, clippedShapes);
        return parts;
    }
    const bool anyOpen = std::any_of(skipped.cbegin(), skipped.cend(),
                                     [](const SkippedOutline &s) { return s.kind == SkippedOutline::OpenPath; });
    if (report) {
        report->openPaths = anyOpen;
        if (!unclosed.isEmpty())
            report->detail = unclosedOutlinesNote(unclosed);
    }
    return fail(DrawingImportReport::NothingToCut,
                noPartsReason(anyOpen ? PartImportController::tr("Only open paths found; closed contours are required")
                                      : PartImportController::tr("No supported geometry found"),
                              unclosed));
}
