// The outlines of a drawing that its parts do not cut: those that did not close, the open lines,
// the slivers, told on the parts they lie in or on every part of the drawing.
#pragma once

#include "importedPart.h"
#include "partLoops.h"

#include <QList>
#include <QRectF>

// What attributeSkippedOutlines found beyond what it charged to single parts: the open lines
// lying in no part, and the box of everything it was given (the parts and the outlines skipped)
// in drawing mm, null when it was given nothing.
struct OutlinesNotCut {
    int openLinesOutside = 0;
    QRectF drawn;
};

// First, open paths whose ends lie within the closing gap (kMaxClosingGapMm) of one another are
// taken end to end as one outline: the pieces of an outline drawn with gaps wider than the
// clean-up joins. An open outline, of one piece or several, whose ends lie no more than a quarter
// of its length apart is the outline of a part that did not close: the parts lying inside it once
// it is closed by a straight line (within 0.25 mm) are the cut-outs of that lost part, not parts
// of their own, and so are the other open outlines lying inside it. Those parts are removed from
// `parts`; every such outline is answered, in the order of its first piece in `skipped`, with its
// box, the widest gap it has (between its pieces or between its ends) and the loops and open
// paths it took along; every part left lists them all in `unclosedOutlines`.
// Then every other open path and every sliver is charged to the smallest part whose drawing
// bounds, grown by 0.25 mm, contain the outline's centre (the earlier part on a tie), and every
// simplified, repaired or closed outline to the smallest part whose grown bounds contain all of
// it; entry i of `partBounds` belongs to part i. An open path that follows one of its part's
// loops all along (within 0.25 mm) is that outline traced a second time, which the part cuts
// once: it is recorded as such (OutlineRepair::TracedTwice), not as an open line. An open path near no part is counted in
// `notCut->openLinesOutside`; slivers near no part and outlines refused as too detailed are
// counted nowhere. `parts` may be null or empty: the outlines that did not close are answered all
// the same. The chaining of open paths is bounded by their count (64 looks per path): past that,
// the paths left are outlines of one piece each. Thread-safe.
QList<UnclosedOutline> attributeSkippedOutlines(const QList<SkippedOutline> &skipped,
                                                const QList<QRectF> &partBounds, QList<ImportedPart> *parts,
                                                OutlinesNotCut *notCut = nullptr);

// Tells every part of one drawing what the drawing does not cut: the outlines that did not close
// (`unclosedOutlines`, one list shared by all) and the open lines lying in no part
// (`openLinesOutside`). The outlines are first placed in the drawing's own frame: from the
// top-left corner of `drawn` (everything the drawing holds, in the same drawing mm), x right and
// y down; `unclosed` keeps them so placed. What the repair changed in a part is placed in that
// part's frame already (see OutlineRepair).
void tellWhatIsNotCut(QList<ImportedPart> &parts, QList<UnclosedOutline> &unclosed, int openLinesOutside,
                      const QRectF &drawn);
