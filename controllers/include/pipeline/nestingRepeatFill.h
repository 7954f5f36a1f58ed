// The repeat-aware filler fill of a sheet of big parts: which fillers it holds back for the
// openings of hosts still to come, the sheet's part mix (its kit) and how often the waiting
// copies could repeat it, per-type quotas, the candidate fills asked of the repeat-candidate
// routine, the winner and its application to the sheet.
#pragma once

#include "nestingPasses.h"
#include "nestingPlacement.h"
#include "nestingRun.h"
#include "nestingStructural.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

// The repeat-candidate routine as the fill calls it: context, repeat target, quota (type ->
// largest count on the sheet; may be empty). Production: repeatJointCandidate.
using RepeatCandidateFn
    = std::function<RepeatCandidate(RepeatContext &, int, const QHash<int, int> &)>;

// --- Preparation: pure functions of the run tables and pools -------------------------------

// True when the insert's box, widened by `spacing` on every side, fits some hole rectangle of
// some copy of `hosts` (either way round, 1e-6 mm slack) and covers at least 70 % of it.
// Inserts or holes without area never fit.
bool closeFitsHoleOf(int insertId, const QSet<int> &hosts, const RunTables &tables,
                     double spacing);

// The distinct ids of `ids` that have hole rectangles.
QSet<int> hostsAmong(const QList<int> &ids, const RunTables &tables);

// The filler ids of `fillerPool` that close-fit no host of `hostsHere` but some pending host:
// they wait for their host's sheet. Prints the "Hole-host reservation" line when any are held.
QSet<int> holeHostReservation(const UnitLists &fillerPool, const QSet<int> &hostsHere,
                              const QSet<int> &pendingHosts, const RunTables &tables,
                              double spacing);

// Distinct ids per part type over the lists, in turn (an id counts once); an id missing from
// `copyPartType` is a type of its own.
QHash<int, int> copiesPerType(const QList<QList<int>> &idLists,
                              const QHash<int, int> &copyPartType);

// How many sheets of the kit (type -> copies on the sheet) the waiting copies allow: the least
// pool count / kit count (integer division) over the kit's types with copies; 1 for an empty
// kit.
int kitRepeatCap(const QHash<int, int> &kit, const QHash<int, int> &poolCounts);

// What the fill needs to know about the sheet and the run.
struct RepeatFillInputs {
    const SheetNestResult &sheet; // built so far: groups, sourceIds, width and height
    const UnitLists &bigPool;     // still holds the sheet's own big copies
    const UnitLists &fillerPool;
    const RunTables &tables;
    double spacing = 0.0;          // mm
    double largestStockArea = 0.0; // mm²
    int sheetsFinished = 0;        // sheets already in the run's results
    int targetSheets = 1;          // the material plan's target
    int planned = 1;               // the structural plan's copies P; 1 without a plan
};

// The fill's preparation for one sheet.
struct RepeatFillPlan {
    QSet<int> excludedIds;          // reserved inserts: stay in the pool, offered to no candidate
    QHash<int, int> remainingByType; // copies per type in both pools, the sheet's own included
    QHash<int, int> onSheetByType;   // the kit
    QList<int> fillerTypes;          // types of the filler pool, first seen first
    QHash<int, int> representative;  // type -> its first filler id
    int kitCap = 1;
    int sheetsLeft = 1;              // planned sheets still to make, at least 1
    int primaryRepeat = 1;           // how many equal sheets the fill aims at
    QHash<int, int> targetQuota;     // empty unless primaryRepeat > 1
    QHash<int, int> balancedQuota;
    QList<int> smallTypes;           // filler types of small parts, in fillerTypes order
};

// Repeat count the fill aims at: for a large job or the run's first sheet, the kit cap bounded
// by max(4, planned), at least 1; otherwise 1.
int primaryRepeatFor(bool largeJob, bool firstSheet, int planned, int kitCap);

// Reservation, counts, kit, cap, sheets left and the repeat count; for a repeat count above 1
// also the target and balanced quotas with the small-part top-up. Prints the reservation line.
RepeatFillPlan planRepeatFill(const RepeatFillInputs &in);

// Raises balanced quotas of small types one copy at a time, towards `budget` (mm²) of planned
// net area, never above the type's target quota and at most 256 times. Each step takes the
// small type whose representative area brings the planned area closest to the budget (the
// first on a tie); none that helps ends the top-up. Returns the additions made.
int topUpSmallTypes(RepeatFillPlan &plan, double plannedArea, double budget,
                    const RunTables &tables);

// "name=q, name=q" over the quota's types in ascending type order.
QString quotaText(const QHash<int, int> &quota, const QHash<int, QString> &partTypeName);

// The fill as a percentage with two decimals: "87.25%".
QString fillText(double fill);

// --- Candidates, winner and application ------------------------------------------------------

// The context of the routine for this sheet: the filler pool as offer, the sheet as anchors.
RepeatContext repeatContextFor(const RepeatFillInputs &in, const RepeatFillPlan &plan,
                               NestingWorker &worker, SheetEngine *engine);

// The candidates in the order made, and whether a stop ended their generation (the candidate
// it interrupted is then the last).
struct RepeatCandidates {
    QList<RepeatCandidate> list;
    int unrestricted = -1; // index of the candidate asked for without a target, or -1
    bool stopped = false;
};

// With a repeat count above 1: the balanced candidate, then one per target from the repeat
// count down to 2; then the unrestricted candidate unless an accepted one reached 87 % fill.
// A stop seen after any candidate ends the generation. Prints a line per candidate.
RepeatCandidates makeRepeatCandidates(RepeatContext &context, const RepeatFillPlan &plan,
                                      const QHash<int, QString> &partTypeName,
                                      const RepeatCandidateFn &candidate,
                                      const std::function<bool()> &stopRequested);

// Index of the winner among `candidates` (never empty): see the winner rule in the source.
int repeatWinner(const RepeatCandidates &candidates, int copyCount);

// Sheets the winner is meant for: its repeat count when it aimed at a target above 1 with at
// least 75 % fill, else 1 (the sheet then gets compact-and-refill rounds).
int winnerRepeatCount(const RepeatCandidate &winner);

// True when a lane-recipe sheet whose winner repeats nothing is to be started again with
// another recipe: the key joins `state.triedRecipeKeys`, `state.structuralRetries` counts the
// discard and the line is printed. Not after 24 discards in a row. The caller gives the sheet
// type's use back.
bool noRepeatableKitRetry(const RepeatCandidate &winner, const StructuralPlan &plan,
                          PlacementState &state);

// What is wrong with applying the winner to `sheet`, or an empty text: the layout it leaves
// (its own, or the sheet's groups and its fill) must hold every copy once, every copy of the
// sheet's sourceIds, and besides them exactly its added copies, which must be copies of
// `fillerPool` not in `excludedIds`; a changed layout must lie inside the sheet with the
// spacing kept.
QString repeatWinnerFault(const SheetNestResult &sheet, const RepeatCandidate &winner,
                          const UnitLists &fillerPool, const QSet<int> &excludedIds,
                          double spacing);

// Puts the winner onto the sheet: its layout, or its fill after the sheet's groups; the added
// copies' pool entries move from `fillerPool` to the sheet's source lists; the drawing lists
// are rebuilt from the groups. A winner that adds nothing leaves both alone.
void applyRepeatWinner(SheetNestResult &sheet, UnitLists &fillerPool,
                       const RepeatCandidate &winner);

// How the fill left the sheet.
struct RepeatFillOutcome {
    bool stopped = false; // the run ends; the sheet holds what the fill had placed
    bool retry = false;   // the sheet is discarded for another recipe
    int repeatCount = 1;  // 1: the sheet goes on to compact-and-refill
};

// The whole fill of one built sheet (number `sheetNumber`) while filler copies wait: plan,
// candidates through `candidate` (empty: repeatJointCandidate on `engine`), winner, retry or
// checked application, and the "Repeat-aware fill" line. After a stop the candidates made,
// the interrupted one with what it had placed, compete by the part area they add; the largest
// that passes repeatWinnerFault is applied (each larger one that fails with a warning), else
// the sheet keeps its layout. Worker thread.
RepeatFillOutcome repeatAwareFill(NestingWorker &worker, const NestRun &run,
                                  PlacementState &state, SheetEngine &engine,
                                  const StructuralPlan &plan, SheetNestResult &sheet,
                                  int sheetNumber, const RepeatCandidateFn &candidate);
