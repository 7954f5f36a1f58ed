// The tail column pack of a nest run: the least-filled sheet is nested again into the narrowest
// strip at its left side that still takes all of its copies, so that the rest of that sheet
// becomes one offcut at the right.
#pragma once

#include "nestTypes.h"

#include <QList>

class NestingWorker;
class SheetEngine;

// Worker thread. Picks the sheet of lowest net fill in `sheets` (a sheet without positive area
// counts as 0; the first one wins a tie) and searches strip widths by bisection with `engine`,
// in one 25 s budget. Replaces that sheet only when every copy lands inside the sheet with the
// worker's spacing and the layout ends at least 1 mm further left; prints the
// "TAIL_COLUMN_PACK" line. A sheet with a copy id below 0 or twice, groups that do not cover its
// source ids, or no area is left alone without a line; a stop leaves the list unchanged.
// With `threads` above 1 the engine is called from that many plain threads at once (with the
// stop flag as `externalCancel`), the trials the search needs beside those it may need next;
// the search and its line are those of one thread, for an engine that answers a request the
// same way every time.
void tailColumnPack(NestingWorker &worker, QList<SheetNestResult> &sheets, SheetEngine &engine,
                    int threads = 1);
