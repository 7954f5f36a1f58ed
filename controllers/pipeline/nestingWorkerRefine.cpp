// The worker's optimise job: the refinement search over a finished layout, with every layout it
// hands back checked before it leaves the worker.
#include "nestingRefinementRun.h"

#include "nestingIdentity.h"
#include "nestingSheetMoves.h"
#include "nestingStages.h"
#include "nestingWorker.h"

#include <QDebug>
#include <QHash>
#include <QSet>
#include <QSizeF>
#include <QVariantMap>

#include <exception>
#include <optional>

namespace {

using NestingRefinement::Sheet;
using NestingRefinement::Stats;

// The search's budgets for one optimise run.
const NestingRefinement::Options kOptimiseOptions{8000, 80, 8, 3};

// The name is left out: only the copy's id and its placed geometry decide whether it was touched.
bool samePart(const PlacedGroup &group, const PolygonNesting::PolygonGroup &part)
{
    return group.sourceItemId == part.id && group.contour == part.contour
        && group.holes == part.holes;
}

// Parts are compared position by position, so the same parts in another order count as changed.
// That costs refinedLayoutProblem one more geometry check but skips none.
bool sheetUnchanged(const SheetNestResult &input, const Sheet &sheet)
{
    if (input.groups.size() != sheet.parts.size())
        return false;
    for (qsizetype i = 0; i < sheet.parts.size(); ++i) {
        if (!samePart(input.groups[i], sheet.parts[i]))
            return false;
    }
    return true;
}

QString countsText(const QString &lead, const Stats &stats)
{
    // All three texts go into a single arg call, so a percent sign inside the lead is not mistaken
    // for a placeholder.
    return QStringLiteral("%1: %2 trials, %3 improvements.")
        .arg(lead, QString::number(stats.trials), QString::number(stats.improvements));
}

QString errorText(const std::exception_ptr &error)
{
    // Rethrowing is the way to get at the type behind the pointer, which must not be null.
    // Exceptions not derived from std::exception carry no readable text.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

QString refinementStockKey(const QString &sheetName, double width, double height)
{
    // Seventeen significant digits tell any two different doubles apart, so sheets share a key
    // only when their sizes are exactly equal. A 3000 by 1500 sheet ends in "|3000|1500".
    return baseSheetName(sheetName) + QLatin1Char('|') + QString::number(width, 'g', 17)
        + QLatin1Char('|') + QString::number(height, 'g', 17);
}

QList<Sheet> refinementSheets(const QList<SheetNestResult> &layout)
{
    QList<Sheet> sheets;
    sheets.reserve(layout.size());
    for (qsizetype i = 0; i < layout.size(); ++i) {
        const SheetNestResult &result = layout[i];
        Sheet sheet;
        sheet.width = result.width;
        sheet.height = result.height;
        sheet.stockKey = refinementStockKey(result.name, result.width, result.height);
        // The position in the input layout is the link back: refinedSheetsToResults and
        // refinedLayoutProblem both look up the original sheet through it, so it has to survive
        // the search.
        sheet.index = int(i);
        sheet.parts = obstaclesOf(result.groups, true);
        sheets.append(std::move(sheet));
    }
    return sheets;
}

QList<SheetNestResult> refinedSheetsToResults(const QList<SheetNestResult> &inputLayout,
                                              const QList<Sheet> &sheets)
{
    QList<SheetNestResult> results;
    results.reserve(sheets.size());
    for (const Sheet &sheet : sheets) {
        // Sheets the search emptied are dropped here, and an index outside the input is skipped
        // before it is used for the lookup.
        if (sheet.parts.isEmpty() || sheet.index < 0 || sheet.index >= inputLayout.size())
            continue;
        // Starting from a copy of the input sheet keeps the fields the search does not carry, such
        // as its name. Groups and source lists describe the old placement and are cleared before
        // the new parts go in.
        SheetNestResult result = inputLayout[sheet.index];
        result.groups.clear();
        result.sourcePolygons.clear();
        result.sourceNames.clear();
        result.sourceIds.clear();
        result.groups.reserve(sheet.parts.size());
        for (const PolygonNesting::PolygonGroup &part : sheet.parts)
            result.groups.append({part.contour, part.holes, part.name, part.id});
        // Runs after the groups are complete, since the lists cleared above have to be filled
        // again for the new placement.
        rebuildFlatLists(result);
        results.append(std::move(result));
    }
    // Left until the list is final, because dropped sheets change which copies of a sheet remain.
    renumberSheetCopies(results);
    return results;
}

QString refinementStatusText(const Stats &stats)
{
    // The order of the tests matters: an invalid starting layout is reported whatever the other
    // flags say, and a cancelled validation is told apart from one that ran out of time.
    if (!stats.baselineValid)
        return QStringLiteral("Optimisation skipped: the current layout did not pass full "
                              "geometry, spacing or identity validation. Original layout kept; "
                              "verify it before cutting.");
    if (!stats.validated && stats.cancelled)
        return QStringLiteral("Search stopped during validation; original layout kept.");
    if (!stats.validated)
        return QStringLiteral("Optimisation limit reached while validating the current layout; "
                              "original result kept.");
    // A cancel takes precedence when the time limit was reached as well.
    const QString lead = stats.cancelled ? QStringLiteral("Search stopped")
        : stats.timedOut                 ? QStringLiteral("Optimisation limit reached")
                                         : QStringLiteral("Search finished");
    const QString outcome = stats.improvements < 1
        ? QStringLiteral("No better layout found in this search; original result kept.")
        : QStringLiteral("Best validated layout kept. Regenerate the report/DXF for this result.");
    return countsText(lead, stats) + QLatin1Char(' ') + outcome;
}

QVariantList refinementTrend(const QList<SheetNestResult> &sheets)
{
    QVariantList points;
    // Counts only sheets with groups, so an empty one leaves no gap: of three sheets with the
    // middle one empty, the points get 1 and 2.
    double t = 0.0;
    for (const SheetNestResult &sheet : sheets) {
        if (sheet.groups.isEmpty())
            continue;
        t += 1.0;
        points.append(QVariantMap{{QStringLiteral("t"), t},
                                  {QStringLiteral("u"), sheetNetFill(sheet)}});
    }
    return points;
}

// Returns an empty text when the layout is acceptable, otherwise the first problem found. Indices
// are checked first because the later steps use them to reach into the input, and the geometry
// check comes last, for changed sheets only.
QString refinedLayoutProblem(const QList<SheetNestResult> &input, const QList<Sheet> &refined,
                             double spacing)
{
    QHash<int, int> expected;
    for (const SheetNestResult &sheet : input) {
        for (const PlacedGroup &group : sheet.groups)
            ++expected[group.sourceItemId];
    }
    QSet<int> indices;
    QHash<int, int> found;
    for (const Sheet &sheet : refined) {
        // A repeated index is refused too: two refined sheets would otherwise both stand for the
        // same input sheet.
        if (sheet.index < 0 || sheet.index >= input.size() || indices.contains(sheet.index))
            return QStringLiteral("sheet index %1 is not one of the input's").arg(sheet.index);
        indices.insert(sheet.index);
        const SheetNestResult &source = input[sheet.index];
        // Exact comparison is intended: refinementSheets copies the sizes unchanged, so any
        // difference means the search altered them.
        if (sheet.width != source.width || sheet.height != source.height)
            return QStringLiteral("sheet \"%1\" changed its size").arg(source.name);
        for (const PolygonNesting::PolygonGroup &part : sheet.parts)
            ++found[part.id];
    }
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        // An id unknown to the input has an expected count of 0 and fails here as well. A copy
        // found on two sheets has a count of 2 and fails, as does one the input already held
        // twice.
        if (expected.value(it.key()) != 1 || it.value() != 1)
            return QStringLiteral("copy %1 is placed %2 time(s)")
                .arg(QString::number(it.key()), QString::number(it.value()));
    }
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // The loop above sees only copies that were found; this one catches those that
        // disappeared.
        if (!found.contains(it.key()))
            return QStringLiteral("copy %1 is missing").arg(it.key());
    }
    for (const Sheet &sheet : refined) {
        const SheetNestResult &source = input[sheet.index];
        // A sheet the search left alone is passed over, so a fault it already had in the input is
        // not reported here.
        if (sheetUnchanged(source, sheet))
            continue;
        const QString fault =
            NestingRefinement::placementListFault(sheet.parts, QSizeF(sheet.width, sheet.height), spacing, {});
        if (!fault.isEmpty())
            return QStringLiteral("sheet \"%1\" has %2").arg(source.name, fault);
    }
    return {};
}

// Every path below tries to send finished once, with the input layout standing in whenever no
// checked improvement is available. Exceptions from the search or from listeners are caught,
// except in the early exit for disagreeing counts.
void runRefinementJob(NestingWorker &worker, const RefineSearch &search)
{
    const QList<SheetNestResult> &input = worker.inputLayout;
    int placed = 0;
    bool countsAgree = true;
    for (const SheetNestResult &sheet : input) {
        placed += sheet.placedCopies;
        // Both counts must match on each sheet, not just in total, as the refinement works from
        // the groups alone.
        countsAgree = countsAgree && sheet.placedCopies == sheet.groups.size();
    }
    // The requested total is never reported lower than the number of copies placed.
    const int requested = std::max(worker.requestedTotal, placed);
    const auto deliver = [&](const QList<SheetNestResult> &sheets) {
        emit worker.finished(stripWorkerLists(sheets), requested, placed);
    };
    if (!countsAgree) {
        emit worker.refinementStatus(QStringLiteral("Optimisation skipped: result copy counts "
                                                    "need verification. Original layout kept."));
        deliver(input);
        return;
    }

    // Declared outside the try block so that the recovery after an exception can still read the
    // last layout the search left behind.
    QList<Sheet> sheets;
    // The counters of the last improvement shown; the layout then stands in `sheets`.
    std::optional<Stats> shown;
    const auto showImprovement = [&](const QList<Sheet> &current, const Stats &stats) {
        const QString problem = refinedLayoutProblem(input, current, worker.spacing);
        // A rejected layout leaves the record of the last shown improvement untouched, and the
        // search goes on.
        if (!problem.isEmpty()) {
            qWarning().noquote()
                << QStringLiteral("Layout search: an improved layout was not shown: %1.")
                       .arg(problem);
            return;
        }
        // Recorded before the signals go out: if a listener throws, the recovery below still knows
        // that a checked layout existed.
        shown = stats;
        const QList<SheetNestResult> live = refinedSheetsToResults(input, current);
        emit worker.liveResult(stripWorkerLists(live));
        emit worker.utilizationTrend(refinementTrend(live));
        emit worker.refinementStatus(
            countsText(QStringLiteral("Group search"), stats)
            + QStringLiteral(" Best validated layout shown. Regenerate exports if the layout "
                             "changes."));
    };

    bool finishedSent = false;
    std::exception_ptr error;
    try {
        sheets = refinementSheets(input);
        // The search changes the sheets in place. The stop flag is passed by address, so a request
        // made while it runs can be noticed.
        const Stats stats = search(sheets, worker.spacing, kOptimiseOptions,
                                   &worker.stopRequested, showImprovement);
        QString status = refinementStatusText(stats);
        bool improved = stats.improvements > 0;
        if (improved) {
            // The final layout is checked again, because it need not be the one last passed to the
            // callback.
            const QString problem = refinedLayoutProblem(input, sheets, worker.spacing);
            if (!problem.isEmpty()) {
                qWarning().noquote()
                    << QStringLiteral("Layout search: the improved layout was dropped: %1.")
                           .arg(problem);
                status = QStringLiteral("Optimisation result failed the layout check; original "
                                        "layout kept.");
                improved = false;
            }
        }
        const QList<SheetNestResult> output =
            improved ? refinedSheetsToResults(input, sheets) : input;
        emit worker.refinementStatus(status);
        qInfo().noquote() << QStringLiteral("REFINEMENT trials=%1 improvements=%2 "
                                            "baselineValid=%3 timeout=%4 cancelled=%5 "
                                            "validated=%6")
                                 .arg(stats.trials)
                                 .arg(stats.improvements)
                                 .arg(stats.baselineValid ? 1 : 0)
                                 .arg(stats.timedOut ? 1 : 0)
                                 .arg(stats.cancelled ? 1 : 0)
                                 .arg(stats.validated ? 1 : 0);
        // Set before delivery, not after: if a listener of finished throws, the recovery is
        // skipped and the signal does not go out twice.
        finishedSent = true;
        deliver(output);
    } catch (...) {
        error = std::current_exception();
    }
    if (!error || finishedSent)
        return;

    // The search keeps the last layout it adopted in `sheets`; only one that was shown, and
    // so checked, is delivered, and only when it still passes the check.
    bool keep = false;
    // Starts as the input, so a failure in the check or the conversion still leaves a complete
    // layout to deliver.
    QList<SheetNestResult> output = input;
    try {
        // An earlier improvement alone is not enough: the exception may have come while the sheets
        // were being changed, so their present state must pass too.
        if (shown && refinedLayoutProblem(input, sheets, worker.spacing).isEmpty()) {
            output = refinedSheetsToResults(input, sheets);
            keep = true;
        }
    } catch (...) {
        keep = false;
    }
    qWarning().noquote() << QStringLiteral("Layout search failed: %1; %2")
                                .arg(errorText(error),
                                     keep ? QStringLiteral("the best validated layout is kept.")
                                          : QStringLiteral("the original layout is kept."));
    // The counters are read only when the layout is kept, which requires that an improvement was
    // shown. They belong to that last shown improvement, not to the moment of the failure.
    const QString status = keep
        ? countsText(QStringLiteral("Search ended early by an internal error"), *shown)
            + QStringLiteral(" Best validated layout kept. Regenerate the report/DXF for this "
                             "result.")
        : QStringLiteral("Search ended early by an internal error; original layout kept.");
    // A listener that throws again must not keep `finished` from going out once.
    try {
        emit worker.refinementStatus(status);
    } catch (...) {
    }
    // A block of its own, so an exception from the status listener cannot skip delivery and one
    // from delivery does not leave the job.
    try {
        deliver(output);
    } catch (...) {
    }
}
