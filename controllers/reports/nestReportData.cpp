// The data of the nesting report: per-sheet figures, the nest groups of identical sheets and the
// copies per part. Computed once per report, before any drawing.
#include "nestReport.h"
#include "nestReportKit.h"
#include "nestingIdentity.h"
#include "partNameTags.h"

#include <QCryptographicHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Rounds half away from zero to whole thousandths, so that coordinates differing by tiny
// arithmetic noise usually give the same text: 12.3456 becomes 12346, and -0.0004 becomes a plain
// 0.
qint64 thousandths(double value)
{
    const double scaled = value * 1000.0;
    const double rounded = std::trunc(scaled + (scaled < 0 ? -0.5 : 0.5));
    // Out-of-range and NaN values are pinned so the conversion stays defined.
    constexpr double kLimit = 9.0e18;
    // The comparison is negated because NaN fails it as well; NaN then fails the test against 0
    // too and leaves as -9e18.
    if (!(rounded > -kLimit))
        return rounded > 0 ? qint64(kLimit) : -qint64(kLimit);
    if (rounded > kLimit)
        return qint64(kLimit);
    return qint64(rounded);
}

// The points keep their stored order, so the same shape started at another vertex gives another
// text.
QString outlineText(const QPolygonF &polygon)
{
    QStringList points;
    points.reserve(polygon.size());
    for (const QPointF &point : polygon)
        points.append(QString::number(thousandths(point.x())) + QLatin1Char(',')
                      + QString::number(thousandths(point.y())));
    return points.join(QLatin1Char(';'));
}

} // namespace

// An unknown key is no error: the part then carries the name on the copy, and its other fields
// stay as ReportPart sets them.
ReportPart ReportParts::partOf(const QString &key, const PlacedGroup &copy) const
{
    const auto found = byKey.constFind(key);
    if (found != byKey.constEnd())
        return *found;
    ReportPart part;
    part.name = copy.name;
    return part;
}

// The colour follows from the name together with its tag rather than from the bare name.
int reportPartColorSlot(const QString &name, int tag, int number)
{
    return partColorSlot(taggedPartName(name, tag), number);
}

QString thousandthsText(double value)
{
    return QString::number(thousandths(value));
}

QString layoutCanonicalText(const SheetNestResult &sheet)
{
    QStringList lines;
    lines.reserve(sheet.groups.size());
    for (const PlacedGroup &group : sheet.groups) {
        QStringList holes;
        holes.reserve(group.holes.size());
        for (const QPolygonF &hole : group.holes)
            holes.append(outlineText(hole));
        // Sorting the holes here, and the group lines below, makes the text independent of the
        // order in which the result lists them.
        std::sort(holes.begin(), holes.end());
        lines.append(group.name + QLatin1Char('|') + outlineText(group.contour) + QLatin1Char('|')
                     + holes.join(QLatin1Char('/')));
    }
    std::sort(lines.begin(), lines.end());
    return thousandthsText(sheet.width) + QLatin1Char('x') + thousandthsText(sheet.height)
        + QLatin1Char('|') + lines.join(QLatin1Char('\n'));
}

QString layoutSignature(const SheetNestResult &sheet)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(layoutCanonicalText(sheet).toUtf8(), QCryptographicHash::Sha256)
            .toHex());
}

// Material and thickness are kept out of the layout signature and added here, so equal layouts cut
// from different stock become separate nests.
QString nestKey(const SheetNestResult &sheet)
{
    return layoutSignature(sheet) + QLatin1Char('|') + sheet.material + QLatin1Char('|')
        + thousandthsText(sheet.thickness);
}

SheetFigures figuresOfSheet(const SheetNestResult &sheet, int index, const ReportParts &parts)
{
    SheetFigures figures;
    // A pointer into the caller's results, not a copy: the figures are valid while that sheet
    // stays where it is.
    figures.sheet = &sheet;
    figures.index = index;
    figures.sheetArea = sheet.width * sheet.height;
    QSet<QString> keys;
    for (const PlacedGroup &group : sheet.groups) {
        figures.partArea += groupNetArea(group);
        figures.cutLength += groupCutLength(group);
        keys.insert(parts.keyOfCopy(group));
    }
    figures.nestLength = sheetRightExtent(sheet);
    figures.utilization =
        figures.sheetArea > 0.0 ? figures.partArea / figures.sheetArea * 100.0 : 0.0;
    // A part reaching past the sheet's right edge would give a negative remnant; it counts as 0.
    figures.remnantLength = std::max(0.0, sheet.width - figures.nestLength);
    figures.placedCopies = sheet.placedCopies;
    // Counts different keys, so five copies of two parts give 2.
    figures.distinctParts = int(keys.size());
    return figures;
}

ReportData buildReportData(const QList<SheetNestResult> &results, const ReportParts &parts)
{
    ReportData data;
    data.sheetFigures.reserve(results.size());
    for (qsizetype i = 0; i < results.size(); ++i) {
        const SheetNestResult &sheet = results.at(i);
        const SheetFigures figures = figuresOfSheet(sheet, int(i), parts);
        for (const PlacedGroup &group : sheet.groups)
            ++data.copiesByPart[parts.keyOfCopy(group)];

        data.totalSheetArea += figures.sheetArea;
        data.totalPartArea += figures.partArea;
        data.totalCutLength += figures.cutLength;
        data.totalPlacedCopies += figures.placedCopies;
        data.sheetFigures.append(figures);
    }
    data.yieldPercent =
        data.totalSheetArea > 0.0 ? data.totalPartArea / data.totalSheetArea * 100.0 : 0.0;

    QHash<QString, int> groupOfKey;
    // Groups come in order of first appearance: sheets keyed A, B, A give nest 1 with members 0
    // and 2, and nest 2 with member 1.
    for (qsizetype j = 0; j < results.size(); ++j) {
        const QString key = nestKey(results.at(j));
        const auto found = groupOfKey.constFind(key);
        if (found != groupOfKey.constEnd()) {
            data.groups[*found].members.append(int(j));
            continue;
        }
        NestGroup group;
        group.representative = int(j);
        group.members = {int(j)};
        group.number = int(data.groups.size()) + 1;
        // Taken before the append, the list's size is the index the new group is about to get.
        groupOfKey.insert(key, int(data.groups.size()));
        data.groups.append(group);
    }
    return data;
}
