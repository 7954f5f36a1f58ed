// Structural planning of one sheet of a large job: the row arithmetic, the lane pair search,
// the lane recipe with its copy orders, the single-type template, the pool offered to the
// attempts and the partial-skeleton retry.
#include "nestingStructural.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Decides which copies the next sheet of a large job is offered, and in what order. The pool is
// grouped by type, then for four, three and two repeats in turn a pair of types is sought that
// stacks as two lanes, and failing that a mix of types with enough area. A lane plan carries
// candidate placing orders and a key. The pool is then cut down to the plan, and when the sheet
// ends up with other copies than planned, the key is remembered so that a search given the tried
// keys passes over that recipe.
constexpr double kSheetSlack = 1.012;      // a lane may overrun the sheet by 1.2 %
// Measured on the bounding box of one copy, not on its net area.
constexpr double kLaneTypeMinShare = 0.15; // of the sheet area, for a type to form a lane
constexpr double kLaneMinFill = 0.58;
constexpr double kLaneMaxFill = 0.95;
constexpr double kLaneShapeBonus = 0.05;
constexpr double kScoreTieBand = 1e-12;
constexpr int kMaxLaneCopies = 4;
// Above 1, so a template whose copies could all fit on the sheet by area is refused.
constexpr double kTemplateMinSheets = 1.05;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Boxes in rows across the sheet width, with the row length running along the height.
double rowsLength(double across, double along, int count, double width, double spacing,
                  bool squeeze)
{
    // n boxes need n widths and n - 1 gaps, hence the spacing added on both sides of the division.
    // Width 1000, box 240 and spacing 10 give 1010 / 250, so 4 per row.
    int perRow = std::max(1, int(std::floor((spacing + width) / (across + spacing))));
    if (squeeze && perRow < count) {
        const int one = std::min(perRow + 1, count);
        if (width >= (one - 1) * spacing + one * across)
            perRow = one;
    }
    // A last row that is only partly filled costs its full length: 5 boxes at 2 per row make 3
    // rows and 2 gaps.
    const double rows = std::ceil(double(count) / perRow);
    const double length = std::max(rows - 1.0, 0.0) * spacing + rows * along;
    return length > std::numeric_limits<double>::max() ? kInfinity : length;
}

// Box of the first copy of a type, and its net area.
QRectF firstBox(const CopiesByType &copies, int type, const RunTables &tables)
{
    // The first copy stands for its whole type, which presumes that copies of a type share one
    // shape.
    return tables.copyBounds.value(copies.ids.value(type).value(0));
}

double firstNetArea(const CopiesByType &copies, int type, const RunTables &tables)
{
    return tables.copyNetArea.value(copies.ids.value(type).value(0), 0.0);
}

QString typeName(int type, const CopiesByType &copies, const RunTables &tables)
{
    const auto name = tables.partTypeName.constFind(type);
    if (name != tables.partTypeName.cend())
        return *name;
    return QString::number(copies.ids.value(type).value(0));
}

} // namespace

// Tries the box as given and turned by 90 degrees and returns the shorter stack, or infinity when
// neither way fits the sheet. On a 1000 x 2000 sheet with spacing 10, two boxes of 600 x 300 take
// two rows of 300, so 610, but turned they share one row of length 600. The stack itself is not
// held against the sheet height; callers do that.
double rowStackLength(const RecipeSheet &sheet, double w, double h, int count, bool squeeze)
{
    if (!(w > 0.0) || !(h > 0.0))
        return kInfinity;
    const double wx = kSheetSlack * sheet.width;
    const double hx = kSheetSlack * sheet.height;
    const double upright = (w > wx || h > hx)
        ? kInfinity
        : rowsLength(w, h, count, wx, sheet.spacing, squeeze);
    if (h > wx || w > hx)
        return upright;
    return std::min(upright, rowsLength(h, w, count, wx, sheet.spacing, squeeze));
}

// The counts are part of the key, so ruling out 3:2|5:1 leaves 3:1|5:1 open. So is the order of
// the types.
QString recipeKey(int typeA, int countA, int typeB, int countB)
{
    return QStringLiteral("%1:%2|%3:%4").arg(typeA).arg(countA).arg(typeB).arg(countB);
}

// Lets in only permutations of the planned copies: the size test catches repeated ids, the set
// test foreign ones. An order already listed is not added again.
void addRecipeOrder(QList<QList<int>> &orders, const QSet<int> &planned, const QList<int> &order)
{
    if (order.size() != planned.size())
        return;
    if (QSet<int>(order.cbegin(), order.cend()) != planned)
        return;
    if (!orders.contains(order))
        orders.append(order);
}

// For x = 1, 2 and y = 7, 8, 9 the orders are 1 2 7 8 9, then 1 7 2 8 9, then 1 7 8 9 2. With one
// copy in each lane all three coincide and a single order is kept.
void addLaneOrders(QList<QList<int>> &orders, const QSet<int> &planned, const QList<int> &x,
                   const QList<int> &y)
{
    addRecipeOrder(orders, planned, x + y);

    QList<int> interleaved;
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
        if (i < x.size())
            interleaved.append(x[i]);
        if (i < y.size())
            interleaved.append(y[i]);
    }
    addRecipeOrder(orders, planned, interleaved);

    if (!x.isEmpty())
        addRecipeOrder(orders, planned, QList<int>{x.first()} + y + x.mid(1));
}

// `types` keeps the order of first appearance in the pool, which gives the searches a fixed
// sequence that iterating the hash would not. An id without an entry in the map forms a type of
// its own.
CopiesByType copiesByType(const QList<int> &poolIds, const QHash<int, int> &copyPartType)
{
    CopiesByType copies;
    QSet<int> seen;
    for (int id : poolIds) {
        if (seen.contains(id))
            continue;
        seen.insert(id);
        const int type = copyPartType.value(id, id);
        auto it = copies.ids.find(type);
        if (it == copies.ids.end()) {
            copies.types.append(type);
            it = copies.ids.insert(type, {});
        }
        it->append(id);
    }
    return copies;
}

// Goes through unordered pairs of different types, so two lanes of the same type are not
// considered. Without a match the default pair is returned, which the caller recognises through
// found().
LanePair searchLanePair(const CopiesByType &copies, int planned, const RecipeSheet &sheet,
                        const RunTables &tables, const QSet<QString> &tried)
{
    LanePair best;
    const double sheetArea = sheet.width * sheet.height;
    if (planned <= 0 || !(sheetArea > 0.0))
        return best;
    for (qsizetype ia = 0; ia < copies.types.size(); ++ia) {
        const int a = copies.types[ia];
        // Copies each repeat could get: 9 copies over 4 repeats allow 2 per sheet, and a type with
        // fewer copies than repeats drops out.
        const int nA = int(copies.ids.value(a).size()) / planned;
        const QRectF boxA = firstBox(copies, a, tables);
        if (nA <= 0 || boxA.width() * boxA.height() < kLaneTypeMinShare * sheetArea)
            continue;
        for (qsizetype ib = ia + 1; ib < copies.types.size(); ++ib) {
            const int b = copies.types[ib];
            const int nB = int(copies.ids.value(b).size()) / planned;
            const QRectF boxB = firstBox(copies, b, tables);
            if (nB <= 0 || boxB.width() * boxB.height() < kLaneTypeMinShare * sheetArea)
                continue;
            const double maxA = std::max(boxA.width(), boxA.height());
            const double minA = std::min(boxA.width(), boxA.height());
            const double maxB = std::max(boxB.width(), boxB.height());
            const double minB = std::min(boxB.width(), boxB.height());
            // Favours types of unlike shape. On a 1000 x 2000 sheet, long sides of 900 and 500
            // with equal short sides give 0.05 * 0.4 = 0.02, worth two points of fill.
            const double shapeBonus = kLaneShapeBonus
                * (std::abs(maxA - maxB) / sheet.width + std::abs(minA - minB) / sheet.height);
            for (int cA = 1; cA <= std::min(nA, kMaxLaneCopies); ++cA) {
                const double lenA = rowStackLength(sheet, boxA.width(), boxA.height(), cA, true);
                if (std::isinf(lenA))
                    continue;
                for (int cB = 1; cB <= std::min(nB, kMaxLaneCopies); ++cB) {
                    if (tried.contains(recipeKey(a, cA, b, cB)))
                        continue;
                    const double lenB = rowStackLength(sheet, boxB.width(), boxB.height(), cB,
                                                       true);
                    // The lanes lie one after the other along the height with one gap between
                    // them. For a height of 2000 the limit is 2024, so lanes of 1400 and 610 with
                    // spacing 10 just pass at 2020.
                    if (std::isinf(lenB)
                        || lenA + lenB + sheet.spacing > kSheetSlack * sheet.height)
                        continue;
                    // Fill counts net areas, whereas the lane lengths come from bounding boxes, so
                    // a pair of hollow or slanted parts can stack well and still miss the minimum.
                    const double fill = (cA * firstNetArea(copies, a, tables)
                                         + cB * firstNetArea(copies, b, tables))
                        / sheetArea;
                    if (fill < kLaneMinFill || fill > kLaneMaxFill)
                        continue;
                    const double score = fill + shapeBonus;
                    // Within the tie band the pair found earlier stays, so rounding noise does not
                    // decide the choice.
                    if (score > best.score + kScoreTieBand)
                        best = {a, cA, b, cB, score};
                }
            }
        }
    }
    return best;
}

// Takes from each type its share for one repeat. Eight copies of one type and three of another
// over 4 repeats give two and none, which leaves one contributing type and therefore an empty set.
// A result needs at least two types, four copies and the minimum area.
QSet<int> singleTypeTemplate(const CopiesByType &copies, int planned, const RecipeSheet &sheet,
                             const RunTables &tables)
{
    QSet<int> plannedSet;
    if (planned <= 0)
        return plannedSet;
    int contributing = 0;
    double area = 0.0;
    for (int type : copies.types) {
        const QList<int> ids = copies.ids.value(type);
        const int count = int(ids.size()) / planned;
        if (count <= 0)
            continue;
        ++contributing;
        for (int id : ids.first(count)) {
            plannedSet.insert(id);
            area += tables.copyNetArea.value(id, 0.0);
        }
    }
    if (contributing > 1 && plannedSet.size() > 3
        && area >= kTemplateMinSheets * sheet.width * sheet.height)
        return plannedSet;
    return {};
}

StructuralPlan laneRecipe(const CopiesByType &copies, const LanePair &pair, int planned,
                          const RecipeSheet &sheet, const RunTables &tables)
{
    StructuralPlan plan;
    // first() requires that many ids to exist; the search guarantees it by capping the counts at
    // the share per repeat.
    const QList<int> laneA = copies.ids.value(pair.typeA).first(pair.countA);
    const QList<int> laneB = copies.ids.value(pair.typeB).first(pair.countB);
    plan.plannedSet = QSet<int>(laneA.cbegin(), laneA.cend())
        + QSet<int>(laneB.cbegin(), laneB.cend());

    const QRectF boxA = firstBox(copies, pair.typeA, tables);
    const QRectF boxB = firstBox(copies, pair.typeB, tables);
    const double minA = std::min(boxA.width(), boxA.height());
    const double minB = std::min(boxB.width(), boxB.height());
    const double lenA = rowStackLength(sheet, boxA.width(), boxA.height(), pair.countA, false);
    const double lenB = rowStackLength(sheet, boxB.width(), boxB.height(), pair.countB, false);
    // When both lanes stack as plain rows, the lane with the wider short side goes first;
    // otherwise (they stack only squeezed) the one with the narrower short side.
    const bool stacks = !std::isinf(lenA) && !std::isinf(lenB)
        && lenA + lenB + sheet.spacing <= kSheetSlack * sheet.height;
    const bool aFirst = stacks ? minA >= minB : minB > minA;
    if (aFirst) {
        // Both lane sequences are added in either case; the choice only settles which one leads
        // the list and so becomes plannedIds.
        addLaneOrders(plan.recipeOrders, plan.plannedSet, laneA, laneB);
        addLaneOrders(plan.recipeOrders, plan.plannedSet, laneB, laneA);
    } else {
        addLaneOrders(plan.recipeOrders, plan.plannedSet, laneB, laneA);
        addLaneOrders(plan.recipeOrders, plan.plannedSet, laneA, laneB);
    }
    plan.plannedIds = plan.recipeOrders.value(0);
    plan.key = recipeKey(pair.typeA, pair.countA, pair.typeB, pair.countB);
    plan.planned = planned;
    plan.structural = true;
    qDebug() << "Structural lane recipe: planned copies" << planned << "counts" << pair.countA
             << "+" << pair.countB << "types" << typeName(pair.typeA, copies, tables) << "+"
             << typeName(pair.typeB, copies, tables) << "score" << pair.score;
    return plan;
}

// More repeats win over the better kind of plan: a template for 4 is taken before a lane pair for
// 3 is even looked for. When nothing fits, the plan returned has an empty set, and offeredPool
// then passes the pool through whole.
StructuralPlan planStructure(const UnitLists &bigPool, const RunTables &tables,
                             const RecipeSheet &sheet, const QSet<QString> &triedRecipeKeys)
{
    const CopiesByType copies = copiesByType(bigPool.ids, tables.copyPartType);
    for (int planned = 4; planned >= 2; --planned) {
        const LanePair pair = searchLanePair(copies, planned, sheet, tables, triedRecipeKeys);
        if (pair.found())
            return laneRecipe(copies, pair, planned, sheet, tables);
        QSet<int> templateSet = singleTypeTemplate(copies, planned, sheet, tables);
        if (!templateSet.isEmpty()) {
            // A template has neither placing orders nor a key, so it never enters the tried
            // recipes.
            StructuralPlan plan;
            plan.plannedSet = std::move(templateSet);
            plan.planned = planned;
            return plan;
        }
    }
    return {};
}

// Entries of one id stay together in their pool order: pool ids 5, 5, 8 asked for as 8, 5 come out
// as 8, 5, 5. Ids not in the pool are skipped. The three lists of the pool must be parallel.
UnitLists entriesInIdOrder(const UnitLists &pool, const QList<int> &ids)
{
    QHash<int, QList<qsizetype>> entries;
    for (qsizetype i = 0; i < pool.ids.size(); ++i)
        entries[pool.ids[i]].append(i);
    UnitLists out;
    for (int id : ids) {
        for (qsizetype i : entries.value(id)) {
            out.polygons.append(pool.polygons[i]);
            out.names.append(pool.names[i]);
            out.ids.append(pool.ids[i]);
        }
    }
    return out;
}

UnitLists offeredPool(const UnitLists &pool, const StructuralPlan &plan)
{
    if (plan.plannedSet.isEmpty())
        return pool;
    // A lane recipe depends on its sequence, so the entries are rearranged to match; a template
    // only selects.
    const UnitLists offered = plan.structural ? entriesInIdOrder(pool, plan.plannedIds)
                                              : selectEntries(pool, plan.plannedSet, true);
    qDebug() << "Structural template offer: planned copies" << plan.planned << "offered"
             << plan.plannedSet.size() << "of" << QSet<int>(pool.ids.cbegin(), pool.ids.cend()).size()
             << "large units";
    return offered;
}

// True asks for another attempt, and only then is the state changed. Any difference from the
// planned set counts, and the retry limit keeps a run of failing recipes from going on without
// end.
bool checkPartialSkeleton(const StructuralPlan &plan, const QSet<int> &placed,
                          PlacementState &state)
{
    if (!plan.structural || placed == plan.plannedSet || plan.key.isEmpty()
        || state.structuralRetries >= kMaxStructuralRetries)
        return false;
    // searchLanePair skips this key when it is given the set, so the next plan has to differ in
    // types or counts.
    state.triedRecipeKeys.insert(plan.key);
    ++state.structuralRetries;
    qDebug() << "Structural recipe retry: partial skeleton" << plan.key << "placed"
             << placed.size() << "of" << plan.plannedSet.size();
    return true;
}
