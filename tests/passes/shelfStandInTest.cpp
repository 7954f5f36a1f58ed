// The shelf stand-in engine that the pass tests rely on: clear of fixed groups, in the order it
// promises, and silent once a stop flag is up.
#include "shelfStandIn.h"

#include "exactGeometry.h"
#include "sheetReductionFixtures.h"

#include <gtest/gtest.h>

using SheetFixtures::box;

namespace {

// The id of each square is its index in `sizes`, so {20, 40, 30} gives id 0 a side of 20, id 1 a
// side of 40 and id 2 a side of 30. The expected id lists below follow from this.
EngineRequest request(EngineEntry entry, QList<int> sizes)
{
    EngineRequest r;
    r.entry = entry;
    r.container = box(0, 0, 100, 100);
    r.spacing = 2.0;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        r.pool.polygons.append(box(0, 0, sizes[i], sizes[i]));
        r.pool.names.append(QStringLiteral("S"));
        r.pool.ids.append(int(i));
    }
    return r;
}

QList<int> idsOf(const EngineCall &call)
{
    QList<int> ids;
    for (const auto &g : call.groups)
        ids.append(g.id);
    return ids;
}

} // namespace

TEST(ShelfStandIn, packsClearOfFixedGroupsInThePromisedOrder)
{
    std::atomic<bool> stop{false};
    ShelfStandIn engine(2.0, &stop);

    EngineRequest fill = request(EngineEntry::FillFreeSpaceSemi, {20, 40, 30});
    fill.fixedGroups.append({box(1, 1, 40, 40), {}, QStringLiteral("Fixed"), {}, -1});
    const EngineCall filled = engine.run(fill);
    EXPECT_EQ(idsOf(filled), (QList<int>{1, 2, 0})) << "largest first";
    EXPECT_EQ(filled.placedIds, (QList<int>{1, 2, 0}));
    QList<PolygonNesting::PolygonGroup> all = fill.fixedGroups + filled.groups;
    // The fixed group is checked together with the new ones, so a square placed too close to it
    // would show up as a problem too.
    EXPECT_EQ(ExactCheck::layoutProblems(all, 100, 100, 2.0), QStringList());

    EngineRequest given = request(EngineEntry::RunGA, {20, 40, 30});
    given.settings.orderMode = 4;
    given.preferredFillerIds = {2};
    // The preferred id 2 leads although 40 is larger, then the rest follow in pool order: 0, 1.
    EXPECT_EQ(idsOf(engine.run(given)), (QList<int>{2, 0, 1}));

    std::atomic<bool> outside{true};
    given.externalCancel = &outside;
    // Only the request's own flag is up here and `stop` is still down, so the external flag alone
    // has to silence the engine.
    EngineCall cancelled = engine.run(given);
    EXPECT_TRUE(cancelled.stopped);
    EXPECT_TRUE(cancelled.groups.isEmpty());
    given.externalCancel = nullptr;
    stop = true;
    EXPECT_TRUE(engine.run(given).groups.isEmpty());

    const QList<ShelfStandIn::Call> calls = engine.calls();
    ASSERT_EQ(calls.size(), 4);
    EXPECT_EQ(calls[0].fixedGroups, 1);
    EXPECT_EQ(calls[1].settings.orderMode, 4);
    EXPECT_EQ(calls[1].preferredFillerIds, QSet<int>{2});
    EXPECT_TRUE(calls[2].external);
    // Both silenced runs are recorded as well, which makes four calls, each with the ids it was
    // asked for.
    EXPECT_EQ(calls[3].ids, (QList<int>{0, 1, 2}));
}
