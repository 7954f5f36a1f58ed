// Refusal texts of the drawing readers.
#include "importRefusal.h"

#include "polygonNestingGeometry.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

QString importText(const char *text)
{
    return QCoreApplication::translate("PartImportController", text);
}

namespace {

// A value quoted in a refusal: enough to find it in the file, never a whole path's data.
constexpr qsizetype kMaxQuotedChars = 40;

} // namespace

QString quotedValue(const QString &text)
{
    // Line breaks and runs of spaces in the value become single spaces, which keeps the quote on
    // one line.
    QString shown = text.simplified();
    // The ellipsis counts towards the limit: 40 characters are shown whole, 41 become 39 and the
    // ellipsis.
    if (shown.size() > kMaxQuotedChars)
        shown = shown.left(kMaxQuotedChars - 1) + QChar(0x2026);
    return u'"' + shown + u'"';
}

namespace {

QString amountText(double value)
{
    // NaN also reads "inf". This has to come before the cast below, which is undefined for values
    // qint64 cannot hold.
    if (!std::isfinite(value))
        return QStringLiteral("inf");
    // Counts are written whole while a double holds them exactly, the rest in exponent form.
    if (value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    // Three significant digits: 2.5 stays "2.5", 1234.5 becomes "1.23e+03".
    return QString::number(value, 'g', 3);
}

} // namespace

QString importRefusal(const QString &headline, const QString &place, const QString &problem)
{
    // All three go into one arg call, so a "%1" inside text quoted from the drawing is not taken
    // for a placeholder, as it could be with chained calls.
    return QStringLiteral("%1 (%2: %3)").arg(headline, place, problem);
}

QString missingValueRefusal(const QString &place, const QString &what)
{
    return importRefusal(importText("File is damaged or incomplete"), place,
                         importText("%1 is missing").arg(what));
}

QString notANumberRefusal(const QString &place, const QString &text)
{
    return importRefusal(importText("File is damaged or incomplete"), place,
                         importText("%1 is not a number").arg(quotedValue(text)));
}

QString invalidValueRefusal(const QString &place, const QString &text, const QString &kind)
{
    return importRefusal(importText("File is damaged or incomplete"), place,
                         importText("%1 is not %2").arg(quotedValue(text), kind));
}

QString badValueRefusal(const QString &place, const QString &problem)
{
    return importRefusal(importText("Bad value in the drawing"), place, problem);
}

QString coordinateRangeRefusal(const QString &place, double magnitude)
{
    // NaN is shown as "inf" too.
    const QString value = std::isfinite(magnitude) ? QString::number(magnitude, 'g', 3) : QStringLiteral("inf");
    return importRefusal(importText("Coordinate out of range"), place,
                         importText("%1 mm; at most %2 mm")
                             .arg(value, QString::number(NestGeometry::kMaxCoordinateMm, 'g', 3)));
}

QString tooLargeRefusal(const QString &place, double amount, double limit, const QString &unit)
{
    // The unit is the third argument but stands beside the amount: 5000 against a limit of 1000
    // with the unit "points" reads "5000 points; at most 1000".
    return importRefusal(importText("Drawing too large to import"), place,
                         importText("%1 %3; at most %2").arg(amountText(amount), amountText(limit), unit));
}

double largestPathCoordinate(const QPainterPath &path)
{
    // An empty path keeps this zero.
    double largest = 0.0;
    for (int i = 0; i < path.elementCount(); ++i) {
        // Elements include the control points of curves. A Bezier curve stays within the hull of
        // its control points, so the result bounds the curve but may exceed what it reaches.
        const QPainterPath::Element e = path.elementAt(i);
        const double m = std::max(std::abs(e.x), std::abs(e.y));
        if (std::isnan(m))
            return std::numeric_limits<double>::infinity();
        largest = std::max(largest, m);
    }
    return largest;
}
