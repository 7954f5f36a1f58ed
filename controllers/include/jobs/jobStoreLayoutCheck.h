// Whether a stored layout read back from a job's result file may be shown as the job's nest:
// the checks a nest run applies before it commits its layout, on the layout as stored.
#pragma once

#include "nestTypes.h"
#include "nestingJobTypes.h"
#include "nestingRefinement.h"

#include <QHash>
#include <QList>
#include <QString>

namespace StoredLayoutCheck {

// Why `sheets` cannot be the job's nest, as a clause for a message; empty when it can. The
// sheets are in full sheet geometry (sheet size, margins, coordinates from the sheet corner),
// as the result file stores them. Checked: each sheet's size, material and thickness against
// the rows of `stock`, the stock the layout was nested from (a sheet of none of them is no sheet
// of this nest; an empty `stock` is no record and is not checked); each sheet's count of placed
// copies against the copies it holds, and the summary line's count of parts and sheets against
// the layout; the copies of the run's copy table
// `copyPartIds` that the layout leaves out against `unplacedCopies`, the number the file
// records (not checked when it records none, -1); then the run's own final check on the
// layout's usable areas at `spacing` (every part inside its sheet and clear of every other by
// the spacing, every copy once, no outline that cannot be a part) and every copy its part
// turned and moved. A copy's part is found through `copyPartIds` among `parts` by part id; a
// copy whose part the job no longer has is taken as its own shape. The stored coordinates are
// rounded to 0.001 mm, and the layout is given that much room and no more. Any thread.
QString fault(const QList<SheetNestResult> &sheets, const QHash<int, QString> &copyPartIds,
              const QList<NestingPartEntry> &parts, const QList<StockSheet> &stock,
              double spacing, const QString &summary, int unplacedCopies);

// What keeps `group` from standing on `sheet` in place of the sheet's group `replacing`, or
// beside all its groups when `replacing` is none of them: the test `fault` makes of each placed
// part of a stored layout (on the sheet's usable area by its own margins, with the room of the
// rounding; clear of every other part by `spacing`, the spacing the layout was nested with),
// here for one part against the parts that stay where they are. Unreadable for an outline the
// check cannot take, OutsideSheet, TooClose, or None. The group is taken as given: round it as
// it is stored first. Any thread.
NestingRefinement::PlacementFault groupFault(const SheetNestResult &sheet,
                                             const PlacedGroup &group, qsizetype replacing,
                                             double spacing);

// How many copies of the copy table `copyPartIds` no sheet of `sheets` holds: what a stored
// layout records, so that copies gone from it later show. Any thread.
int unplacedCopies(const QList<SheetNestResult> &sheets, const QHash<int, QString> &copyPartIds);

} // namespace StoredLayoutCheck
