// The check of a stored layout before it is shown: its counts, then the run's final check on the
// layout put back into the form the run checks it in.
#include "jobStoreLayoutCheck.h"

#include "nestingCongruence.h"
#include "nestingIdentity.h"
#include "nestingRefinement.h"
#include "nestingStages.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace StoredLayoutCheck {

namespace {

// A stored coordinate is the run's rounded to 0.001 mm, so each point may lie up to 0.0005 mm
// off in x and in y: a part that touched the usable area's edge may be read that far over it,
// and a gap the run kept at the spacing that much (twice, diagonally) short of it.
constexpr double kEdgeRoom = 0.001;
constexpr double kSpacingRoom = 0.001;

// Parts and sheets a summary line says the layout holds, when it is one that counts them.
struct SummaryCounts {
    int parts = -1;
    int sheets = -1;
};

SummaryCounts summaryCounts(const QString &summary)
{
    static const QRegularExpression placed(
        QStringLiteral("^Placed (\\d+) / \\d+ parts across (\\d+) sheets?(?:\\s|$)"));
    static const QRegularExpression manual(
        QStringLiteral("^Manual layout: (\\d+) parts? across (\\d+) sheets?\\.$"));
    for (const QRegularExpression *form : {&placed, &manual}) {
        const QRegularExpressionMatch match = form->match(summary);
        if (match.hasMatch())
            return {match.captured(1).toInt(), match.captured(2).toInt()};
    }
    return {};
}

// A stored sheet's usable area as the run placed on it, with the room of the rounding around
// it: its size, and the move that takes a point of the full sheet into it.
struct UsableArea {
    QSizeF size;
    QPointF offset;
};

UsableArea usableArea(const SheetNestResult &stored)
{
    const double left = std::max(stored.marginLeft, 0.0);
    const double top = std::max(stored.marginTop, 0.0);
    const double right = std::max(stored.marginRight, 0.0);
    const double bottom = std::max(stored.marginBottom, 0.0);
    return {QSizeF(stored.width - left - right + 2.0 * kEdgeRoom,
                   stored.height - top - bottom + 2.0 * kEdgeRoom),
            QPointF(kEdgeRoom - left, kEdgeRoom - top)};
}

double checkedSpacing(double spacing)
{
    return std::max(spacing - kSpacingRoom, 0.0);
}

void translateGroup(PlacedGroup &group, const QPointF &offset)
{
    group.contour.translate(offset);
    for (QPolygonF &hole : group.holes)
        hole.translate(offset);
}

PolygonNesting::PolygonGroup engineGroup(PlacedGroup group, const QPointF &offset)
{
    translateGroup(group, offset);
    return {group.contour, group.holes, group.name, {}, group.sourceItemId};
}

// The sheet on its usable area with the room of the rounding around it, its groups moved with
// it, and the run's source lists rebuilt: each copy's outlines from its part where the job still
// has that part, else the copy's own.
SheetNestResult runForm(const SheetNestResult &stored, const QHash<int, QString> &copyPartIds,
                        const QHash<QString, const NestingPartEntry *> &partsById)
{
    const UsableArea area = usableArea(stored);
    SheetNestResult sheet;
    sheet.name = stored.name;
    sheet.width = area.size.width();
    sheet.height = area.size.height();
    for (PlacedGroup group : stored.groups) {
        translateGroup(group, area.offset);
        const NestingPartEntry *part = partsById.value(copyPartIds.value(group.sourceItemId));
        QList<QPolygonF> loops;
        if (part) {
            loops = part->polygons;
        } else {
            loops.append(group.contour);
            loops.append(group.holes);
        }
        for (const QPolygonF &loop : std::as_const(loops)) {
            sheet.sourcePolygons.append(loop);
            sheet.sourceNames.append(group.name);
            sheet.sourceIds.append(group.sourceItemId);
        }
        sheet.groups.append(std::move(group));
    }
    sheet.placedCopies = int(sheet.groups.size());
    return sheet;
}

// Lengths that went through the same JSON text, or came from the same stock row, are equal;
// below a micrometre is no other sheet.
using JobRecords::sameLength;

// Whether `sheet` is one of `stock` by size, material and thickness. The placeholder rows older
// versions put into every job are in no job file, so no record lists them; a sheet that is one
// of them by its name and size stands for itself.
bool isStockSheet(const SheetNestResult &sheet, const QList<StockSheet> &stock)
{
    const bool listed = std::any_of(stock.cbegin(), stock.cend(), [&sheet](const StockSheet &row) {
        return sameLength(row.width, sheet.width) && sameLength(row.height, sheet.height)
            && row.material == sheet.material && sameLength(row.thickness, sheet.thickness);
    });
    if (listed)
        return true;
    StockSheet placeholder;
    placeholder.name = baseSheetName(sheet.name);
    placeholder.width = sheet.width;
    placeholder.height = sheet.height;
    placeholder.enabled = false;
    return isLegacyPlaceholderSheet(placeholder);
}

QString sheetText(const SheetNestResult &sheet)
{
    QString text = QStringLiteral("%1 × %2 mm").arg(sheet.width).arg(sheet.height);
    if (!sheet.material.isEmpty())
        text += QStringLiteral(", ") + sheet.material;
    if (sheet.thickness != 0.0)
        text += QStringLiteral(", %1 mm").arg(sheet.thickness);
    return text;
}

// Why the copies of `sheets` are not each one copy of the run once, as a clause; empty when
// they are. A layout without a copy table (written by hand or by an older build) is held to
// the first rule only.
QString repeatedCopy(const QList<SheetNestResult> &sheets, const QHash<int, QString> &copyPartIds)
{
    QSet<int> seen;
    qsizetype copies = 0;
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        for (const PlacedGroup &group : sheets.at(i).groups) {
            ++copies;
            if (group.sourceItemId < 0) {
                return QStringLiteral("a part on sheet %1 (\"%2\") names no copy of its run")
                    .arg(i + 1)
                    .arg(group.name);
            }
            if (seen.contains(group.sourceItemId)) {
                return QStringLiteral("copy %1 of \"%2\" is placed more than once (again on "
                                      "sheet %3)")
                    .arg(group.sourceItemId)
                    .arg(group.name)
                    .arg(i + 1);
            }
            seen.insert(group.sourceItemId);
        }
    }
    if (!copyPartIds.isEmpty() && copies > copyPartIds.size()) {
        return QStringLiteral("it places %1 copies, but its run had %2")
            .arg(copies)
            .arg(copyPartIds.size());
    }
    return {};
}

} // namespace

int unplacedCopies(const QList<SheetNestResult> &sheets, const QHash<int, QString> &copyPartIds)
{
    QSet<int> placed;
    for (const SheetNestResult &sheet : sheets) {
        for (const PlacedGroup &group : sheet.groups) {
            if (copyPartIds.contains(group.sourceItemId))
                placed.insert(group.sourceItemId);
        }
    }
    return int(copyPartIds.size() - placed.size());
}

QString fault(const QList<SheetNestResult> &sheets, const QHash<int, QString> &copyPartIds,
              const QList<NestingPartEntry> &parts, const QList<StockSheet> &stock,
              double spacing, const QString &summary, int unplaced)
{
    if (sheets.isEmpty())
        return QStringLiteral("it holds no sheet");
    // No stock at all (a layout of an earlier build, shown while its job's parts file is away)
    // gives nothing to compare with; no nest comes from an empty stock.
    for (qsizetype i = 0; i < sheets.size() && !stock.isEmpty(); ++i) {
        if (!isStockSheet(sheets.at(i), stock)) {
            return QStringLiteral("sheet %1 (%2) is no sheet of the stock it was nested from")
                .arg(i + 1)
                .arg(sheetText(sheets.at(i)));
        }
    }
    qsizetype copies = 0;
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const SheetNestResult &sheet = sheets.at(i);
        if (sheet.placedCopies != sheet.groups.size()) {
            return QStringLiteral("sheet %1 counts %2 placed parts but holds %3")
                .arg(i + 1)
                .arg(sheet.placedCopies)
                .arg(sheet.groups.size());
        }
        copies += sheet.groups.size();
    }
    // Each copy once, and no more copies than the run had: decided before any outline is
    // compared, since every later check gathers the outlines by copy, and one copy stored a
    // thousand times would be compared a thousand times with a thousand outlines.
    if (const QString repeated = repeatedCopy(sheets, copyPartIds); !repeated.isEmpty())
        return repeated;
    const SummaryCounts counted = summaryCounts(summary);
    if (counted.parts >= 0 && (counted.parts != copies || counted.sheets != sheets.size())) {
        return QStringLiteral("its summary counts %1 parts on %2 sheets, but it holds %3 on %4")
            .arg(counted.parts)
            .arg(counted.sheets)
            .arg(copies)
            .arg(sheets.size());
    }

    if (unplaced >= 0) {
        const int left = unplacedCopies(sheets, copyPartIds);
        if (left != unplaced) {
            return QStringLiteral("it leaves %1 of its run's %2 copies unplaced, but records %3")
                .arg(left)
                .arg(copyPartIds.size())
                .arg(unplaced);
        }
    }

    QHash<QString, const NestingPartEntry *> partsById;
    for (const NestingPartEntry &part : parts) {
        if (!part.partId.isEmpty())
            partsById.insert(part.partId, &part);
    }
    QList<SheetNestResult> run;
    run.reserve(sheets.size());
    for (const SheetNestResult &sheet : sheets)
        run.append(runForm(sheet, copyPartIds, partsById));
    if (layoutPassesExactCheck(run, checkResultIdentity(run), checkedSpacing(spacing)))
        return {};
    const IncongruentCopy copy = firstIncongruentCopy(run);
    if (copy.sheet >= 0) {
        return QStringLiteral("copy %1 of \"%2\" on sheet %3 is not its part turned and moved")
            .arg(copy.copyId)
            .arg(copy.name)
            .arg(copy.sheet + 1);
    }
    return QStringLiteral("its parts overlap, lie outside their sheets or are placed twice");
}

NestingRefinement::PlacementFault groupFault(const SheetNestResult &sheet,
                                             const PlacedGroup &group, qsizetype replacing,
                                             double spacing)
{
    using NestingRefinement::PlacementFault;
    const UsableArea area = usableArea(sheet);
    const PolygonNesting::PolygonGroup moved = engineGroup(group, area.offset);
    // The group on its own: on the usable area, an outline the check can take.
    const auto own = NestingRefinement::placementListFaults({moved}, area.size,
                                                            checkedSpacing(spacing), {});
    if (!own.isEmpty())
        return own.first().second;
    QList<PolygonNesting::PolygonGroup> others;
    others.reserve(sheet.groups.size());
    for (qsizetype i = 0; i < sheet.groups.size(); ++i) {
        if (i != replacing)
            others.append(engineGroup(sheet.groups.at(i), area.offset));
    }
    return NestingRefinement::validateGroupPlacement(moved, others, area.size,
                                                     checkedSpacing(spacing), {})
        ? PlacementFault::None
        : PlacementFault::TooClose;
}

} // namespace StoredLayoutCheck
