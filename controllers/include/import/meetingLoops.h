// What the import makes of the loops of one drawing whose outlines meet: which loops meet, what
// each meeting is by the areas the loops share, and the simple loops of the regions they make.
#pragma once

#include "importedPart.h"

#include <QList>
#include <QPolygonF>
#include <QRectF>

// How the loops of one drawing nest: each loop's smallest holder (`parent`, -1 for none), its
// depth counted outwards (even: material, a contour or an island in a hole; odd: a hole) and
// the loop whose part it goes to (`owner`). A `twin` is a loop that follows its holder's outline
// all round, the same outline drawn again: it takes its holder's depth and part, and is cut once
// with it. `ascending` lists the loops by area, smallest first.
struct LoopNesting {
    QList<double> area;
    QList<QRectF> rect;
    QList<qsizetype> ascending;
    QList<qsizetype> parent;
    QList<int> depth;
    QList<qsizetype> owner;
    QList<bool> twin;
};

// What goes with a loop through the repair to the part it ends in: the copies of it left out, the
// pieces too small or too thin to cut that its region lost, and the changes that made it.
struct LoopNotes {
    int copiesLeftOut = 0;
    int slivers = 0;
    QList<OutlineRepair> repairs;
};

// Work the repair may still do, in units of about a nanosecond: each kind of step (boxes and
// loops compared, points handed to Clipper) costs what it was measured to take.
class RepairWork
{
public:
    explicit RepairWork(qsizetype allowed) : m_allowed(allowed), m_left(allowed) {}
    // Counts `work` more; false once the allowance is spent.
    bool spend(qsizetype work)
    {
        m_left -= work;
        return m_left >= 0;
    }
    bool spent() const { return m_left < 0; }
    qsizetype left() const { return m_left; }
    qsizetype allowed() const { return m_allowed; }

    // What ran out, for the refusal to say: one group of loops that meet, whose work went past
    // kOutlineRepairWork, or loops of one holder heaped on one another past what comparing them
    // may take; `loops` is 0 when it was the drawing's allowance as a whole. Drawing mm.
    struct Exceeded {
        QRectF box;
        qsizetype loops = 0;
        qsizetype points = 0;
    };
    Exceeded exceeded;

private:
    qsizetype m_allowed;
    qsizetype m_left;
};

enum class RepairRound {
    Unchanged, // no loops met
    Changed,   // loops that met were replaced by the loops of their regions; nest them again
    OutOfWork, // the allowance ran out; `loops` and `notes` are of no more use
};

// One round of the repair over loops (drawing mm, simple, explicitly closed) nested as `nesting`
// says. The work of each group of loops that meet (and of the loops of one holder compared for
// it) is bounded by kOutlineRepairWork besides the drawing's allowance in `work`; what ran out is
// written to `work.exceeded`. Loops meet where their outlines cross or touch, through shared vertices and along edges
// alike, and what they enclose overlaps: a loop and its holder, two loops of one holder, a loop
// and a loop beside its holder. What a meeting makes is decided by area:
// - holes of one holder that cross or touch are one opening, the region they cover together;
// - a loop more than half of whose area lies inside the other's (and not the other way round) is
//   cut from it: a hole that pokes out of its part, a cut-out drawn over the part's edge, become
//   a notch; a hole drawn over a part beside its own is cut from it too, unless less than half of
//   the hole lies on it (letters drawn over each other keep each other's strokes);
// - otherwise the two are joined: a loop over the edge of a part becomes a lug of it, outlines
//   that overlap become one part; outlines that share only a sliver of area (2 × area / perimeter
//   below 0.1 mm) or an outline stay apart.
// Each group of loops that meet is replaced by the simple loops of the region it makes (see
// unitedRegion), the loops inside a loop cut out going with it; `notes` (one entry per loop) is
// kept parallel, each group's notes and a record of what was done, and where, going to the first
// loop of its region; the loops of a group left out of its region (a loop of the other kind that
// takes nothing away) stay as they were. The work is taken from `work`; a holder's loops whose
// boxes would take more comparisons than it has left are not compared at all. Thread-safe.
RepairRound repairMeetingLoops(QList<QPolygonF> &loops, QList<LoopNotes> &notes, const LoopNesting &nesting,
                               RepairWork &work);
