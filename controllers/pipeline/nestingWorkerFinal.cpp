// The finishing stages of a nest run: the final layout invariant against the known-good copy,
// the identity line, the sheet order and names, the final trend, the per-sheet lines, the
// optional overlap report and layout dump, and the job profile line.
#include "nestingCongruence.h"
#include "nestingIdentity.h"
#include "nestingPlacement.h"
#include "nestingRefinement.h"
#include "nestingSheetMoves.h"
#include "nestingStages.h"
#include "nestingWorker.h"
#include "plainThreads.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <numeric>
#include <vector>

// Settles which layout a nest run delivers, puts its sheets in order and reports on them. The
// stages share the run record and work on its result list. The final check may replace that list
// with the known-good copy, so it has to come before the ordering: a fallback brings back the
// order and names of the copy. The later stages read the list for the trend, the log lines, the
// overlap report and the dump.
const QRegularExpression &copySuffixPattern()
{
    // Anchored at the end of the name: "Plate (#12)" loses its suffix, "Plate (#2) left" keeps its
    // number.
    static const QRegularExpression pattern(QStringLiteral(" \\(#\\d+\\)$"));
    return pattern;
}

QString baseSheetName(QString name)
{
    return name.remove(copySuffixPattern());
}

// Drops the old numbers and counts again per base name in list order, the first sheet of a name
// going without a number: "A (#3)", "B", "A" become "A", "B", "A (#2)".
void renumberSheetCopies(QList<SheetNestResult> &sheets)
{
    QHash<QString, int> counts;
    for (SheetNestResult &sheet : sheets) {
        const QString base = baseSheetName(sheet.name);
        const int n = ++counts[base];
        sheet.name = n == 1 ? base : base + QStringLiteral(" (#%1)").arg(n);
    }
}

namespace {

// The exact validator of the refinement kernel: every part inside the sheet and `spacing`
// (less 0.001 mm) from every other. Index of the first failing sheet, -1 when all pass. The
// sheets are checked side by side, each on its own.
int firstSheetFailingPlacement(const QList<SheetNestResult> &sheets, double spacing)
{
    // One char per sheet, not vector<bool>: packed bits share bytes, and threads writing
    // neighbouring entries would then race.
    std::vector<char> fails(size_t(sheets.size()), 0);
    runOnPlainThreads(sheets.size(), std::max(1, QThread::idealThreadCount()), [&](qsizetype i) {
        fails[size_t(i)] = !sheetPlacementValid(sheets.at(i), spacing);
    });
    // Searched in list order after the parallel run, so the result is the lowest failing index
    // whichever thread finished first.
    const auto first = std::find(fails.cbegin(), fails.cend(), char(1));
    return first == fails.cend() ? -1 : int(first - fails.cbegin());
}

QJsonArray ringJson(const QPolygonF &ring)
{
    QJsonArray points;
    for (const QPointF &p : ring)
        points.append(QJsonArray{p.x(), p.y()});
    return points;
}

} // namespace

// Tests the copies' identity first, then the placement, then that each copy is its part turned and
// moved. The first failure puts the known-good copy in place of the results and returns false;
// true means that the results stand as they were tested.
bool applyFinalInvariant(NestRun &run, double spacing)
{
    if (!run.haveKnownGood) {
        // An earlier stage failed before the known-good copy existed: the layout as it stands
        // is the only one there is, once what fails the check is taken out of it.
        checkKnownGoodLayout(run, spacing);
        run.knownGood = run.results;
        // Taken after the check has removed what fails, so the copies it took out are not reported
        // as lost further down.
        run.baselineIds = checkResultIdentity(run.knownGood);
        run.haveKnownGood = true;
    }
    bool parallel = true;
    bool owners = true;
    const QSet<int> ids = checkResultIdentity(run.results, &parallel, &owners);
    const bool groupsMatch = std::all_of(run.results.cbegin(), run.results.cend(),
                                         groupsMatchSources);
    // The ids are compared as sets, not by count: 1, 2, 4 against a baseline of 1, 2, 3 fails
    // although both hold three.
    if (!(parallel && owners && groupsMatch && ids == run.baselineIds)) {
        qWarning() << "Final layout invariant failed — reverting to known-good" << "parallel"
                   << parallel << "owners" << owners << "groups" << groupsMatch << "ids"
                   << ids.size() << "/" << run.baselineIds.size();
        run.results = run.knownGood;
        return false;
    }
    const int failing = firstSheetFailingPlacement(run.results, spacing);
    if (failing >= 0) {
        // A reference into the results, so the message has to be built before they are replaced
        // below.
        const SheetNestResult &sheet = run.results[failing];
        qWarning().noquote()
            << QStringLiteral("Final layout invariant failed — sheet %1 \"%2\" has %3 — reverting to known-good")
                   .arg(QString::number(failing + 1), sheet.name,
                        NestingRefinement::placementListFault(obstaclesOf(sheet.groups, true),
                                                              QSizeF(sheet.width, sheet.height), spacing,
                                                              {}));
        run.results = run.knownGood;
        return false;
    }
    if (!finalCopiesAreTheirParts(run.results)) {
        run.results = run.knownGood;
        return false;
    }
    return true;
}

void orderSheetsByFill(QList<SheetNestResult> &sheets)
{
    if (sheets.size() == 1) {
        sheets.first().name = baseSheetName(sheets.first().name);
        return;
    }
    if (sheets.size() < 2)
        return;
    // Worked out before the sheets are moved, since a moved-from sheet no longer holds its groups.
    // A sheet without area counts as 0 and so sinks to the end.
    QList<double> fills;
    fills.reserve(sheets.size());
    for (const SheetNestResult &sheet : std::as_const(sheets))
        fills.append(sheetNetFillOrZero(sheet));
    QList<qsizetype> order(sheets.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return fills[a] > fills[b]; });
    QList<SheetNestResult> ordered;
    ordered.reserve(sheets.size());
    // The order is a permutation, so no sheet is moved from twice.
    for (qsizetype index : std::as_const(order))
        ordered.append(std::move(sheets[index]));
    // Numbered after the sort so that the copy numbers follow the new order.
    renumberSheetCopies(ordered);
    sheets = std::move(ordered);
}

bool writeLayoutDump(const QString &path, const QList<SheetNestResult> &sheets, double spacing)
{
    QJsonArray sheetArray;
    for (const SheetNestResult &sheet : sheets) {
        QJsonArray groups;
        for (const PlacedGroup &group : sheet.groups) {
            QJsonArray holes;
            for (const QPolygonF &hole : group.holes)
                holes.append(ringJson(hole));
            groups.append(QJsonObject{{QStringLiteral("contour"), ringJson(group.contour)},
                                      {QStringLiteral("holes"), holes},
                                      {QStringLiteral("id"), group.sourceItemId},
                                      {QStringLiteral("name"), group.name}});
        }
        sheetArray.append(QJsonObject{{QStringLiteral("groups"), groups},
                                      {QStringLiteral("height"), sheet.height},
                                      {QStringLiteral("name"), sheet.name},
                                      {QStringLiteral("width"), sheet.width}});
    }
    const QJsonObject top{{QStringLiteral("sheets"), sheetArray},
                          {QStringLiteral("spacing"), spacing}};
    // A reader never sees a half-written file: the target is replaced only on commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result of the write needs no test here: QSaveFile remembers a write error and commit
    // then returns false.
    file.write(QJsonDocument(top).toJson(QJsonDocument::Indented));
    return file.commit();
}

void checkFinalLayout(NestingWorker &worker, NestRun &run)
{
    // The verdict is the exact check's on the layout delivered: this one when it passed, else
    // the known-good copy's, proven when it was taken.
    const bool passed = applyFinalInvariant(run, worker.spacing);
    const bool valid = passed || run.knownGoodValid;
    // Read again after the invariant, which may have swapped the results. The line sets the
    // baseline's count beside the number of ids delivered.
    const QSet<int> ids = checkResultIdentity(run.results);
    qDebug().noquote() << QStringLiteral("FINAL_IDENTITY total=%1 unique=%2 valid=%3")
                              .arg(run.baselineIds.size())
                              .arg(ids.size())
                              .arg(valid ? 1 : 0);
}

void orderAndNameSheets(NestingWorker &, NestRun &run)
{
    orderSheetsByFill(run.results);
}

void emitFinalTrend(NestingWorker &worker, NestRun &run)
{
    run.trend = utilisationTrend(run.results);
    emit worker.utilizationTrend(run.trend);
}

void reportFinalSheets(NestingWorker &, NestRun &run)
{
    for (qsizetype i = 0; i < run.results.size(); ++i) {
        const SheetNestResult &sheet = run.results[i];
        const double area = sheet.width * sheet.height;
        // A percentage of the sheet: 1500000 net on 3000 by 1000 gives 50.00. A sheet without area
        // shows 0 instead of dividing by zero.
        const double fill = area > 0.0 ? sheetNetArea(sheet) * 100.0 / area : 0.0;
        // QMap iterates in key order, so the mix is listed by name whatever the order of the
        // groups.
        QMap<QString, int> mix;
        for (const PlacedGroup &group : sheet.groups)
            ++mix[group.name];
        QStringList entries;
        for (auto it = mix.cbegin(); it != mix.cend(); ++it)
            entries.append(it.key() + QLatin1Char('=') + QString::number(it.value()));
        qDebug().noquote() << QStringLiteral("FINAL_SHEET %1 fill=%2% extent=%3mm parts=%4 mix=[%5]")
                                  .arg(QString::number(i + 1), QString::number(fill, 'f', 2),
                                       QString::number(sheetRightExtent(sheet), 'f', 2),
                                       QString::number(sheet.groups.size()),
                                       entries.join(QStringLiteral(", ")));
    }
}

void checkOverlaps(NestingWorker &, NestRun &run)
{
    // Off unless the variable reads as 1; unset or not a number reads as 0.
    if (qEnvironmentVariableIntValue("QUILLON_OVERLAP_CHECK") != 1)
        return;
    int count = 0;
    double worst = 0.0;
    for (qsizetype s = 0; s < run.results.size(); ++s) {
        const QList<PlacedGroup> &groups = run.results[s].groups;
        QList<QPainterPath> paths;
        QList<QRectF> boxes;
        for (const PlacedGroup &group : groups) {
            paths.append(groupPath(group));
            boxes.append(group.contour.boundingRect());
        }
        for (qsizetype i = 0; i < groups.size(); ++i) {
            // Starting after i tests each pair once: four groups give six pairs.
            for (qsizetype j = i + 1; j < groups.size(); ++j) {
                // Cheap test first, since intersecting two paths costs far more than comparing two
                // boxes.
                if (!boxes[i].intersects(boxes[j]))
                    continue;
                const QPainterPath inter = paths[i].intersected(paths[j]);
                if (inter.isEmpty())
                    continue;
                const double area = fillPolygonsArea(inter);
                // Overlaps of up to 1 mm2 are left out of both the count and the worst value.
                if (area <= 1.0)
                    continue;
                ++count;
                worst = std::max(worst, area);
                // The log stops after ten pairs, while the count and the worst value go on over
                // the rest.
                if (count <= 10)
                    qDebug().noquote()
                        << QStringLiteral("OVERLAP sheet %1: \"%2\" x \"%3\" area=%4 mm2")
                               .arg(QString::number(s + 1), groups[i].name, groups[j].name,
                                    QString::number(area, 'f', 2));
            }
        }
    }
    qDebug() << "Overlap check:" << count << "overlapping pair(s), worst" << worst << "mm2";
}

void dumpLayout(NestingWorker &worker, NestRun &run)
{
    const QString path = qEnvironmentVariable("QUILLON_DUMP_LAYOUT");
    if (path.isEmpty())
        return;
    writeLayoutDump(path, run.results, worker.spacing);
}

void reportProfile(NestingWorker &, NestRun &run)
{
    // A timer that was not started has no meaningful elapsed time, so the stage then reports 0.
    const qint64 postMs = run.postTimer.isValid() ? run.postTimer.elapsed() : 0;
    qInfo().noquote() << QStringLiteral("NEST_PROFILE phase=job totalMs=%1 prepareMs=%2 "
                                        "placementMs=%3 initialCompactMs=%4 postMs=%5 parts=%6 "
                                        "sheets=%7 optimize=%8")
                             .arg(run.jobTimer.elapsed())
                             .arg(run.prepareMs)
                             .arg(run.placementMs)
                             .arg(run.initialCompactMs)
                             .arg(postMs)
                             .arg(run.tables.copyCount)
                             .arg(run.results.size())
                             .arg(0);
}

// True when the groups and the source lists name the same copies, with no negative id and no copy
// placed twice. Source ids may repeat, one entry per outline, hence the comparison as sets: groups
// 4 and 7 match source ids 4, 4, 7, while group 4 alone does not.
bool groupsMatchSources(const SheetNestResult &sheet)
{
    QSet<int> seen;
    for (const PlacedGroup &group : sheet.groups) {
        if (group.sourceItemId < 0 || seen.contains(group.sourceItemId))
            return false;
        seen.insert(group.sourceItemId);
    }
    return seen == QSet<int>(sheet.sourceIds.cbegin(), sheet.sourceIds.cend());
}
