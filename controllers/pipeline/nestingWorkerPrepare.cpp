// Run preparation: groups the flat input into copies and builds the per-copy tables (bounds,
// net areas, hole boxes, part types, hole hosts and close-fit candidates), and sets aside the
// copies that no sheet can take.
#include "nestingRun.h"

#include <QDebug>
#include <QPainterPath>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Ratio of a part's spaced box to a hole's box from which the part counts as a close fit.
constexpr double kCloseFitRatio = 0.7;
// Slack of the fit test in mm, and the least hole box area in mm² a close fit can fill.
constexpr double kFitTolerance = 1e-6;

using NestGeometry::StopTest;
using NestGeometry::stopRequested;

QString outlineSignature(const QPolygonF &outline, const QRectF &bounds)
{
    QStringList vertices;
    vertices.reserve(outline.size());
    for (const QPointF &p : outline) {
        const qint64 x = std::llround(1000.0 * (p.x() - bounds.left()));
        const qint64 y = std::llround(1000.0 * (p.y() - bounds.top()));
        vertices.append(QString::number(x) + QLatin1Char(',') + QString::number(y));
    }
    return vertices.join(QLatin1Char(';'));
}

void groupOutlines(const QList<QPolygonF> &polygons, const QList<int> &ids, RunTables &t)
{
    for (qsizetype i = 0; i < ids.size() && i < polygons.size(); ++i) {
        const int id = ids[i];
        const QRectF box = polygons[i].boundingRect();
        auto bounds = t.copyBounds.find(id);
        if (bounds == t.copyBounds.end()) {
            t.copyOrder.append(id);
            t.copyBounds.insert(id, box);
        } else {
            *bounds = bounds->united(box);
        }
        t.copyOutlines[id].append(int(i));
    }
    t.copyCount = int(t.copyOrder.size());
}

// Whether every point of `outline` lies inside `contour`. Each point costs a pass over the
// contour's edges, so `stop` is asked between batches of points; a stop answers false.
bool liesInside(const QPainterPath &contour, const QPolygonF &outline, const StopTest &stop)
{
    for (qsizetype i = 0; i < outline.size(); ++i) {
        if (i % 64 == 0 && stopRequested(stop))
            return false;
        if (!contour.contains(outline[i]))
            return false;
    }
    return true;
}

// What the hole test found for one outline set: the positions (within the copy's outline list)
// of the outlines that lie inside its largest one. Copies of one part share it, keyed by their
// outlines measured from their bounds in the order they arrive and the largest one's position:
// testing every point of every hole of each of thousands of copies made the preparation
// quadratic in detailed copies.
using HolePositions = QList<int>;
using HoleAnswers = QHash<QString, HolePositions>;

// Net area, holes and part type of one copy. The largest outline (strictly largest area, so an
// outline of area 0 never qualifies) is the contour; any other outline of three or more points
// lying wholly inside it is a hole. False, with the copy's tables incomplete, when `stop` ended
// the hole test.
bool describeCopy(int id, const QList<QPolygonF> &polygons, const QList<QString> &names,
                  QHash<QString, int> &typeOfKey, HoleAnswers &holeAnswers, RunTables &t,
                  const StopTest &stop)
{
    const QList<int> &indices = t.copyOutlines[id];
    const QRectF bounds = t.copyBounds.value(id);

    QStringList signatures;
    int largest = -1;
    double largestArea = 0.0;
    double areaSum = 0.0;
    for (int index : indices) {
        const QPolygonF &outline = polygons[index];
        signatures.append(outlineSignature(outline, bounds));
        const double area = polygonArea(outline);
        if (area > largestArea) {
            largestArea = area;
            largest = index;
        }
        areaSum += area;
    }

    double netArea = 0.0;
    if (largest >= 0) {
        const qsizetype largestPosition = indices.indexOf(largest);
        const QString shape = QString::number(largestPosition) + QLatin1Char('|')
            + signatures.join(QLatin1Char('|'));
        auto known = holeAnswers.constFind(shape);
        if (known == holeAnswers.cend()) {
            HolePositions holes;
            QPainterPath contour;
            contour.addPolygon(polygons[largest]);
            for (qsizetype p = 0; p < indices.size(); ++p) {
                const QPolygonF &outline = polygons[indices[p]];
                if (p == largestPosition || outline.size() < 3)
                    continue;
                if (liesInside(contour, outline, stop))
                    holes.append(int(p));
                else if (stopRequested(stop))
                    return false;
            }
            known = holeAnswers.insert(shape, holes);
            ++t.holeTests;
        }
        for (int p : *known)
            t.copyHoleRects[id].append(polygons[indices[p]].boundingRect());
        netArea = std::max(0.0, 2.0 * largestArea - areaSum);
    }
    t.copyNetArea.insert(id, netArea);
    t.totalNetArea += netArea;

    const int first = indices.isEmpty() ? -1 : indices.first();
    const QString name = first >= 0 && first < names.size() ? names[first] : QString();
    std::sort(signatures.begin(), signatures.end());
    const QString key = name + QLatin1Char('|') + signatures.join(QLatin1Char('|'));
    auto type = typeOfKey.constFind(key);
    if (type == typeOfKey.cend())
        type = typeOfKey.insert(key, int(typeOfKey.size()));
    t.copyPartType.insert(id, *type);
    t.partTypeName.insert(*type, name);
    return true;
}

void measureBoxAreas(const QList<QPolygonF> &polygons, const QList<int> &ids, RunTables &t)
{
    for (qsizetype i = 0; i < ids.size() && i < polygons.size(); ++i) {
        const QRectF box = polygons[i].boundingRect();
        double &area = t.copyBoxArea[ids[i]];
        area = std::max(area, box.width() * box.height());
        QRectF &bounds = t.copyBounds[ids[i]];
        bounds = bounds.united(box);
    }
}

bool fitsInHole(double w, double h, const QRectF &hole)
{
    const double hw = hole.width();
    const double hh = hole.height();
    return (hw + kFitTolerance >= w && hh + kFitTolerance >= h)
        || (hw + kFitTolerance >= h && hh + kFitTolerance >= w);
}

// Every copy against every larger copy that has holes; a candidate's search ends as soon as it
// qualifies as a close fit.
void findHoleHosts(double spacing, RunTables &t)
{
    QList<int> withHoles;
    for (int id : std::as_const(t.copyOrder)) {
        if (t.copyHoleRects.contains(id))
            withHoles.append(id);
    }

    for (int a : std::as_const(t.copyOrder)) {
        const QRectF bounds = t.copyBounds.value(a);
        if (!(bounds.width() > 0.0 && bounds.height() > 0.0))
            continue;
        const double w = bounds.width() + 2.0 * spacing;
        const double h = bounds.height() + 2.0 * spacing;
        const double boxArea = t.copyBoxArea.value(a, 0.0);
        for (int q : std::as_const(withHoles)) {
            if (q == a || !(boxArea < t.copyBoxArea.value(q, 0.0)))
                continue;
            for (const QRectF &hole : std::as_const(t.copyHoleRects[q])) {
                if (!fitsInHole(w, h, hole))
                    continue;
                t.holeHosts.insert(q);
                if (closeFit(bounds, hole, spacing)) {
                    t.closeFitCandidates.insert(a);
                    break;
                }
            }
            if (t.closeFitCandidates.contains(a))
                break;
        }
    }
}

void warnSetAside(const QString &name, const QRectF &bounds, int copies, const RunSheet &largest,
                  double spacing)
{
    qWarning().noquote()
        << QStringLiteral("Nest run: \"%1\" (%2 x %3 mm, %4) fits on no sheet and is left "
                          "unplaced — the largest sheet, \"%5\" (%6 x %7 mm usable), takes parts "
                          "up to %8 x %9 mm with the spacing of %10 mm")
               .arg(name, millimetreText(bounds.width()), millimetreText(bounds.height()),
                    copies == 1 ? QStringLiteral("1 copy")
                                : QStringLiteral("%1 copies").arg(copies),
                    largest.name, millimetreText(largest.width), millimetreText(largest.height),
                    millimetreText(std::max(0.0, largest.width - spacing)),
                    millimetreText(std::max(0.0, largest.height - spacing)))
               .arg(millimetreText(spacing));
}

} // namespace

bool closeFit(const QRectF &insert, const QRectF &hole, double spacing)
{
    if (!(insert.width() > 0.0 && insert.height() > 0.0))
        return false;
    const double w = insert.width() + 2.0 * spacing;
    const double h = insert.height() + 2.0 * spacing;
    const double holeArea = hole.width() * hole.height();
    return fitsInHole(w, h, hole) && holeArea > kFitTolerance
        && w * h / holeArea >= kCloseFitRatio;
}

QList<int> setAsideCopiesFittingNoSheet(UnitLists &input, RunTables &tables,
                                        const QList<RunSheet> &sheets, double spacing)
{
    // Without a sheet that can take any part there is nothing the others could be nested on.
    const bool anyRoom = std::any_of(sheets.cbegin(), sheets.cend(), [&](const RunSheet &sheet) {
        return sheet.width - spacing > 0.0 && sheet.height - spacing > 0.0;
    });
    if (!anyRoom)
        return {};
    QList<int> setAside;
    QSet<int> setAsideIds;
    QList<int> types; // part types set aside, in first-seen order
    QHash<int, int> copiesOfType;
    for (int id : std::as_const(tables.copyOrder)) {
        const QRectF box = tables.copyBounds.value(id);
        const bool fits = std::any_of(sheets.cbegin(), sheets.cend(), [&](const RunSheet &sheet) {
            return partFitsRunSheet(box.width(), box.height(), sheet, spacing);
        });
        if (fits)
            continue;
        setAside.append(id);
        setAsideIds.insert(id);
        tables.totalNetArea -= tables.copyNetArea.value(id);
        const int type = tables.copyPartType.value(id);
        if (!copiesOfType.contains(type))
            types.append(type);
        copiesOfType[type] += id >= kDoubleCopyIdBase ? 2 : 1;
    }
    if (setAside.isEmpty())
        return {};
    input = selectEntries(input, setAsideIds, false);

    const RunSheet &largest = largestRunSheet(sheets);
    for (int type : std::as_const(types)) {
        const auto first = std::find_if(setAside.cbegin(), setAside.cend(), [&](int id) {
            return tables.copyPartType.value(id) == type;
        });
        warnSetAside(tables.partTypeName.value(type), tables.copyBounds.value(*first),
                     copiesOfType.value(type), largest, spacing);
    }
    return setAside;
}

RunTables prepareRunTables(const QList<QPolygonF> &polygons, const QList<QString> &names,
                           const QList<int> &ids, double spacing,
                           const std::function<bool()> &stop)
{
    RunTables tables;
    groupOutlines(polygons, ids, tables);
    QHash<QString, int> typeOfKey;
    HoleAnswers holeAnswers;
    for (int id : std::as_const(tables.copyOrder)) {
        if (stopRequested(stop)
            || !describeCopy(id, polygons, names, typeOfKey, holeAnswers, tables, stop))
            return tables;
    }
    measureBoxAreas(polygons, ids, tables);
    findHoleHosts(spacing, tables);
    return tables;
}
