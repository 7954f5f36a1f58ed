// Stand-ins and small layouts for the stages that move parts between finished sheets: an engine
// that packs part boxes in rows inside the container, or for a fill in the free band above the
// obstacles (compaction leaves them at the bottom), placed groups for the worker sheets of
// sheetEngineFakes.h, and checks of the layouts the stages leave.
#pragma once

#include "nestTypes.h"
#include "nestingIdentity.h"
#include "nestingPlacement.h"
#include "nestingRun.h"
#include "nestingWorker.h"
#include "polygonNesting.h"

#include "congruence.h"
#include "exactGeometry.h"
#include "sheetEngineFakes.h"

#include <QHash>
#include <QList>
#include <QRectF>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

class FreeBandEngine : public SheetEngine
{
public:
    explicit FreeBandEngine(double spacing) : m_spacing(spacing) {}

    struct Call {
        bool fill = false;
        QRectF container;
        QList<int> offered; // distinct ids, in offer order
        AttemptSettings settings;
    };
    QList<Call> calls;
    QList<PolygonNesting::PolygonGroup> lastObstacles;
    // Edits an answer before it is returned (place and fill alike); the index counts all calls.
    std::function<void(int, QList<PolygonNesting::PolygonGroup> &)> edit;
    // Runs at the start of every call.
    std::function<void()> onCall;

    int fills() const
    {
        return int(std::count_if(calls.cbegin(), calls.cend(), [](const Call &c) { return c.fill; }));
    }

    EngineCall place(const QPolygonF &container, const UnitLists &pool, const AttemptSettings &s,
                     const std::function<void(int, int, int)> &) override
    {
        record(false, container, pool, s);
        EngineCall call;
        call.groups = shelve(container.boundingRect(), groupsOf(pool));
        finish(call);
        return call;
    }

    EngineCall fillAround(const QPolygonF &container, const UnitLists &pool,
                          const QList<PolygonNesting::PolygonGroup> &obstacles) override
    {
        record(true, container, pool, {});
        lastObstacles = obstacles;
        QRectF band = container.boundingRect();
        for (const auto &o : obstacles)
            band.setBottom(std::min(band.bottom(), o.contour.boundingRect().top() - m_spacing));
        EngineCall call;
        if (band.height() > 0.0)
            call.groups = shelve(band, groupsOf(pool));
        finish(call);
        return call;
    }

private:
    void record(bool fill, const QPolygonF &container, const UnitLists &pool,
                const AttemptSettings &s)
    {
        if (onCall)
            onCall();
        Call call{fill, container.boundingRect(), {}, s};
        for (int id : pool.ids) {
            if (!call.offered.contains(id))
                call.offered.append(id);
        }
        calls.append(call);
    }

    void finish(EngineCall &call)
    {
        if (edit)
            edit(int(calls.size()) - 1, call.groups);
    }

    QList<PolygonNesting::PolygonGroup> shelve(const QRectF &area,
                                               const QList<PolygonNesting::PolygonGroup> &groups) const
    {
        return shelfPack(groups, area, m_spacing);
    }

    double m_spacing;
};

inline PlacedGroup boxGroup(int id, double x, double y, double w, double h,
                            const QString &name = QStringLiteral("Box"))
{
    return {rectRing(x, y, w, h), {}, name, id};
}

// A 300 x 300 frame with a 200 x 200 hole, top-left at (x, y).
inline PlacedGroup frameGroup(int id, double x, double y)
{
    return {rectRing(x, y, 300, 300), {rectRing(x + 50, y + 50, 200, 200)},
            QStringLiteral("Frame"), id};
}

inline QList<int> sortedGroupIds(const SheetNestResult &sheet)
{
    QList<int> ids;
    for (const PlacedGroup &g : sheet.groups)
        ids.append(g.sourceItemId);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Every sheet clear by the independent check, every copy its source part turned and moved, the
// drawing lists derived from the groups, and the ids 0 .. copies - 1 each once.
inline void expectSoundLayout(const QList<SheetNestResult> &sheets, int copies, double spacing)
{
    QList<int> all;
    for (const SheetNestResult &sheet : sheets) {
        QList<PolygonNesting::PolygonGroup> groups;
        QHash<int, QList<QPolygonF>> loops;
        for (qsizetype i = 0; i < sheet.sourceIds.size(); ++i)
            loops[sheet.sourceIds[i]].append(sheet.sourcePolygons[i]);
        QList<QPolygonF> flat;
        for (const PlacedGroup &g : sheet.groups) {
            groups.append({g.contour, g.holes, g.name, {}, g.sourceItemId});
            flat.append(g.contour);
            flat.append(g.holes);
            all.append(g.sourceItemId);
            EXPECT_EQ(Congruence::mismatch(Congruence::shapeOfLoops(loops.value(g.sourceItemId)),
                                           Congruence::shapeOf(g)),
                      QString())
                << "copy " << g.sourceItemId << " on " << sheet.name.toStdString();
        }
        EXPECT_EQ(ExactCheck::layoutProblems(groups, sheet.width, sheet.height, spacing),
                  QStringList())
            << sheet.name.toStdString();
        EXPECT_EQ(sheet.flatPolygons, flat) << sheet.name.toStdString();
        EXPECT_EQ(sheet.flatNames.size(), sheet.groups.size());
        EXPECT_EQ(QSet<int>(sheet.sourceIds.cbegin(), sheet.sourceIds.cend()).size(),
                  sheet.groups.size());
    }
    std::sort(all.begin(), all.end());
    QList<int> expected;
    for (int id = 0; id < copies; ++id)
        expected.append(id);
    EXPECT_EQ(all, expected);
}

// Field-by-field equality of two worker sheet lists.
inline void expectSameSheets(const QList<SheetNestResult> &actual,
                             const QList<SheetNestResult> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        const SheetNestResult &a = actual[i];
        const SheetNestResult &e = expected[i];
        EXPECT_EQ(a.name, e.name);
        EXPECT_EQ(a.width, e.width);
        EXPECT_EQ(a.height, e.height);
        EXPECT_EQ(a.flatPolygons, e.flatPolygons) << e.name.toStdString();
        EXPECT_EQ(a.flatNames, e.flatNames);
        EXPECT_EQ(a.placedCopies, e.placedCopies);
        EXPECT_EQ(a.sourcePolygons, e.sourcePolygons);
        EXPECT_EQ(a.sourceNames, e.sourceNames);
        EXPECT_EQ(a.sourceIds, e.sourceIds);
        ASSERT_EQ(a.groups.size(), e.groups.size()) << e.name.toStdString();
        for (qsizetype g = 0; g < a.groups.size(); ++g) {
            EXPECT_EQ(a.groups[g].contour, e.groups[g].contour) << e.name.toStdString() << " " << g;
            EXPECT_EQ(a.groups[g].holes, e.groups[g].holes);
            EXPECT_EQ(a.groups[g].name, e.groups[g].name);
            EXPECT_EQ(a.groups[g].sourceItemId, e.groups[g].sourceItemId);
        }
    }
}

inline constexpr double kSpacing = 5.0;

// A worker with one stock type of 1000 x 1000 at spacing 5 and a run holding `sheets`, its
// engine the stand-in: for calling one stage body at a time.
struct Stage {
    explicit Stage(SheetEngine &engine, QList<SheetNestResult> sheets)
        : worker({}, {}, {}, {{"Sheet", 1000, 1000, 1, true}}, kSpacing)
    {
        run.engine = &engine;
        run.results = std::move(sheets);
    }
    NestingWorker worker;
    NestRun run;
};
