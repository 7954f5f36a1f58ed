// A late-sheet search's state around a hand-built layout, for calling its building blocks one at
// a time: the source cache and id order taken from the sheets, a clock the test sets, and an
// engine of the test's choice.
#pragma once

#include "nestingLateSheet.h"
#include "nestingPlacement.h"
#include "nestingWorker.h"

#include "congruence.h"
#include "exactGeometry.h"
#include "sheetReductionFixtures.h"

#include <QHash>
#include <QList>

#include <memory>

#include <gtest/gtest.h>

namespace LateSheetFixtures {

inline constexpr double kSpacing = 5.0;

// A base for fakes that answer whole requests through `run`: the older two entries place
// nothing.
class RequestEngine : public SheetEngine
{
public:
    EngineCall place(const QPolygonF &, const UnitLists &, const AttemptSettings &,
                     const std::function<void(int, int, int)> &) override
    {
        return {};
    }
    EngineCall fillAround(const QPolygonF &, const UnitLists &,
                          const QList<PolygonNesting::PolygonGroup> &) override
    {
        return {};
    }
};

// Every item id in first-seen order over the sheets' source lists, with its loops and names.
inline void cacheSources(const QList<SheetNestResult> &layout, QHash<int, SourceLoops> &cache,
                         QList<int> &order)
{
    for (const SheetNestResult &sheet : layout) {
        for (qsizetype i = 0; i < sheet.sourceIds.size(); ++i) {
            const int id = sheet.sourceIds[i];
            if (!cache.contains(id))
                order.append(id);
            cache[id].loops.append(sheet.sourcePolygons[i]);
            cache[id].loopNames.append(sheet.sourceNames[i]);
        }
    }
}

// The search state over `layout`, its engine `engine` (any SheetEngine), or without one the
// production engine of the search's own worker.
struct Search {
    Search(SheetEngine &engine, const QList<SheetNestResult> &sheets)
        : worker({}, {}, {}, {}, kSpacing), layout(sheets),
          context{worker, engine, [this] { return clockMs; }, engineCalls, callsBase,
                  sourceCache, idOrder, largestFirstCapMs}
    {
        cacheSources(layout, sourceCache, idOrder);
    }
    explicit Search(const QList<SheetNestResult> &sheets)
        : worker({}, {}, {}, {}, kSpacing), ownEngine(std::make_unique<WorkerSheetEngine>(worker)),
          layout(sheets),
          context{worker, *ownEngine, [this] { return clockMs; }, engineCalls, callsBase,
                  sourceCache, idOrder, largestFirstCapMs}
    {
        cacheSources(layout, sourceCache, idOrder);
    }

    NestingWorker worker;
    std::unique_ptr<SheetEngine> ownEngine;
    QList<SheetNestResult> layout;
    qint64 clockMs = 0;
    int engineCalls = 0;
    int callsBase = 0;
    QHash<int, SourceLoops> sourceCache;
    QList<int> idOrder;
    int largestFirstCapMs = 1500;
    LateSheetTrialContext context;
};

// 1000 x 1000 sheets: two dense ones, each one 990 mm plate with a 100 mm wide hole (fills 0.92
// and 0.90), and a tail of two 500 x 400 plates (0.40). Nothing can leave a sheet empty.
inline QList<SheetNestResult> denseDenseTail()
{
    using SheetFixtures::sheetOf;
    return {sheetOf("A", 1000, 1000, {{1, QPointF(5, 5), 990, 990, {QRectF(100, 100, 100, 601)}}}),
            sheetOf("B", 1000, 1000, {{2, QPointF(5, 5), 990, 990, {QRectF(100, 100, 100, 801)}}}),
            sheetOf("C", 1000, 1000,
                    {{3, QPointF(2.5, 2.5), 500, 400, {}}, {4, QPointF(2.5, 407.5), 500, 400, {}}})};
}

inline QSet<int> groupIdSet(const QList<PlacedGroup> &groups)
{
    QSet<int> ids;
    for (const PlacedGroup &g : groups)
        ids.insert(g.sourceItemId);
    return ids;
}

// A 1000 x 1000 sheet with one plate of `fill` of the sheet (full width) and the ids given.
inline SheetNestResult plateSheet(const QString &name, int id, double fill)
{
    return SheetFixtures::sheetOf(name, 1000, 1000,
                                  {{id, QPointF(2.5, 2.5), 995, 1000 * fill - 5, {}}});
}

// The visit of receiver r for the weakest sheet w, trying `candidates`.
inline LateSheetVisit visitOf(const QList<SheetNestResult> &layout, int w, int r,
                              const QList<int> &candidates)
{
    LateSheetVisit visit;
    beginWeakestSheet(visit, layout, w);
    visit.candidateIds = candidates;
    beginReceiverVisit(visit, layout, r);
    return visit;
}

// The placed groups with the fixed ones pass the independent exact check on the sheet, and each
// placed group is its cached item turned and moved.
inline void expectClearAndCongruent(const QList<PlacedGroup> &fixed,
                                    const QList<PlacedGroup> &placed,
                                    const QHash<int, SourceLoops> &cache,
                                    const SheetNestResult &sheet)
{
    QList<ExactCheck::Group> all;
    for (const PlacedGroup &g : fixed + placed)
        all.append({g.contour, g.holes, g.name, {}, g.sourceItemId});
    EXPECT_EQ(ExactCheck::layoutProblems(all, sheet.width, sheet.height, kSpacing),
              QStringList());
    for (const PlacedGroup &g : placed) {
        EXPECT_EQ(Congruence::mismatch(Congruence::shapeOfLoops(cache.value(g.sourceItemId).loops),
                                       Congruence::shapeOf(g)),
                  QString())
            << "copy " << g.sourceItemId;
    }
}

} // namespace LateSheetFixtures
