// Stand-in engines for the placement loop's own rules: a shelf packer that places part boxes
// in rows with the spacing kept, and a script that returns fixed groups call by call; the small
// jobs the run tests give them, and worker sheets built from placed groups.
#pragma once

#include "nestTypes.h"
#include "nestingPlacement.h"
#include "nestingWorker.h"
#include "polygonNesting.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>

inline QPolygonF rectRing(double x, double y, double w, double h)
{
    return QPolygonF({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)});
}

// A worker sheet holding `groups`, with one source entry per outline (contour, then holes) at
// the group's own place, and its drawing lists built.
inline SheetNestResult workerSheet(const QString &name, double w, double h,
                                   const QList<PlacedGroup> &groups)
{
    SheetNestResult sheet;
    sheet.name = name;
    sheet.width = w;
    sheet.height = h;
    sheet.groups = groups;
    for (const PlacedGroup &g : groups) {
        for (const QPolygonF &loop : QList<QPolygonF>{g.contour} + g.holes) {
            sheet.sourcePolygons.append(loop);
            sheet.sourceNames.append(g.name);
            sheet.sourceIds.append(g.sourceItemId);
        }
    }
    rebuildFlatLists(sheet);
    return sheet;
}

// A job of rectangular parts, each copy its own id, numbered in the order they are added.
struct RectJob {
    QList<QPolygonF> polygons;
    QList<QString> names;
    QList<int> ids;

    void add(int count, double w, double h, const QString &name)
    {
        for (int i = 0; i < count; ++i) {
            polygons.append(rectRing(0, 0, w, h));
            names.append(name);
            ids.append(int(ids.size()));
        }
    }
};

// Two large plate types that plan a 2 + 2 lane recipe on a 3000 x 1500 sheet, eight copies
// each, and 200 small tabs as fillers.
inline RectJob laneRecipeJob()
{
    RectJob job;
    job.add(8, 1400, 600, QStringLiteral("Wide"));
    job.add(8, 1450, 580, QStringLiteral("Long"));
    job.add(200, 50, 50, QStringLiteral("Tab"));
    return job;
}

// 10 frames of 300 x 300 with a 200 x 200 hole (ids 0-9, two outlines each) and 30 plates of
// 400 x 300 (ids 10-39) on 1000 x 1000 sheets at `spacing`: several sheets, holes in the layout.
inline std::unique_ptr<NestingWorker> framesAndPlatesWorker(double spacing)
{
    QList<QPolygonF> polygons;
    QList<QString> names;
    QList<int> ids;
    int id = 0;
    for (int i = 0; i < 10; ++i, ++id) {
        polygons << rectRing(0, 0, 300, 300) << rectRing(50, 50, 200, 200);
        names << "Frame" << "Frame";
        ids << id << id;
    }
    for (int i = 0; i < 30; ++i, ++id) {
        polygons << rectRing(0, 0, 400, 300);
        names << "Plate";
        ids << id;
    }
    return std::make_unique<NestingWorker>(polygons, names, ids,
                                           QList<RunSheet>{{"Sheet", 1000, 1000, 1, true}}, spacing);
}

inline QList<PolygonNesting::PolygonGroup> groupsOf(const UnitLists &pool)
{
    PolygonNesting grouper(QPolygonF(), {}, {}, {}, 30, 60, 0.15, 0.0);
    return grouper.groupPolygons(pool.polygons, pool.names, pool.ids);
}

// Rows of bounding boxes from the top-left corner of `area`, `spacing` apart, at most `limit`
// groups; a group that does not fit is skipped.
inline QList<PolygonNesting::PolygonGroup> shelfPack(
    const QList<PolygonNesting::PolygonGroup> &groups, const QRectF &area, double spacing,
    qsizetype limit = INT_MAX)
{
    QList<PolygonNesting::PolygonGroup> placed;
    double x = area.left();
    double y = area.top();
    double rowHeight = 0.0;
    for (PolygonNesting::PolygonGroup g : groups) {
        if (placed.size() >= limit)
            break;
        const QRectF box = g.contour.boundingRect();
        if (x + box.width() > area.right()) {
            x = area.left();
            y += rowHeight + spacing;
            rowHeight = 0.0;
        }
        if (x + box.width() > area.right() || y + box.height() > area.bottom())
            continue;
        const QPointF shift = QPointF(x, y) - box.topLeft();
        g.contour.translate(shift);
        for (QPolygonF &hole : g.holes)
            hole.translate(shift);
        placed.append(g);
        x += box.width() + spacing;
        rowHeight = std::max(rowHeight, box.height());
    }
    return placed;
}

// Rows of bounding boxes from the top-left corner, `spacing` apart, at most `perCall` copies a
// call; refuses containers for which `refuses` answers true. Records every call.
class ShelfEngine : public SheetEngine
{
public:
    explicit ShelfEngine(double spacing) : m_spacing(spacing) {}

    int perCall = INT_MAX;
    bool fills = false; // whether fillAround places anything (it shelves below the obstacles)
    std::function<bool(const QSizeF &)> refuses;
    std::function<void()> onPlace;
    QList<QSizeF> containers;
    QList<AttemptSettings> settings;
    int fillCalls = 0;

    EngineCall place(const QPolygonF &container, const UnitLists &pool,
                     const AttemptSettings &s, const std::function<void(int, int, int)> &) override
    {
        const QSizeF size = container.boundingRect().size();
        containers.append(size);
        settings.append(s);
        if (onPlace)
            onPlace();
        EngineCall call;
        if (refuses && refuses(size))
            return call;
        call.groups = shelve(size, groupsOf(pool), 0.0);
        for (const auto &g : std::as_const(call.groups)) {
            call.solution.append(g.contour);
            call.solution.append(g.holes);
            call.solutionNames.append(g.name);
        }
        return call;
    }

    EngineCall fillAround(const QPolygonF &container, const UnitLists &pool,
                          const QList<PolygonNesting::PolygonGroup> &obstacles) override
    {
        ++fillCalls;
        EngineCall call;
        if (!fills)
            return call;
        double top = 0.0;
        for (const auto &o : obstacles)
            top = std::max(top, o.contour.boundingRect().bottom() + m_spacing);
        call.groups = shelve(container.boundingRect().size(), groupsOf(pool), top);
        return call;
    }

private:
    QList<PolygonNesting::PolygonGroup> shelve(const QSizeF &size,
                                               const QList<PolygonNesting::PolygonGroup> &groups,
                                               double top) const
    {
        return shelfPack(groups, QRectF(0.0, top, size.width(), size.height() - top), m_spacing,
                         perCall);
    }

    double m_spacing;
};

// Returns `answers[k]` on the k-th place call (nothing beyond the list) and `fillAnswer` on the
// first fill call; records the containers and settings.
class ScriptedEngine : public SheetEngine
{
public:
    QList<QList<PolygonNesting::PolygonGroup>> answers;
    QList<PolygonNesting::PolygonGroup> fillAnswer;
    QList<QSizeF> containers;
    QList<AttemptSettings> settings;
    QList<QList<int>> pools; // the copy ids offered to each place call, outline by outline
    std::function<void()> onPlace;

    EngineCall place(const QPolygonF &container, const UnitLists &pool, const AttemptSettings &s,
                     const std::function<void(int, int, int)> &) override
    {
        EngineCall call;
        if (containers.size() < answers.size())
            call.groups = answers[containers.size()];
        containers.append(container.boundingRect().size());
        settings.append(s);
        pools.append(pool.ids);
        if (onPlace)
            onPlace();
        for (const auto &g : std::as_const(call.groups))
            call.solution.append(g.contour);
        return call;
    }

    EngineCall fillAround(const QPolygonF &, const UnitLists &,
                          const QList<PolygonNesting::PolygonGroup> &) override
    {
        EngineCall call;
        call.groups = std::exchange(fillAnswer, {});
        return call;
    }
};
