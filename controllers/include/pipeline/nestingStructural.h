// Structural planning of the sheets of a large job and the stamping of repeated sheets: lane
// recipes of two large part types, the single-type template, the exact-order replay of a recipe
// on the no-fit-polygon placer, and identical repeats of a well-filled sheet made by renaming
// copy ids. The arithmetic is pure and kept apart from the worker steps that use it.
#pragma once

#include "nestingPlacement.h"
#include "nestingRun.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// Usable sheet size and part spacing the recipe arithmetic works with (mm).
struct RecipeSheet {
    double width = 0.0;
    double height = 0.0;
    double spacing = 0.0;
};

// Shortest length, along the sheet height, of `count` equal boxes `w` x `h` laid in rows across
// the sheet width, upright or turned by a quarter, whichever is shorter. Rows and boxes keep the
// spacing; the sheet is allowed 1.2 % of slack in both directions. With `squeeze`, one box more
// per row is allowed when it fits without the spacing at the row's far end. +infinity for an
// empty box, or one that fits neither way.
double rowStackLength(const RecipeSheet &sheet, double w, double h, int count, bool squeeze);

// "A:a|B:b", all numbers in decimal: the key of a lane recipe of `countA` copies of type
// `typeA` and `countB` copies of type `typeB`.
QString recipeKey(int typeA, int countA, int typeB, int countB);

// Appends `order` to `orders` when it holds exactly the ids of `planned`, each once, and no
// equal order (same ids in the same sequence) is listed yet.
void addRecipeOrder(QList<QList<int>> &orders, const QSet<int> &planned, const QList<int> &order);

// Offers three orders of the lanes `x` and `y` to addRecipeOrder: x then y; the two interleaved
// (x1, y1, x2, y2, ..., the longer lane's tail last); x1, then all of y, then x2 onwards.
void addLaneOrders(QList<QList<int>> &orders, const QSet<int> &planned, const QList<int> &x,
                   const QList<int> &y);

// Copies of a pool grouped by part type: types in first-seen order, each type's copy ids in
// pool order. A copy missing from `copyPartType` is a type of its own (its id).
struct CopiesByType {
    QList<int> types;
    QHash<int, QList<int>> ids;
};
CopiesByType copiesByType(const QList<int> &poolIds, const QHash<int, int> &copyPartType);

// The best pair of two large types for a lane recipe at `planned` copies per type share.
struct LanePair {
    int typeA = -1;
    int countA = 0;
    int typeB = -1;
    int countB = 0;
    double score = -1.0;
    bool found() const { return typeA >= 0; }
};

// Searches every pair of types (each later in the type list than the first) and one to four
// copies of each, bounded by a type's copies divided by `planned`, for the two lanes that stack
// within the sheet height and fill between 58 % and 95 % of it, scoring the fill plus a bonus
// for unlike box sizes. Types whose box covers less than 15 % of the sheet, and keys in `tried`,
// are skipped. Of equal scores the first found stays.
LanePair searchLanePair(const CopiesByType &copies, int planned, const RecipeSheet &sheet,
                        const RunTables &tables, const QSet<QString> &tried);

// The single-type template at `planned`: the first (copies / planned) ids of every type that has
// that many. Empty unless more than one type contributes, more than 3 ids are planned and their
// net area reaches 1.05 sheets.
QSet<int> singleTypeTemplate(const CopiesByType &copies, int planned, const RecipeSheet &sheet,
                             const RunTables &tables);

// What the planning decided for one sheet. Without a plan (`plannedSet` empty) the attempts get
// the whole pool; a template restricts it to the planned set; a lane recipe (`structural`) also
// fixes the copy orders the attempts and the oracle use.
struct StructuralPlan {
    bool structural = false;
    QList<int> plannedIds;            // the first recipe order
    QSet<int> plannedSet;
    QList<QList<int>> recipeOrders;   // at most six
    QString key;                      // recipeKey of a lane recipe; empty otherwise
    int planned = 1;                  // the P at which the plan was found
};

// The lane recipe of a found pair: lanes of the first copies of each type, the order in which
// the two lanes go (the lane of the wider short side first when both stack within the sheet),
// and the recipe orders built from that.
StructuralPlan laneRecipe(const CopiesByType &copies, const LanePair &pair, int planned,
                          const RecipeSheet &sheet, const RunTables &tables);

// The plan for the next sheet of `bigPool`: a lane recipe, else a template, for P = 4, 3, 2 in
// turn. Prints the lane recipe line. Pure apart from that line.
StructuralPlan planStructure(const UnitLists &bigPool, const RunTables &tables,
                             const RecipeSheet &sheet, const QSet<QString> &triedRecipeKeys);

// For each id of `ids` in order, every entry of `pool` with that id, in pool order.
UnitLists entriesInIdOrder(const UnitLists &pool, const QList<int> &ids);

// The pool the attempts are offered under `plan` (the whole pool without one), and the offer's
// line when there is a plan.
UnitLists offeredPool(const UnitLists &pool, const StructuralPlan &plan);

// --- Stamping --------------------------------------------------------------------------------

// Fill a sheet needs before it is stamped: 0.86 in a job of more than 199 copies, else 0.75.
double stampFillThreshold(int copyCount);

// Copies still unplaced by type: the big pool's distinct ids in pool order, then the filler
// pool's. Stamps take ids from the back, so filler copies go first.
QHash<int, QList<int>> availableByType(const UnitLists &bigPool, const UnitLists &fillerPool,
                                       const QHash<int, int> &copyPartType);

// The new id of every distinct id of `templateIds` (in order, each the last available id of its
// type, taken out of `available`), or nothing, `available` untouched, when some type on the
// template has fewer ids left than it needs.
std::optional<QHash<int, int>> stampIdMapping(const QList<int> &templateIds,
                                              const QHash<int, int> &copyPartType,
                                              QHash<int, QList<int>> &available);

// A full copy of `sheet` named `name` whose `sourceIds` and group ids are renamed by `mapping`;
// geometry, drawing lists and source outlines stay as they are.
SheetNestResult stampedSheet(const SheetNestResult &sheet, const QHash<int, int> &mapping,
                             const QString &name);

// --- Worker steps ----------------------------------------------------------------------------

// After the attempts of a lane recipe that left part of the plan unplaced: replays the first
// three recipe orders on the no-fit-polygon placer, on the sheet and then on the sheet turned by
// a quarter, until one run places exactly the planned copies; that run replaces `best`. Prints a
// line per run and, without success, the best count. A stop ends the replay and sets
// `best.stopped`; what the interrupted run had placed replaces `best` when it passes the
// checks of `runAttempts` for a stopped run and beats it.
void exactOrderOracle(NestingWorker &worker, SheetEngine &engine, double width, double height,
                      const UnitLists &bigPool, const StructuralPlan &plan, BestAttempt &best);

// True when the built sheet lacks part of a lane recipe's skeleton and is to be started again
// without that recipe: its key joins `state.triedRecipeKeys` and `state.structuralRetries`
// counts the discard. After 24 discards in a row the sheet is kept as it is. The caller gives
// the sheet type's use back.
bool checkPartialSkeleton(const StructuralPlan &plan, const QSet<int> &placed,
                          PlacementState &state);

// Identical repeats of the sheet just committed (the last of `run.results`, of stock type
// `typeIndex`), while it is filled well enough, the type's quantity lasts and every part type on
// it has enough copies left. Stamps go to `run.results`; both pools and the remaining work lose
// their ids; the line is printed and a live result sent. Returns the number of stamps.
int stampRepeats(NestingWorker &worker, NestRun &run, PlacementState &state, int typeIndex);
