// Worker results of the controller's runs: progress, live, preliminary and final results,
// giving worker sheets back their full sheet geometry, and the run's outcome texts.
#include "nestingController.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Lengths below this are one length: worker sizes are the run sheet's own arithmetic.
constexpr double kSizeTolerance = 1e-6;

QString stripCopySuffix(const QString &name)
{
    static const QRegularExpression suffix(QStringLiteral("\\s\\(#\\d+\\)$"));
    QString base = name;
    return base.remove(suffix);
}

void translateSheetResult(SheetNestResult &sheet, double dx, double dy)
{
    const QPointF offset(dx, dy);
    for (PlacedGroup &group : sheet.groups) {
        group.contour.translate(offset);
        for (QPolygonF &hole : group.holes)
            hole.translate(offset);
    }
    for (QPolygonF &outline : sheet.flatPolygons)
        outline.translate(offset);
}

// The pass's line when it kept the sheet count, and what follows it while the last report or
// DXF of the job was written from the layout shown.
QString noReductionStatus(qsizetype sheets)
{
    return QStringLiteral("Optimisation done — no sheet reduction was possible (%1 sheets).")
        .arg(sheets);
}

// What follows the pass's line, by which saved exports were written from the layout shown.
const QString kSavedReportCurrent = QStringLiteral(" Your saved report is up to date.");
const QString kSavedDxfCurrent = QStringLiteral(" Your saved DXF is up to date.");
const QString kSavedExportsCurrent = QStringLiteral(" Your saved report and DXF are up to date.");

bool sameLength(double a, double b)
{
    return std::abs(a - b) <= kSizeTolerance;
}

bool usableSizeMatches(const RunSheetSource &source, const SheetNestResult &sheet)
{
    return sameLength(source.fullWidth - source.left - source.right, sheet.width)
        && sameLength(source.fullHeight - source.top - source.bottom, sheet.height);
}

const RunSheetSource *findSource(const QList<RunSheetSource> &sources,
                                 const SheetNestResult &sheet)
{
    const QString base = stripCopySuffix(sheet.name);
    for (const RunSheetSource &source : sources) {
        if (source.name == base && usableSizeMatches(source, sheet))
            return &source;
    }
    for (const RunSheetSource &source : sources) {
        if (usableSizeMatches(source, sheet))
            return &source;
    }
    for (const RunSheetSource &source : sources) {
        if (source.name == base)
            return &source;
    }
    return nullptr;
}

QString plural(qsizetype count)
{
    return count == 1 ? QString() : QStringLiteral("s");
}

QString summaryLine(int placed, int requested, qsizetype sheets)
{
    const QString unplaced = requested > placed
        ? QStringLiteral("  ·  %1 unplaced").arg(requested - placed)
        : QString();
    return QStringLiteral("Placed %1 / %2 parts across %3 sheet%4%5")
        .arg(placed)
        .arg(requested)
        .arg(sheets)
        .arg(plural(sheets), unplaced);
}

const QString kLimitStatus =
    QStringLiteral("Stopped at the fixed run limit — this is the best layout found in the time "
                   "allowed. Raise the limit and re-nest for a tighter result.");

} // namespace

QString NestingController::runSummaryLine(int placed, int requested, qsizetype sheets) const
{
    QString line = summaryLine(placed, requested, sheets);
    // A job whose parts asked for more than their rows hold is never called complete.
    if (m_runQuantityCut > 0) {
        line += QStringLiteral("  ·  %1 more asked than the job holds (at most %2 of a part)")
                    .arg(m_runQuantityCut)
                    .arg(kMaxPartQuantity);
    }
    return line;
}

void NestingController::restoreFullSheetGeometry(QList<SheetNestResult> &sheets) const
{
    for (SheetNestResult &sheet : sheets) {
        const RunSheetSource *source = findSource(m_runSheetSources, sheet);
        if (!source)
            continue;
        if (source->left > 0.0 || source->top > 0.0)
            translateSheetResult(sheet, source->left, source->top);
        sheet.width = source->fullWidth;
        sheet.height = source->fullHeight;
        sheet.marginLeft = source->left;
        sheet.marginTop = source->top;
        sheet.marginRight = source->right;
        sheet.marginBottom = source->bottom;
        sheet.edgeMargin = std::max({source->left, source->top, source->right, source->bottom});
        sheet.material = source->material;
        sheet.thickness = source->thickness;
    }
}

void NestingController::showResult(const QList<SheetNestResult> &sheets, bool partial)
{
    m_nestResults = sheets;
    m_resultPartial = partial;
    if (sheets.isEmpty()) {
        m_firstSheetOutlines.clear();
        m_firstSheetNames.clear();
        return;
    }
    const SheetNestResult &first = sheets.first();
    m_resultSheetW = first.width;
    m_resultSheetH = first.height;
    m_firstSheetOutlines = first.flatPolygons;
    m_firstSheetNames = first.flatNames;
}

void NestingController::clearShownResult(double sheetW, double sheetH)
{
    m_nestResults.clear();
    m_resultPartial = false;
    m_firstSheetOutlines.clear();
    m_firstSheetNames.clear();
    m_resultSummary.clear();
    m_resultSheetW = sheetW;
    m_resultSheetH = sheetH;
}

void NestingController::markResultListsStale()
{
    m_resultListsStale = true;
    m_resultPolygonsStale = true;
}

void NestingController::markResultChanged()
{
    markResultListsStale();
    emit resultChanged();
}

void NestingController::onWorkerProgress(int cur, int placed, int total)
{
    if (m_isCanceling)
        return;
    m_progressCur = cur;
    m_progressTot = total;
    m_progressPlaced = placed;
    emit progressChanged();
}

void NestingController::onUtilizationTrend(const QVariantList &points)
{
    if (m_isCanceling)
        return;
    m_utilizationTrend = points;
    emit utilizationTrendChanged();
}

void NestingController::onRefinementStatus(const QString &status)
{
    if (!m_isRefining || m_refineDiscarded)
        return;
    m_consolidationStatus = status;
    emit consolidatingChanged();
}

void NestingController::onLiveResult(const QList<SheetNestResult> &sheetResults)
{
    // A nest run stopped while placing still commits the sheet it was packing: that is what
    // was placed, and a Stop keeps it shown. A run stopped because its job went keeps nothing.
    const bool stoppedPlacement = m_isCanceling && m_isRunning && !m_isRefining
        && !m_fillRunActive && !cancelDropsLayout();
    if ((m_isCanceling && !stoppedPlacement) || (m_isRefining && m_refineDiscarded))
        return;
    QList<SheetNestResult> sheets = sheetResults;
    restoreFullSheetGeometry(sheets);
    if (m_isRefining) {
        m_refineHadLiveResult = true;
        m_lastCompleteResults = sheets;
        m_resultSummary = runSummaryLine(m_progressPlaced, m_progressTot, sheets.size());
        if (!sheets.isEmpty())
            showResult(sheets);
        else
            m_nestResults = sheets;
    } else {
        m_nestResults = sheets;
    }
    markResultChanged();
}

void NestingController::onWorkerPreliminary(const QList<SheetNestResult> &sheetResults,
                                            int totalRequested, int totalPlaced)
{
    if (m_isCanceling)
        return;
    QList<SheetNestResult> sheets = sheetResults;
    restoreFullSheetGeometry(sheets);
    // The worker reports its layout once when placement is done and once more after the first
    // compaction; only the first ends the placement phase, the second just updates the layout.
    const bool placementDone = !m_isRunning && m_isConsolidating;
    showResult(sheets);
    m_lastCompleteResults = sheets;
    m_resultSummary = runSummaryLine(totalPlaced, totalRequested, sheets.size());
    if (!placementDone)
        m_preliminarySheetCount = int(sheets.size());
    markResultChanged();
    if (placementDone) {
        // This is the checked layout every later stage falls back to, and the finished nest the
        // window offers for export: it is stored now, so that a crash before the final result
        // still leaves it with its job. The final result replaces it.
        storeNestResult();
        return;
    }

    m_consolidationStatus = QStringLiteral(
        "This nest is finished and ready to export. Still trying to fit it on fewer sheets — "
        "press Stop to finish now and keep this layout.");
    m_isConsolidating = true;
    emit consolidatingChanged();
    m_isRunning = false;
    emit isRunningChanged();

    // The window now calls the nest finished, so its layout is stored at once; the job keeps
    // its running mark until the run ends, so a crash during the later stages leaves it
    // "interrupted" with this layout.
    autosaveAfterPlacement();
    markPlacementResult(storeNestResult());

    if (m_placementLimitNoticed) {
        m_placementLimitNoticed = false;
        m_runLimitReached = true;
        emit noticeReported(QStringLiteral(
            "Placement finished after the time limit — stopping without further optimisation."));
        cancel();
    }
}

void NestingController::onWorkerFinished(const QList<SheetNestResult> &sheetResults,
                                         int totalRequested, int totalPlaced)
{
    stopRunClock();
    QList<SheetNestResult> sheets = sheetResults;
    restoreFullSheetGeometry(sheets);

    if (m_isRefining) {
        const bool discarded = m_refineDiscarded;
        const bool cleared = std::exchange(m_refineCleared, false);
        m_isRefining = false;
        m_isConsolidating = false;
        m_runLimitReached = false;
        if (cleared) {
            m_consolidationStatus.clear();
            emit consolidatingChanged();
            return;
        }
        if (discarded) {
            m_consolidationStatus =
                QStringLiteral("Optimisation discarded: the parts, sheets or spacing changed.");
            emit consolidatingChanged();
            return;
        }
        // Optimising moves the parts a layout holds: one a Stop cut short stays cut short.
        showResult(sheets, m_resultPartial);
        m_lastCompleteResults = sheets;
        m_resultSummary = runSummaryLine(totalPlaced, totalRequested, sheets.size());
        markResultChanged();
        emit consolidatingChanged();
        if (m_refineHadLiveResult) {
            clearExportedMark();
            storeNestResult();
        }
        return;
    }

    if (m_isCanceling && cancelDropsLayout()) {
        dropStoppedRun();
        return;
    }
    if (m_isCanceling) {
        // A cancelled run keeps what it last showed; the worker's list is not used.
        bool keepResult = false;
        if (m_nestResults.isEmpty()) {
            m_isRunning = false;
            m_isConsolidating = false;
            m_consolidationStatus.clear();
        } else {
            const bool wasConsolidating = m_isConsolidating;
            const bool limit = m_runLimitReached;
            m_isRunning = false;
            if (wasConsolidating) {
                m_isConsolidating = false;
                m_consolidationStatus = limit
                    ? kLimitStatus
                    : QStringLiteral("Optimisation stopped — the layout below is the finished "
                                     "nest and is ready to export.");
            } else if (limit) {
                m_consolidationStatus = kLimitStatus;
            } else {
                m_consolidationStatus.clear();
            }
            if (limit) {
                int placed = 0;
                for (const SheetNestResult &sheet : m_nestResults)
                    placed += sheet.placedCopies;
                m_resultSummary =
                    QStringLiteral("Placed %1 part%2 across %3 sheet%4 before the time limit")
                        .arg(placed)
                        .arg(plural(placed))
                        .arg(m_nestResults.size())
                        .arg(plural(m_nestResults.size()));
            }
            keepResult = limit || wasConsolidating;
        }
        if (!keepResult)
            m_resultSummary = QStringLiteral("Nest cancelled.");
        // A stopped fill run leaves the layout it was filling as it was, partial or not.
        if (!m_fillRunActive)
            m_resultPartial = !keepResult && !m_nestResults.isEmpty();
        m_runLimitReached = false;
        markResultListsStale();
        emit isRunningChanged();
        emit consolidatingChanged();
        emit resultChanged();
        // The layout is stored before the run's mark goes, so that a kill in between leaves
        // the job "interrupted" with it; a layout that could not be stored makes no nest.
        if (keepResult) {
            clearExportedMark();
            markRunFinished(storeNestResult());
        } else {
            markRunFinished(false);
            if (!m_nestResults.isEmpty())
                clearExportedMark();
        }
        m_fillRunActive = false;
        return;
    }

    if (m_fillRunActive) {
        // The fill places the filler parts, not the copies a Stop left out.
        showResult(sheets, m_resultPartial);
        m_fillRunActive = false;
        m_lastCompleteResults = sheets;
        if (!m_fillers.isEmpty())
            m_fillers.clear();
        emit fillerPartsChanged();
        m_resultSummary = totalPlaced >= 1
            ? QStringLiteral("Filled %1 part(s) into the free space.").arg(totalPlaced)
            : QStringLiteral("No room left on the sheet(s) for those parts.");
        markResultChanged();
        if (totalPlaced >= 1)
            clearExportedMark();
        const bool stored = storeNestResult();
        if (m_runMarksSet)
            markRunFinished(!sheets.isEmpty() && stored);
        return;
    }

    showResult(sheets);
    m_lastCompleteResults = sheets;
    m_resultSummary = runSummaryLine(totalPlaced, totalRequested, sheets.size());
    markResultChanged();
    if (m_isConsolidating) {
        const int before = m_preliminarySheetCount;
        const qsizetype after = sheets.size();
        m_consolidationStatus = before > after
            ? QStringLiteral("Sheet usage optimised: %1 → %2 sheets. Regenerate the report/DXF "
                             "to use the smaller layout.")
                  .arg(before)
                  .arg(after)
            : noReductionStatus(after);
        m_isConsolidating = false;
        sayWhetherSavedExportIsCurrent(m_runJobId);
        emit consolidatingChanged();
    }
    // A run that ended without a preliminary result still carries its run marks. The layout is
    // stored first, so that a kill before the mark goes leaves the job "interrupted" with it, and
    // a layout whose write failed does not make the job "nested".
    const bool stored = storeNestResult();
    if (m_runMarksSet)
        markRunFinished(!sheets.isEmpty() && stored);
}

void NestingController::sayWhetherSavedExportIsCurrent(const QString &jobId)
{
    // Only a report or DXF written from this very layout is up to date with it: one written
    // from the previous nest, from a layout the pass changed or before a part was moved by
    // hand is not, and one written after the pass from what it ended with is. The line names
    // the exports that are, and no other.
    const QString base = noReductionStatus(m_nestResults.size());
    const QString endings[] = {kSavedReportCurrent, kSavedDxfCurrent, kSavedExportsCurrent};
    if (m_consolidationStatus != base
        && std::none_of(std::cbegin(endings), std::cend(endings), [&](const QString &ending) {
               return m_consolidationStatus == base + ending;
           }))
        return;
    const QByteArray shown = layoutDigest(m_nestResults);
    const auto current = [&](const ExportedLayout &exported) {
        return !jobId.isEmpty() && exported.jobId == jobId && !exported.digest.isEmpty()
            && exported.digest == shown;
    };
    const bool report = current(m_exportedReport);
    const bool dxf = current(m_exportedDxf);
    const QString status = report && dxf ? base + kSavedExportsCurrent
        : report                         ? base + kSavedReportCurrent
        : dxf                            ? base + kSavedDxfCurrent
                                         : base;
    if (status == m_consolidationStatus)
        return;
    m_consolidationStatus = status;
    emit consolidatingChanged();
}

void NestingController::dropStoppedRun()
{
    m_isRunning = false;
    m_isConsolidating = false;
    m_consolidationStatus.clear();
    m_runLimitReached = false;
    m_fillRunActive = false;
    m_lastCompleteResults.clear();
    clearShownResult(0.0, 0.0);
    markResultListsStale();
    emit isRunningChanged();
    emit consolidatingChanged();
    emit resultChanged();
    markRunFinished(false);
}

QList<SheetNestResult> NestingController::seedWorkerWithResult(
    const QList<SheetNestResult> &results)
{
    m_runSheetSources.clear();
    QList<SheetNestResult> seed = results;
    for (SheetNestResult &sheet : seed) {
        // Each sheet keeps the margins it was nested with, whatever the controller's are now.
        const double left = JobRecords::positiveOrZero(sheet.marginLeft);
        const double top = JobRecords::positiveOrZero(sheet.marginTop);
        const double right = JobRecords::positiveOrZero(sheet.marginRight);
        const double bottom = JobRecords::positiveOrZero(sheet.marginBottom);
        const QString base = stripCopySuffix(sheet.name);
        const bool known = std::any_of(
            m_runSheetSources.cbegin(), m_runSheetSources.cend(), [&](const RunSheetSource &s) {
                return s.name == base && s.fullWidth == sheet.width
                    && s.fullHeight == sheet.height;
            });
        if (!known) {
            m_runSheetSources.append({base, sheet.width, sheet.height, left, top, right, bottom,
                                      sheet.material, sheet.thickness});
        }
        if (left > 0.0 || top > 0.0)
            translateSheetResult(sheet, -left, -top);
        sheet.marginLeft = 0.0;
        sheet.marginTop = 0.0;
        sheet.marginRight = 0.0;
        sheet.marginBottom = 0.0;
        sheet.edgeMargin = 0.0;
        sheet.width -= left + right;
        sheet.height -= top + bottom;
    }
    return seed;
}
